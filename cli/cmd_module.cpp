// arvelctl module: talks to a connected module through the device link.
#include "command.h"
#include "modulecommands.h"
#include "modulesession.h"
#include "sitesrecord.h"

#include "link/commands.h"

#include "model/configuration.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include "ui/appsettings.h"

#include "tools/voiceload.h"
#include "tools/voicemessage.h"

#include <chrono>
#include <memory>

using namespace arvel;

namespace arvelctl {

QString moduleHelp()
{
    return helpText(
        "arvelctl module COMMAND [--port PATH | --bridge HOST[:PORT] --id ID --key KEY] [--timeout SECONDS]",
        {{"", "cli.module.help.timeout"},
         {"info", "cli.module.help.info"},
         {"read -o FILE.tvk [--force]", "cli.module.help.read"},
         {"write FILE.tvk [--diff] [--force] [--no-backup]", "cli.module.help.write"},
         {"", "cli.module.help.backup"},
         {"", "cli.module.help.password"},
         {"diff FILE.tvk [--json] [--show-secrets]", "cli.module.help.diff"},
         {"status [--watch] [--count N] [--json]", "cli.module.help.status"},
         {"events [--last100] [-o RAW] [--csv FILE]", "cli.module.help.events"},
         {"log [--last1000] [-o RAW] [--csv FILE]", "cli.module.help.log"},
         {"users read CSV | users write CSV", "cli.module.help.users"},
         {"clock", "cli.module.help.clock"},
         {"output on|off N", "cli.module.help.output"},
         {"sms TEXT", "cli.module.help.sms"},
         {"test-sms TEXT", "cli.module.help.testsms"},
         {"voice SLOT FILE.amr|FILE.wav", "cli.module.help.voice"},
         {"self-test", "cli.module.help.selftest"},
         {"restart", "cli.module.help.restart"},
         {"reset-codes --yes", "cli.module.help.resetcodes"},
         {"", "cli.module.help.port"},
         {"", "cli.module.help.bridge"},
         {"  --bridge HOST[:PORT] --id ID --key KEY [--wait S] [--board arvel|plexa] [--verbose]", nullptr},
         {"", "cli.module.help.bridgeoptions"},
         {"", "cli.module.help.registry"},
         {"", "cli.module.help.exit"}},
        32);
}

namespace {

// "No deadline": far enough never to come, near enough for every clock arithmetic.
constexpr std::chrono::hours kNoDeadline{24 * 365};

// The module command a word sends (0 for the words that send several or none).
int commandOf(const QString& word)
{
    static const std::pair<const char*, int> kCommands[] = {
        {"read", CMD_READ_CONFIG},   {"write", CMD_WRITE_CONFIG},  {"diff", CMD_READ_CONFIG},
        {"status", CMD_STATUS},      {"events", CMD_READ_EVENTS},  {"log", CMD_READ_LOG},
        {"clock", CMD_SET_CLOCK},    {"sms", CMD_VIRTUAL_SMS},     {"test-sms", CMD_TEST_SMS},
        {"voice", CMD_VOICE_FILE},   {"self-test", CMD_SELF_TEST}, {"restart", CMD_MODULE_RESTART},
        {"reset-codes", CMD_RESET_CODES},
    };
    for (const auto& [w, code] : kCommands)
        if (word == QLatin1String(w))
            return code;
    return 0;
}

// What each command may take once the module answers, when no --timeout is given.
int defaultSeconds(const QString& word)
{
    if (word == "log")
        return 600;
    if (word == "users" || word == "voice")
        return 300;
    if (word == "sms" || word == "test-sms" || word == "self-test")
        return 60;
    return 30;
}

Exit moduleCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || takeFlag(args, "--help") || takeFlag(args, "-h")) {
        (args.isEmpty() ? io.err : io.out) << moduleHelp();
        return args.isEmpty() && argsIn.isEmpty() ? Usage : Ok;
    }
    const QString port = takeOption(args, "--port");
    const QString bridge = takeOption(args, "--bridge");
    const QString bridgeIdText = takeOption(args, "--id");
    const QString linkKey = secretOption(args, "--key", "ARVEL_LINK_KEY");
    const QString waitText = takeOption(args, "--wait");
    const QString board = takeOption(args, "--board");
    const bool verbose = takeFlag(args, "--verbose");
    // What the command learns goes into the sites registry, as the window keeps it.
    const bool noRegistry = takeFlag(args, "--no-registry") || !sitesEnabledInConfig();
    const QString sitesDb = takeOption(args, "--db");
    if (!noRegistry && !sitesDb.isEmpty() && !sitesOptionUsable(io, sitesDb))
        return Usage;
    if (!bridge.isEmpty()) {
        bool okWait = true;
        const int w = waitText.isEmpty() ? 0 : waitText.toInt(&okWait);
        if (!port.isEmpty() || bridgeIdText.size() != 16 || linkKey.isEmpty() || linkKey.size() > 16 || !okWait ||
            w < 0 || (!board.isEmpty() && board != "arvel" && board != "plexa")) {
            io.err << "arvelctl: " << txt("cli.module.bridgeusage") << "\n";
            return Usage;
        }
    }
    bool hasTimeout = false;
    const QString timeoutText = takeOption(args, "--timeout", &hasTimeout);
    bool timeoutOk = true;
    const int timeout = hasTimeout ? timeoutText.toInt(&timeoutOk) : 0;
    if (hasTimeout && (!timeoutOk || timeout <= 0 || timeout > 86400)) {
        io.err << "arvelctl: " << txt("cli.module.badtimeout") << "\n";
        return Usage;
    }
    if (args.isEmpty()) {
        io.err << moduleHelp();
        return Usage;
    }
    const QString word = args.takeFirst();
    const QString out = takeOption(args, "-o");
    QString password = takeOption(args, "--password");
    const QString passwordFile = takeOption(args, "--password-file");
    const bool force = takeFlag(args, "--force");
    const bool noBackup = takeFlag(args, "--no-backup");
    if (!passwordFile.isEmpty()) {
        // The first line of a small regular file: a FIFO or a device is refused, not waited on.
        const auto read = readInput(io, passwordFile, 4096);
        if (!read)
            return FileError;
        password = QString::fromUtf8(read->left(read->indexOf('\n'))).remove('\r');
    } else if (password.isEmpty()) {
        password = qEnvironmentVariable("ARVEL_PASSWORD");
    }
    const QString csv = takeOption(args, "--csv");
    const bool diff = takeFlag(args, "--diff");
    const bool watch = takeFlag(args, "--watch");
    const bool json = takeFlag(args, "--json");
    const bool last100 = takeFlag(args, "--last100");
    const bool last1000 = takeFlag(args, "--last1000");
    const QString countText = takeOption(args, "--count");
    const int count = countText.toInt();
    if (!password.isEmpty() && password.size() > 6) {
        io.err << "arvelctl: " << txt("cli.module.longpassword") << "\n";
        return Usage;
    }

    // Check the arguments and the files before touching the module.
    auto fileConfig = std::make_unique<Configuration>();
    if (word == "read" && out.isEmpty()) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module read -o FILE.tvk [--force]\n";
        return Usage;
    }
    const bool showSecrets = takeFlag(args, "--show-secrets");
    if (word == "write" || word == "diff") {
        if (args.size() != 1) {
            io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module " << word << " FILE.tvk\n";
            return Usage;
        }
        fileConfig->NewConfiguration();
        if (!loadSettings(io, args.first(), *fileConfig).ok)
            return FileError;
    }
    if (word == "users" && (args.size() != 2 || (args[0] != "read" && args[0] != "write"))) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module users read|write FILE.csv\n";
        return Usage;
    }
    // The module's access codes go back to the factory's: only when asked for in so many words.
    if (word == "reset-codes" && !takeFlag(args, "--yes")) {
        io.err << "arvelctl: " << txt("cli.module.resetcodes.confirm") << "\n";
        return Usage;
    }
    if (word == "sms" && args.isEmpty()) {
        io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module sms TEXT\n";
        return Usage;
    }
    if (word == "sms" && !moduleTextFits(io, args.join(' '), 159, "cli.module.sms"))
        return Usage;
    if (word == "test-sms" && !args.isEmpty() && !moduleTextFits(io, args.join(' '), 49, "cli.module.testsms"))
        return Usage;
    // A voice file is checked (and a WAV file converted) before the module is touched.
    VoiceLoad voice;
    int voiceSlot = 0;
    if (word == "voice") {
        bool okSlot = false;
        voiceSlot = args.size() == 2 ? args[0].toInt(&okSlot) : 0;
        if (!okSlot || voiceSlot < 1 || voiceSlot > kVoiceSlots) {
            io.err << "arvelctl: " << txt("cli.usage")
                   << " arvelctl module voice SLOT FILE.amr|FILE.wav (SLOT = 1..8)\n";
            return Usage;
        }
        voice = loadVoiceFile(args[1], voiceDataDirectory());
        if (voice.converted)
            io.out << toQString(tr("IDS_241")) << "\n";
        if (!voice.ok()) {
            io.err << "arvelctl: " << toQString(tr(voice.messageId.toStdString())) << "\n  "
                   << printable(voice.detail, true).replace("\n", "\n  ") << "\n";
            return FileError;
        }
    }
    static const QStringList known = {"info", "read", "write", "diff", "status", "events", "log", "users", "clock",
                                      "output", "sms", "test-sms", "voice", "self-test", "restart", "reset-codes"};
    if (!known.contains(word)) {
        io.err << "arvelctl: " << txt("cli.module.unknown", {printable(word)}) << "\n" << moduleHelp();
        return Usage;
    }

    // What the module takes only on USB is refused through the bridge, by the link's own table.
    if (!bridge.isEmpty() && commandIsUsbOnly(commandOf(word))) {
        io.err << "arvelctl: " << txt("cli.module.usbonly", {word}) << "\n";
        return Usage;
    }

    catchInterrupts();
    // One deadline for the whole command: --timeout, or half a minute to find the module
    // and half a minute for its first status, plus what the command itself may take.
    // Watching the status has none unless --timeout is given. The bridge's --wait comes
    // on top: it is the time allowed for the module to dial in.
    const int waitSeconds = waitText.toInt();
    const bool endless = word == "status" && watch && !hasTimeout;
    const int seconds = hasTimeout ? timeout : 60 + defaultSeconds(word);
    const SteadyTime deadline = SteadyClock::now() + (endless ? std::chrono::duration_cast<SteadyClock::duration>(kNoDeadline)
                                                              : std::chrono::seconds(seconds + waitSeconds));
    ModuleSession s(io, deadline);
    const Exit c = bridge.isEmpty() ? s.connect(port)
                                   : s.connectBridge(bridge, bridgeIdText, linkKey, board == "plexa" ? 1 : 0,
                                                     waitSeconds, verbose);
    if (c != Ok)
        return c;
    if ((word == "write" || word == "diff") && fileConfig->boardType != s.config().boardType) {
        const char* which = fileConfig->boardType ? "cli.module.board.fileplexa" : "cli.module.board.filearvel";
        io.err << "arvelctl: " << txt(which) << "\n";
        return Failed;
    }

    const Exit rc = [&]() -> Exit {
        if (word == "info")
            return cmdInfo(s, io);
        // A configuration of a newer structure would be saved under this program's structure
        // version, or overwritten whole: refuse, as the window does, unless told to go on.
        if ((word == "read" || word == "write" || word == "diff") && s.observer().identity_.structTooNew && !force) {
            const ModuleIdentity& id = s.observer().identity_;
            io.err << "arvelctl: " << toQString(tr("IDS_557")) << " " << toQString(tr("IDS_552")).trimmed() << " (v"
                   << QString::number(id.structVersion / 10.0, 'f', 1) << "); " << txt("cli.module.force") << "\n";
            return Failed;
        }
        if (word == "read")
            return cmdRead(s, io, out, password);
        if (word == "write") {
            // The manager's settings decide on backups, as in the window.
            AppSettings settings;
            settings.load();
            const bool keep = settings.backupsEnabled && !noBackup;
            return cmdWrite(s, io, *fileConfig, diff, password, keep ? &settings : nullptr);
        }
        if (word == "diff")
            return cmdDiff(s, io, *fileConfig, json, showSecrets, password);
        if (word == "status")
            return cmdStatus(s, io, watch, count, json);
        if (word == "events")
            return cmdEvents(s, io, last100, out, csv);
        if (word == "log")
            return cmdLog(s, io, last1000, out, csv);
        if (word == "users")
            return cmdUsers(s, io, args[0], args[1]);
        if (word == "sms")
            return cmdVirtualSms(s, io, args.join(' '));
        if (word == "test-sms")
            return cmdTestSms(s, io, args);
        if (word == "voice")
            return cmdVoice(s, io, voiceSlot, voice);
        return cmdService(s, io, word, args);
    }();
    if (!noRegistry) {
        ModuleWork work;
        work.identity = s.observer().identity_;
        work.remote = !bridge.isEmpty();
        work.deadline = s.deadline();
        const bool done = rc == Ok;
        work.configRead = done && (word == "read" || word == "diff" || (word == "write" && diff));
        work.configWritten = done && word == "write";
        work.config = &s.config();
        work.backupPath = s.observer().backupPath_;
        const LinkBuffers& b = s.comm().buffers();
        if (done && word == "events") {
            work.events = b.events.data();
            work.eventCount = b.eventCount;
        }
        if (done && word == "log") {
            work.log = b.log.data();
            work.logCount = b.logCount;
        }
        recordModuleWork(io, sitesDb, work);
    }
    return rc;
}

} // namespace

static Registrar registrar("module", "cli.summary.module", moduleCommand);

} // namespace arvelctl
