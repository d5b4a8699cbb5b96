// arvelctl script: the logic processor from the command line: the script a
// settings file's wizard tables generate, and headless runs of a script.
#include "command.h"

#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "logic/headless.h"
#include "logic/interpretertask.h"
#include "logic/stepcontrol.h"
#include "logic/wizard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStringDecoder>

#include <chrono>
#include <condition_variable>
#include <mutex>


using namespace arvel;
using namespace arvel::logic;

namespace arvelctl {
namespace {

QString scriptHelp()
{
    return helpText("arvelctl script generate|run ...",
                    {{"arvelctl script generate FILE.tvk [--data DIR]", "cli.script.help.generate"},
                     {"arvelctl script run SCRIPT.txt [--tvk FILE] [--set I1=1,aiv1=250,...] [--steps N]\n"
                      "                     [--paced] [--trace] [--time \"YYYY-MM-DD HH:MM:SS\"] [--timeout S]",
                      "cli.script.help.run"},
                     {"", "cli.script.help.runoptions"},
                     {"--tvk FILE", "cli.script.help.tvk"},
                     {"--set LIST", "cli.script.help.set"},
                     {"--steps N", "cli.script.help.steps"},
                     {"--timeout S", "cli.script.help.timeout"},
                     {"--paced", "cli.script.help.paced"},
                     {"--trace", "cli.script.help.trace"},
                     {"--time T", "cli.script.help.time"},
                     {"--data DIR", "cli.script.help.data"},
                     {"", "cli.script.help.exit"}},
                    15);
}

QString dataDirectory(const QString& given)
{
    return QString::fromStdString(
        findDataDirectory(QCoreApplication::applicationDirPath().toStdString(), given.toStdString()));
}

// Each carriage return becomes a newline, so a script whose lines end in a carriage return alone
// prints as separate lines.
QString fromScriptBytes(const std::string& ansi)
{
    QString s = QString::fromStdString(ansiToUtf8(ansi));
    s.replace('\r', '\n');
    return s;
}

// The script goes to standard output and the complaints to standard error. It is printed even when
// it has faults; the exit code then says Failed.
Exit generate(QStringList args, Io& io)
{
    const QString dataDir = dataDirectory(takeOption(args, "--data"));
    if (args.size() != 1) {
        io.err << scriptHelp();
        return Usage;
    }
    Configuration config;
    if (!loadSettings(io, args.first(), config, defaultSettingsFileKey(), "arvelctl script").ok)
        return FileError;
    // A list that fails to load does not stop the command; its name is printed and the exit code
    // is lowered further down.
    const WordListsLoad lists = loadWordLists(dataDir.toStdString());
    if (!lists.ok()) {
        io.err << QString::fromStdString(tr("IDS_807")) << ":";
        for (const std::string& f : lists.failed)
            io.err << " " << QString::fromStdString(f);
        io.err << "\n";
    }
    LogicWizard wizard(lists.lists);
    // generateScript below takes timerRows and ruleNames from the wizard, so the configuration has
    // to be shown to it first.
    if (const WizardStatus s = wizard.showLogic(config); !s.ok)
        io.err << QString::fromStdString(tr(s.messageId)) << " ("
               << txt("cli.script.timerrow", {QString::fromStdString(s.detail)}) << ")\n";
    if (config.opt.scriptMethod == 1)
        io.err << txt("cli.script.editornote") << "\n";
    const GeneratedScript g = generateScript(config.logBin, wizard.lists(), wizard.timerRows,
                                             static_cast<int>(wizard.ruleNames.size()));
    // Flushed before the issues are written, so that on a terminal the script stands above the
    // complaints about it.
    io.out << printable(fromScriptBytes(g.text), true);
    io.out.flush();
    // Without its word lists the wizard's codes cannot be read: whatever was printed is suspect.
    Exit rc = lists.ok() ? Ok : Failed;
    for (const GenerateIssue& issue : g.issues) {
        io.err << printable(describe(issue)) << "\n";
        rc = Failed;
    }
    // The length is that of the ANSI text, not of the UTF-8 that was printed, in which an accented
    // letter takes more than one byte.
    if (g.tooLong()) {
        io.err << QString::fromStdString(tr("IDS_813")) << " (" << g.text.size() << " > " << kMaxScriptLength
               << ")\n";
        rc = Failed;
    }
    if (g.incomplete()) {
        io.err << QString::fromStdString(tr("IDS_679")) << " (\"----\")\n";
        rc = Failed;
    }
    return rc;
}

// One line for one step. Ticks are tenths of a second, so 123 elapsed ticks print as t=12.3s. The
// view's sms must still be ANSI, because it is converted here.
std::string traceLine(const SimulatorView& v, uint64_t step)
{
    std::string s = txt("cli.script.trace.step", {QString::number(step)}).toStdString() + " t=" + std::to_string(v.elapsedTicks / 10) + "." +
                    std::to_string(v.elapsedTicks % 10) + "s";
    for (size_t i = 0; i < v.outputs.size(); ++i)
        s += " O" + std::to_string(i + 1) + "=" + std::to_string(v.outputs[i]);
    // Outputs are all printed, but a marker or an L value without a value is left out; numbers
    // start at 1, so index 0 is M1.
    for (size_t i = 0; i < v.markers.size(); ++i)
        if (v.markers[i])
            s += " M" + std::to_string(i + 1) + "=" + (*v.markers[i] ? "1" : "0");
    for (size_t i = 0; i < v.lValues.size(); ++i)
        if (v.lValues[i])
            s += " L" + std::to_string(i + 1) + "=" + std::to_string(*v.lValues[i]);
    s += " sms=" + ansiToUtf8(v.sms);
    return s;
}

// Leaves t untouched when neither form of the text can be read.
bool parseTime(const QString& text, LocalDateTime& t)
{
    QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    // The second try takes the ISO form, with a T between date and time.
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        return false;
    t.year = dt.date().year();
    t.month = dt.date().month();
    t.day = dt.date().day();
    t.hour = dt.time().hour();
    t.minute = dt.time().minute();
    t.second = dt.time().second();
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and keeps the other
    // days.
    t.weekday = dt.date().dayOfWeek() % 7;
    return true;
}

// Options are taken out of args first, so exactly one word, the script file, may remain. The input
// is then checked and loaded, the simulator set up, and the script run either paced on a task or
// headless; both ways end in the same report.
Exit run(QStringList args, Io& io)
{
    bool hasTvk = false, hasTime = false, hasSteps = false;
    const QString tvk = takeOption(args, "--tvk", &hasTvk);
    const QString settings = takeOption(args, "--set");
    const QString stepsText = takeOption(args, "--steps", &hasSteps);
    const QString timeText = takeOption(args, "--time", &hasTime);
    bool hasTimeout = false;
    const QString timeoutText = takeOption(args, "--timeout", &hasTimeout);
    const bool paced = takeFlag(args, "--paced");
    const bool trace = takeFlag(args, "--trace");
    if (args.size() != 1) {
        io.err << scriptHelp();
        return Usage;
    }
    constexpr uint64_t kMaxSteps = 100'000'000;
    uint64_t steps = 1000;
    // Without the option 1000 steps are run. Zero, a word and anything above 100,000,000 are
    // refused as usage errors.
    if (hasSteps) {
        bool ok = false;
        steps = stepsText.toULongLong(&ok);
        if (!ok || steps < 1 || steps > kMaxSteps) {
            io.err << "arvelctl script: " << txt("cli.script.steps", {QString::number(kMaxSteps)}) << "\n";
            return Usage;
        }
    }
    double timeoutSeconds = 10;
    if (hasTimeout) {
        bool ok = false;
        // The number may also be read as NaN, for which every comparison is false; the negated
        // test below therefore refuses it too.
        timeoutSeconds = timeoutText.toDouble(&ok);
        // The watchdog counts whole milliseconds: less than one would switch it off.
        if (!ok || !(timeoutSeconds >= 0.001) || timeoutSeconds > 86400) {
            io.err << "arvelctl script: " << txt("cli.script.timeout") << "\n";
            return Usage;
        }
    }
    // Adding 0.5 rounds to the nearest millisecond: 0.0016 s becomes 2.1 and is cut to 2 ms. The
    // smallest value let through, 0.001 s, stays 1 ms.
    const auto timeout = std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds * 1000 + 0.5));
    bool timedOut = false;

    // A script has at most 2047 characters; a file of a megabyte leaves room for anything
    // around it and stops a file that never ends.
    const auto read = readInput(io, args.first(), 1u << 20);
    if (!read)
        return FileError;
    const QByteArray& bytes = *read;
    std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Script files written here are UTF-8; the module's scripts are in the ANSI code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are kept as they are and taken for ANSI already. Plain ASCII
    // comes out the same either way.
    if (!utf8.hasError())
        text = utf8ToAnsi(text);
    bool cut = false;
    // A script over the limit is still run, in its shortened form; the user only gets a warning.
    const std::string script = scriptFromFile(text, &cut);
    if (cut)
        io.err << QString::fromStdString(tr("IDS_813")) << " ("
               << txtn("cli.script.cut", static_cast<long long>(kMaxScriptLength)) << ")\n";

    SimulatorState sim;
    // These are the values for a run without a settings file: mode 5 for each timer and
    // kTimerCount timers. With --tvk both are replaced by those of the file.
    TimrStruct calendar{};
    for (auto& t : calendar.timers)
        t.mode = 5;
    sim.setTimerCount(kTimerCount);
    if (hasTvk) {
        Configuration config;
        if (!loadSettings(io, tvk, config, defaultSettingsFileKey(), "arvelctl script").ok)
            return FileError;
        calendar = config.timr;
        sim.setTimerCount(config.logBin.timerRowCount);
    }
    if (const std::string err = applySettings(sim, settings.toStdString()); !err.empty()) {
        io.err << "arvelctl script: --set: " << printable(err) << "\n";
        return Usage;
    }

    RunResult result;
    // The paced run goes by SystemClock; --time is read only for the headless one.
    if (paced) {
        SystemSleeper sleeper;
        SystemClock clock;
        uint64_t step = 0;
        // Called by the step control while the task runs. Each trace line is flushed at once, so
        // that it can be followed at the pace of the script.
        PacedStepControl control(sim, sleeper, [&] {
            if (trace) {
                io.out << printable(traceLine(sim.view(), ++step), true) << "\n";
                io.out.flush();
            }
        }, steps);
        InterpreterTask task(sim, clock, control);
        task.enableOwnTick(sleeper);
        // The callback uses m, cv and finished by reference, so task.wait() has to return before
        // this block is left.
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
        task.start(script, calendar, [&](const RunResult&) {
            std::lock_guard lock(m);
            finished = true;
            cv.notify_all();
        }, steps);
        {
            // The predicate covers a script that finished before the wait began, as well as
            // spurious wakeups. The lock ends with this inner block, so the callback can still
            // take m while the task is being stopped.
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, timeout, [&] { return finished; }))
                timedOut = true;
        }
        // A stopped task still yields a result, so the state reached by then is printed below like
        // that of a finished run.
        if (timedOut)
            task.stop();
        result = task.wait();
    } else {
        HeadlessOptions options;
        options.steps = steps;
        options.timeout = timeout;
        // runHeadless keeps the time limit itself and reports through this pointer whether it was
        // reached.
        options.timedOut = &timedOut;
        if (hasTime) {
            if (!parseTime(timeText, options.start)) {
                io.err << "arvelctl script: " << txt("cli.script.time") << "\n";
                return Usage;
            }
        } else {
            options.start = SystemClock().now();
        }
        if (trace) {
            // Both calls come before sim.view(), so that the trace line shows the display and
            // lamps as of this step.
            options.onStep = [&](Interpreter& in, uint64_t step) {
                in.publishDisplay();
                sim.refreshOutputLamps();
                io.out << printable(traceLine(sim.view(), step), true) << "\n";
            };
        }
        result = runHeadless(script, sim, calendar, options);
    }

    // The view is a copy, so converting its SMS text leaves the simulator alone. It is done only
    // here, since traceLine converts for itself.
    SimulatorView view = sim.view();
    view.sms = ansiToUtf8(view.sms);
    io.out << printable(formatState(view), true);
    // The end may quote the script's own words.
    const QString end = printable(describeEnd(result));
    // A script error comes before a timeout: when both hold, the exit code is Failed. The message
    // goes to both streams, so it is seen even when the output is redirected.
    if (result.failed()) {
        io.out << end << "\n";
        io.err << "arvelctl script: " << end << "\n";
        return Failed;
    }
    io.out << end << "\n";
    if (timedOut) {
        io.err << "arvelctl script: " << txt("cli.script.timedout", {QString::number(timeoutSeconds)}) << "\n";
        return TimedOut;
    }
    return Ok;
}

// Help that was asked for goes to standard output with Ok; a missing subcommand prints the same
// text to standard error and is a usage error. The help options count anywhere among the words,
// also after generate or run.
Exit scriptCommand(const QStringList& argsIn, Io& io)
{
    QStringList args = argsIn;
    if (args.isEmpty() || args.contains("--help") || args.contains("-h")) {
        (args.isEmpty() ? io.err : io.out) << scriptHelp();
        return args.isEmpty() ? Usage : Ok;
    }
    const QString sub = args.takeFirst();
    if (sub == "generate")
        return generate(args, io);
    if (sub == "run")
        return run(args, io);
    io.err << "arvelctl script: " << txt("cli.script.unknown", {printable(sub)}) << "\n" << scriptHelp();
    return Usage;
}

// Constructed during static initialisation; this object is what ties the word script to
// scriptCommand.
Registrar r("script", "cli.summary.script", scriptCommand);

} // namespace
} // namespace arvelctl
