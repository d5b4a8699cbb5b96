#include "command.h"

#include "translation/languagecodes.h"
#include "translation/translations.h"
#include "ui/appsettings.h"
#include "ui/consolestreams.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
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

namespace {

// Every option of the tool that takes a value, in whichever command it stands.
const QStringList& valueOptions()
{
    static const QStringList options = {
        "--lang",     "--db",      "-o",         "--csv",        "--xlsx",    "--search", "--since",
        "--name",     "--customer", "--address",  "--notes",      "--phone",   "--key-file",
        "--port",     "--bridge",   "--id",       "--key",        "--wait",    "--board",  "--timeout",
        "--password", "--password-file", "--count", "--service-id", "--data",  "--tvk",    "--set",
        "--steps",    "--time",     "--key-text", "--iv",         "--identity", "--scale", "--company",
        "--save-change", "--change", "--site", "--group",
        "--reference", "--min-version", "--parallel"};
    return options;
}

// A word where a value should be that is an option itself ("--db", "-o"); "-5" is a value.
bool looksLikeOption(const QString& word)
{
    return word.size() >= 2 && word[0] == '-' && !word[1].isDigit() && word[1] != '.';
}

// The first option of the line that takes a value and has none; empty when there is none.
QString optionWithoutValue(const QStringList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!valueOptions().contains(args[i]))
            continue;
        if (i + 1 >= args.size() || looksLikeOption(args[i + 1]))
            return args[i];
        ++i;
    }
    return {};
}

} // namespace

QString takeOption(QStringList& args, const QString& name, bool* present)
{
    // An option missing from the table would escape the check of the whole line.
    if (!valueOptions().contains(name))
        qFatal("arvelctl: %s takes a value but is not in the table of such options", qPrintable(name));
    if (present)
        *present = false;
    const QString joined = name + '=';
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(joined)) {
            if (present)
                *present = true;
            return args.takeAt(i).mid(joined.size());
        }
        if (args[i] != name)
            continue;
        if (present)
            *present = true;
        QString value;
        if (i + 1 < args.size())
            value = args.takeAt(i + 1);
        args.removeAt(i);
        return value;
    }
    return {};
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

QString txtn(std::string_view key, long long n, std::initializer_list<QString> args)
{
    std::vector<std::string> utf8;
    for (const QString& a : args)
        utf8.push_back(a.toStdString());
    return QString::fromStdString(arvel::trn(key, n, utf8));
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
    arvel::AppSettings s;
    s.load();
    return s.loadedFrom().isEmpty() ? 0 : s.language;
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

// Whether the run makes a report: its words are "tvk report" or "job report" once the language, which may
// stand anywhere on the line, is taken out as the run takes it out. Its help lays out nothing.
bool reportRun(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    takeOption(words, "--lang");
    return words.size() >= 2 && (words[0] == "tvk" || words[0] == "job") && words[1] == "report" &&
           !words.contains("--help") &&
           !words.contains("-h");
}

QtMessageHandler passedOn = nullptr;

void quietSessionWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (passedOn)
        passedOn(type, context, message);
}

} // namespace

namespace {

// Qt's own warnings (its SQL drivers say "QSqlQuery::exec: database not open" and the like
// on their way to a failure the tool reports in its own words) are not for the user; only
// a fatal message is shown, then the program ends as Qt ends it.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(printable(message)));
        std::fflush(stderr);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(qtMessage);
    arvel::writeStreamsAsWritten();
    // The report lays out text for its PDF, which takes a GUI application; it needs no
    // screen, so it runs on the offscreen platform.
    const bool gui = reportRun(argc, argv);
    if (gui)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session (cron, a remote shell) the GUI start says in a raw line that
    // XDG_RUNTIME_DIR is not set; the report needs no session, so the line is not passed on.
    if (gui)
        passedOn = qInstallMessageHandler(quietSessionWarning);
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    if (gui)
        qInstallMessageHandler(passedOn);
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
        return Usage;
    }
    if (const QString option = optionWithoutValue(args); !option.isEmpty()) {
        err << "arvelctl: " << txt("cli.main.novalue", {option}) << "\n";
        return Usage;
    }
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
        usage(out);
        return args.isEmpty() ? Usage : Ok;
    }
    const std::string word = args.takeFirst().toStdString();
    auto it = registry().find(word);
    if (it == registry().end()) {
        err << "arvelctl: " << txt("cli.main.unknown", {printable(QString::fromStdString(word))}) << "\n";
        usage(err);
        return Usage;
    }
    const Exit rc = it->second.fn(args, io);
    out.flush();
    err.flush();
    return rc;
}
