// arvelctl module clock, restart, reset-codes, output and self-test: the service commands,
// each done once the module says so.
#include "modulecommands.h"
#include "modulesession.h"

#include "model/recordtext.h"
#include "translation/translations.h"

using namespace arvel;

namespace arvelctl {

Exit cmdService(ModuleSession& s, Io& io, const QString& word, const QStringList& args)
{
    // Commands done once the module (or, for an unanswered frame, the link) says so.
    static const struct {
        const char* word;
        int code;
        const char* done;   // the message that says it was done
        const char* doing;  // the key of what was under way, for a module that says nothing
    } kDoneWhenSaid[] = {
        {"clock", CMD_SET_CLOCK, "IDS_590", "cli.module.doing.clock"},
        {"restart", CMD_MODULE_RESTART, "IDS_603", "cli.module.doing.restart"},
        {"reset-codes", CMD_RESET_CODES, "IDS_CODES_RESET", "cli.module.doing.resetcodes"},
    };
    for (const auto& c : kDoneWhenSaid) {
        if (word != QLatin1String(c.word))
            continue;
        const std::string r = s.run(c.code, 0, {c.done});
        if (r != c.done)
            return failWith(io, r, c.doing);
        io.out << toQString(tr(c.done)) << "\n";
        return Ok;
    }
    if (word == "output") {
        bool okN = false;
        const int n = args.size() == 2 ? args[1].toInt(&okN) : 0;
        if (args.size() != 2 || (args[0] != "on" && args[0] != "off") || !okN || n < 1 || n > 4) {
            io.err << "arvelctl: " << txt("cli.usage") << " arvelctl module output on|off N (N = 1..4)\n";
            return Usage;
        }
        const bool on = args[0] == "on";
        if (!s.runQuiet(on ? CMD_OUTPUT_ON : CMD_OUTPUT_OFF, n - 1))
            return failWith(io, "", "cli.module.doing.output");
        const bool state = s.observer().view_.outputImages[static_cast<size_t>(n - 1)] == 1;
        io.out << txt(state ? "cli.module.output.on" : "cli.module.output.off", {QString::number(n)}) << "\n";
        return state == on ? Ok : Failed;
    }
    if (word == "self-test") {
        const std::string r = s.run(CMD_SELF_TEST, 0, {"selftest.ok", "selftest.failed"});
        io.out << printable(s.comm().buffers().selfTestReport, true) << "\n";
        if (r != "selftest.ok")
            return failWith(io, r.empty() ? r : tr(r), "cli.module.doing.selftest");
        io.out << txt("cli.module.selftest.ok") << "\n";
        return Ok;
    }
    io.err << "arvelctl: " << txt("cli.module.unknown", {printable(word)}) << "\n" << moduleHelp();
    return Usage;
}

} // namespace arvelctl
