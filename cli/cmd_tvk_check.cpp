// arvelctl tvk check: the values of a settings file the module would not take correctly,
// the list the manager asks about before it saves or writes the configuration.
#include "command.h"

#include "rules/fieldcheck.h"
#include "rules/fieldnames.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

using namespace arvel;

namespace arvelctl {

QString tvkCheckHelp()
{
    return helpText("arvelctl tvk check FILE [--json]",
                    {{"--json", "cli.tvk.check.help.json"}, {"", "cli.tvk.check.help.exit"}}, 19);
}

// Both output forms draw on the same list, and the exit status depends on that list alone. Faults
// on the way, a wrong command line or an unreadable file, end the run before anything goes to the
// standard output.
Exit runTvkCheck(QStringList& args, const ScrambleKey& key, Io& io)
{
    // The flag is taken out first so that only FILE may remain; an unknown option left beside it
    // makes two words and ends in the usage text.
    const bool json = takeFlag(args, "--json");
    if (args.size() != 1) {
        io.err << tvkCheckHelp();
        return Usage;
    }
    auto c = std::make_unique<Configuration>();
    if (!loadSettings(io, args.first(), *c, key).ok)
        return FileError;
    const std::vector<InvalidField> refused = invalidFields(*c);
    if (json) {
        QJsonArray rows;
        for (const InvalidField& f : refused)
            rows.append(QJsonObject{{"path", QString::fromStdString(f.path)},
                                    {"field", QString::fromStdString(fieldCaption(f.path, c->boardType))},
                                    {"value", QString::fromStdString(f.value)},
                                    {"rule", QString::fromStdString(f.verdict.reason)},
                                    {"reason", QString::fromStdString(f.verdict.text())}});
        // With nothing refused this prints an empty array, not the "none" text, so the output
        // still parses as JSON.
        io.out << jsonText(QJsonDocument(rows));
    } else if (refused.empty()) {
        io.out << txt("cli.tvk.check.none") << "\n";
    } else {
        io.out << txt("check.list", {QString::number(refused.size())}) << "\n";
        for (const InvalidField& f : refused)
            io.out << "  " << printable(describeRefused(f, c->boardType)) << "\n";
    }
    // Three refused values give status 1, which a script can tell from 2 (usage) and 4 (file).
    return refused.empty() ? Ok : Failed;
}

} // namespace arvelctl
