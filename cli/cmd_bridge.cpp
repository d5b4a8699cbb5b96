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
    // Both results are set before the port is checked, so after a false return host may still hold
    // the whole text; callers must not use it.
    host = text.toStdString();
    port = defaultPort;
    const int colon = text.lastIndexOf(':');
    // Only a single colon that is not the first character splits the text. Several colons, as in a
    // bare IPv6 address, leave it whole as the host with the default port. "host:" is refused,
    // because an empty port is no number.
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
    // The option is removed from args even when the environment is used in the end, so callers can
    // count what remains. An option given with an empty value counts as not given.
    const QString given = takeOption(args, option);
    return given.isEmpty() ? QProcessEnvironment::systemEnvironment().value(variable) : given;
}

namespace {

QString bridgeHelp()
{
    // The second form lines up under the first, after "usage:" in the run's language.
    const QByteArray usage = "arvelctl bridge add|remove|check ID --bridge HOST[:PORT] [--service-id S] "
                             "[--board arvel|plexa] [--verbose]\n" +
                             QByteArray(txt("cli.usage").size() + 1, ' ') + "arvelctl bridge keygen";
    // The longest synopsis, "remove ID", ends at column 11, so 14 keeps every description on its
    // synopsis line.
    return helpText(usage.constData(),
                    {{"add ID", "cli.bridge.help.add"},
                     {"remove ID", "cli.bridge.help.remove"},
                     {"check ID", "cli.bridge.help.check"},
                     {"keygen", "cli.bridge.help.keygen"},
                     {"", "cli.bridge.help.more"}},
                    14);
}

Exit bridgeCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || takeFlag(args, "--help") || takeFlag(args, "-h")) {
        (args.isEmpty() && argsIn.isEmpty() ? io.err : io.out) << bridgeHelp();
        return argsIn.isEmpty() ? Usage : Ok;
    }
    const QString word = args.takeFirst();
    if (word == "keygen") {
        if (!args.isEmpty()) {
            io.err << "arvelctl: " << txt("cli.bridge.keygenargs") << "\n";
            return Usage;
        }
        char key[17];
        newLinkKey(key);
        io.out << key << "\n";
        return Ok;
    }
    static const QMap<QString, QString> words = {
        {"add", "ADD_DEVICE"}, {"remove", "REMOVE_DEVICE"}, {"check", "CHECK_DEVICE"}};
    if (!words.contains(word)) {
        io.err << "arvelctl: " << txt("cli.bridge.unknown", {printable(word)}) << "\n" << bridgeHelp();
        return Usage;
    }
    const QString bridge = takeOption(args, "--bridge");
    const QString serviceId = secretOption(args, "--service-id", "ARVEL_SERVICE_ID");
    const QString board = takeOption(args, "--board");
    const bool verbose = takeFlag(args, "--verbose");
    if (args.size() != 1 || args.first().isEmpty()) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl bridge " << word << " ID --bridge HOST[:PORT]\n";
        return Usage;
    }
    BridgeSettings s;
    if (bridge.isEmpty() || !parseHostPort(bridge, kBridgeServicePort, s.host, s.servicePort)) {
        io.err << "arvelctl: " << txt("cli.bridge.nobridge") << "\n";
        return Usage;
    }
    if (serviceId.isEmpty()) {
        io.err << "arvelctl: " << txt("cli.bridge.noserviceid") << "\n";
        return Usage;
    }
    if (!board.isEmpty() && board != "arvel" && board != "plexa") {
        io.err << "arvelctl: " << txt("cli.bridge.board") << "\n";
        return Usage;
    }
    s.serviceId = serviceId.toStdString();
    const int boardType = board == "plexa" ? 1 : 0;
    if (verbose)
        io.err << "bridge: "
               << txt("cli.bridge.verbose", {words[word], printable(args.first()),
                                             printable(s.host) + ":" + QString::number(s.servicePort),
                                             QString::fromStdString(maskSecret(s.serviceId))})
               << "\n";
    TCPBridgeClient client;
    const std::string answer = client.bridgeRequest(s, words[word].toStdString(), args.first().toStdString(), boardType);
    if (answer.empty() && client.lastError().empty()) {
        // Reached, the handshake accepted, and then an empty line: an answer, but no "OK".
        io.err << "arvelctl: " << txt("cli.bridge.noanswer", {words[word]}) << "\n";
        return Failed;
    }
    if (answer.empty()) {
        io.err << "arvelctl: " << printable(client.lastError()) << "\n";
        return NoModule;
    }
    io.out << printable(answer) << "\n";
    return answer == "OK" ? Ok : Failed;
}

} // namespace

// A static object, so the command is handed over during static initialization, with no call from
// elsewhere in these functions.
static Registrar registrar("bridge", "cli.summary.bridge",
                           bridgeCommand);

} // namespace arvelctl
