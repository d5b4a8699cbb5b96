// arvelctl job: the word of the jobs over many modules, and the verbs other files of this
// folder register (jobcommand.h). Stands in for the jobs' list, status and report until they
// join this folder; those bring the word's own verbs and this file's place.
#include "command.h"
#include "jobcommand.h"

#include "qt/qtstring.h"

#include <map>
#include <string>
#include <vector>

namespace arvelctl {

namespace {

struct Verb {
    const char* synopsis;
    const char* helpKey;
    CommandFn fn;
};
std::map<std::string, Verb>& verbs()
{
    static std::map<std::string, Verb> v;
    return v;
}

QString jobHelp()
{
    std::vector<HelpLine> lines;
    for (const auto& [word, v] : verbs())
        lines.push_back({v.synopsis, v.helpKey});
    QString out = txt("cli.usage") + " arvelctl job COMMAND [--db URL]\n";
    for (const HelpLine& l : lines)
        out += "  " + QString::fromUtf8(l.synopsis) + "\n      " + txt(l.key).replace("\n", "\n      ") + "\n";
    return out;
}

Exit jobCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        (args.isEmpty() ? io.err : io.out) << jobHelp();
        return args.isEmpty() ? Usage : Ok;
    }
    const QString word = args.takeFirst();
    if (const auto v = verbs().find(arvel::toStdString(word)); v != verbs().end())
        return v->second.fn(args, io);
    io.err << "arvelctl: " << txt("cli.job.unknown", {printable(word)}) << "\n" << jobHelp();
    return Usage;
}

} // namespace

JobVerb::JobVerb(const char* word, const char* synopsis, const char* helpKey, CommandFn fn)
{
    verbs()[word] = Verb{synopsis, helpKey, fn};
}

static Registrar registrar("job", "cli.summary.job", jobCommand);

} // namespace arvelctl
