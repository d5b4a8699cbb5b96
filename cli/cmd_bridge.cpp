// arvelctl bridge: service requests to the bridge service and new link keys.
#include "command.h"

#include "remote/bridgeclient.h"

#include <QMap>
#include <QProcessEnvironment>

using namespace arvel;

namespace arvelctl {

// HOST[:PORT] with a default port; false when the port is not a number 1..65535.
bool parseHostPort(const QString& text, uint16_t defaultPort, std::string& host, uint16_t& port)
{
    host = text.toStdString();
    port = defaultPort;
    const int colon = text.lastIndexOf(':');
    if (colon > 0 && text.count(':') == 1) {
        bool ok = false;
        const int p = text.mid(colon + 1).toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return false;
        host = text.left(colon).toStdString();
        port = static_cast<uint16_t>(p);
    }
    return !host.empty();
}

// A secret from its option, or else from the environment (kept off the process list).
QString secretOption(QStringList& args, const QString& option, const char* variable)
{
    const QString given = takeOption(args, option);
    return given.isEmpty() ? QProcessEnvironment::systemEnvironment().value(variable) : given;
}

namespace {

const char* kBridgeHelp =
    "usage: arvelctl bridge add|remove|check ID --bridge HOST[:PORT] [--service-id S] [--board arvel|plexa] [--verbose]\n"
    "       arvelctl bridge keygen\n"
    "  add ID      register a module ID at the bridge service (ADD_DEVICE)\n"
    "  remove ID   remove it (REMOVE_DEVICE)\n"
    "  check ID    ask about it (CHECK_DEVICE)\n"
    "  keygen      print a new 16-character link key (64 bits from the kernel's random source)\n"
    "The service port defaults to 8082. The service identity comes from --service-id or from\n"
    "the environment variable ARVEL_SERVICE_ID. The answer line is printed; the exit status is\n"
    "0 only for \"OK\", 1 for any other answer, 2 usage, 3 the service could not be reached.\n";

int bridgeCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || takeFlag(args, "--help") || takeFlag(args, "-h")) {
        (args.isEmpty() && argsIn.isEmpty() ? io.err : io.out) << kBridgeHelp;
        return argsIn.isEmpty() ? 2 : 0;
    }
    const QString word = args.takeFirst();
    if (word == "keygen") {
        if (!args.isEmpty()) {
            io.err << "arvelctl: bridge keygen takes no arguments\n";
            return 2;
        }
        char key[17];
        newLinkKey(key);
        io.out << key << "\n";
        return 0;
    }
    static const QMap<QString, QString> words = {
        {"add", "ADD_DEVICE"}, {"remove", "REMOVE_DEVICE"}, {"check", "CHECK_DEVICE"}};
    if (!words.contains(word)) {
        io.err << "arvelctl: unknown bridge command '" << word << "'\n" << kBridgeHelp;
        return 2;
    }
    const QString bridge = takeOption(args, "--bridge");
    const QString serviceId = secretOption(args, "--service-id", "ARVEL_SERVICE_ID");
    const QString board = takeOption(args, "--board");
    const bool verbose = takeFlag(args, "--verbose");
    if (args.size() != 1 || args.first().isEmpty()) {
        io.err << "arvelctl: usage: arvelctl bridge " << word << " ID --bridge HOST[:PORT]\n";
        return 2;
    }
    BridgeSettings s;
    if (bridge.isEmpty() || !parseHostPort(bridge, kBridgeServicePort, s.host, s.servicePort)) {
        io.err << "arvelctl: --bridge HOST[:PORT] names the bridge service\n";
        return 2;
    }
    if (serviceId.isEmpty()) {
        io.err << "arvelctl: no service identity: give --service-id or set ARVEL_SERVICE_ID\n";
        return 2;
    }
    if (!board.isEmpty() && board != "arvel" && board != "plexa") {
        io.err << "arvelctl: --board is arvel or plexa\n";
        return 2;
    }
    s.serviceId = serviceId.toStdString();
    const int boardType = board == "plexa" ? 1 : 0;
    if (verbose)
        io.err << "bridge: " << words[word] << " " << printable(args.first()) << " at " << QString::fromStdString(s.host) << ":"
               << s.servicePort << ", service identity " << QString::fromStdString(maskSecret(s.serviceId)) << "\n";
    TCPBridgeClient client;
    const std::string answer = client.bridgeRequest(s, words[word].toStdString(), args.first().toStdString(), boardType);
    if (answer.empty() && client.lastError().empty()) {
        // Reached, the handshake accepted, and then an empty line: an answer, but no "OK".
        io.err << "arvelctl: the bridge service answered nothing to " << words[word] << "\n";
        return 1;
    }
    if (answer.empty()) {
        io.err << "arvelctl: " << printable(client.lastError()) << "\n";
        return 3;
    }
    io.out << printable(answer) << "\n";
    return answer == "OK" ? 0 : 1;
}

} // namespace

static Registrar registrar("bridge", "cli.summary.bridge",
                           bridgeCommand);

} // namespace arvelctl
