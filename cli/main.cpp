#include "command.h"

#include "config/languagecodes.h"
#include "config/translations.h"
#include "ui/consolestreams.h"
#include "ui/userfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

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

QString txt(std::string_view key)
{
    return QString::fromStdString(arvel::tr(key));
}

QString txt(std::string_view key, std::initializer_list<QString> args)
{
    std::vector<std::string> utf8;
    for (const QString& a : args)
        utf8.push_back(a.toStdString());
    return QString::fromStdString(arvel::tr(key, utf8));
}

} // namespace arvelctl

using namespace arvelctl;

namespace {

void usage(QTextStream& s)
{
    s << txt("cli.main.usage") << "\n";
    for (const auto& [word, e] : registry())
        s << "  " << QString::fromStdString(word).leftJustified(8) << " " << txt(e.summary) << "\n";
    s << "\n" << txt("cli.main.usage.more") << "\n";
}

// The language the manager was last set to, from its config.ini (the user's own, else the
// one beside the programs); 0 when there is none.
int managerLanguage()
{
    const QStringList files{
        arvel::userSettingsFile(),
        QCoreApplication::applicationDirPath() + "/config.ini"};
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        bool ok = false;
        const int lang = QSettings(file, QSettings::IniFormat).value("ID/LANGID").toInt(&ok);
        return ok && lang >= 1 && lang <= arvel::kLanguageCount ? lang : 0;
    }
    return 0;
}

// The language of this run: "--lang CODE" anywhere on the line (taken out of `args`), else
// ARVEL_LANG, else the manager's, else the manager's own first language, Polish. A code
// that names no language leaves `bad` holding it.
int chooseLanguage(QStringList& args, QString& bad)
{
    bool given = false;
    QString code = takeOption(args, "--lang", &given);
    if (!given)
        code = qEnvironmentVariable("ARVEL_LANG");
    if (!code.isEmpty()) {
        if (const int lang = arvel::languageFromCode(code.trimmed().toLower().toStdString()))
            return lang;
        bad = code;
        if (!given)
            bad.prepend("ARVEL_LANG=");
    } else if (given) {
        bad = "--lang";
    }
    const int manager = managerLanguage();
    return manager ? manager : arvel::LangPolish;
}

} // namespace

int main(int argc, char** argv)
{
    arvel::writeStreamsAsWritten();
    // The report lays out text for its PDF, which takes a GUI application; it needs no
    // screen, so it runs on the offscreen platform.
    const bool gui = argc > 2 && std::strcmp(argv[1], "tvk") == 0 && std::strcmp(argv[2], "report") == 0;
    if (gui)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("arvelctl");
    QTextStream out(stdout);
    QTextStream err(stderr);
    Io io{out, err};
    QStringList args = app->arguments();
    args.removeFirst();
    // One language for every line of the run: the tool's own texts, the shared messages,
    // the decoded tables and the report.
    QString badLanguage;
    arvel::setLanguage(chooseLanguage(args, badLanguage));
    if (!badLanguage.isEmpty()) {
        err << "arvelctl: " << txt("cli.main.badlang", {printable(badLanguage)}) << "\n";
        return 2;
    }
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
        usage(out);
        return args.isEmpty() ? 2 : 0;
    }
    const std::string word = args.takeFirst().toStdString();
    auto it = registry().find(word);
    if (it == registry().end()) {
        err << "arvelctl: " << txt("cli.main.unknown", {printable(QString::fromStdString(word))}) << "\n";
        usage(err);
        return 2;
    }
    const int rc = it->second.fn(args, io);
    out.flush();
    err.flush();
    return rc;
}
