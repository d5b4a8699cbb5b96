#include "command.h"

#include "config/translations.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace arvelctl {
namespace {
struct Entry {
    std::string summary;
    CommandFn fn;
};
std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> r;
    return r;
}
} // namespace

Registrar::Registrar(const char* word, const char* summary, CommandFn fn)
{
    registry()[word] = Entry{summary, fn};
}

QString takeOption(QStringList& args, const QString& name, bool* present)
{
    if (present)
        *present = false;
    const int i = args.indexOf(name);
    if (i < 0)
        return {};
    if (present)
        *present = true;
    QString value;
    if (i + 1 < args.size()) {
        value = args.at(i + 1);
        args.removeAt(i + 1);
    }
    args.removeAt(i);
    return value;
}

bool takeFlag(QStringList& args, const QString& name)
{
    return args.removeAll(name) > 0;
}

} // namespace arvelctl

using namespace arvelctl;

static void usage(QTextStream& s)
{
    s << "usage: arvelctl COMMAND ...\n\n"
         "Service tool for ArvelLTE/PS and PlexaLTE/PS modules and their settings files.\n\n"
         "commands:\n";
    for (const auto& [word, e] : registry())
        s << "  " << QString::fromStdString(word).leftJustified(8) << " " << QString::fromStdString(e.summary) << "\n";
    s << "\n'arvelctl COMMAND --help' describes a command.\n";
}

int main(int argc, char** argv)
{
    // The report lays out text for its PDF, which takes a GUI application; it needs no
    // screen, so it runs on the offscreen platform.
    const bool gui = argc > 2 && std::strcmp(argv[1], "tvk") == 0 && std::strcmp(argv[2], "report") == 0;
    if (gui)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("arvelctl");
    // The tool's own texts are English; messages from the shared table follow them, so that
    // a line never mixes two languages (decoded tables take --lang where offered).
    arvel::setLanguage(arvel::LangEnglish);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Io io{out, err};
    QStringList args = app->arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
        usage(out);
        return args.isEmpty() ? 2 : 0;
    }
    const std::string word = args.takeFirst().toStdString();
    auto it = registry().find(word);
    if (it == registry().end()) {
        err << "arvelctl: unknown command '" << QString::fromStdString(word) << "'\n";
        usage(err);
        return 2;
    }
    const int rc = it->second.fn(args, io);
    out.flush();
    err.flush();
    return rc;
}
