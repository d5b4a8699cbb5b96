// The "Zadania" window over a real registry (SQLite in a temporary folder) and a runner that
// the test drives: a job made from the sites chosen and a change set file, its modules'
// states and progress as the runner reports them from a thread of its own, stop and resume,
// the report; and every refusal said, nothing kept of a refused job.
#include "testsupport.h"

#include "ui/translate.h"
#include "ui/windows/jobswindow.h"

#include "translation/translations.h"
#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "fleet/changeset.h"
#include "fleet/run/linkjobrunner.h"
#include "formats/scramble.h"
#include "model/configuration.h"
#include "sites/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace arvel;
using namespace arvel::testing;

namespace {

// Stands for the runner: records what the window asks, and the test makes its reports.
struct FakeRunner : fleet::JobRunner {
    std::vector<std::pair<int64_t, fleet::RunOptions>> starts;
    std::atomic<bool> on{false};
    int stops = 0;
    std::string refuse;   // the reason start() gives, when set
    bool start(int64_t jobId, const fleet::RunOptions& options, std::string* why) override
    {
        if (!refuse.empty()) {
            *why = refuse;
            return false;
        }
        starts.emplace_back(jobId, options);
        on = true;
        return true;
    }
    void stop() override
    {
        ++stops;
        on = false;
    }
    bool running() const override { return on; }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const std::vector<std::string> kIds = {"ARV0000000000001", "ARV0000000000002", "ARV0000000000003"};

fleet::ModuleProgress progress(const std::string& id, fleet::ModuleState state)
{
    fleet::ModuleProgress m;
    m.moduleId = id;
    m.state = state;
    m.attempts = 1;
    return m;
}

} // namespace

class JobsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangEnglish); }

    void aJobMadeRunStoppedAndResumed()
    {
        QTemporaryDir dir;
        auto reg = openRegistry(dir);
        QVERIFY(reg);
        for (const std::string& id : kIds)
            QVERIFY(reg->saveDetails(id, {.name = "Szkoła " + id.substr(15)}));
        ScriptedPrompter prompter;
        FakeRunner runner;
        TjobsWindow win(prompter);
        win.now = [] { return int64_t(1798761600); };
        int beeps = 0, errorBeeps = 0;
        win.beep = [&](bool ok) { ++(ok ? beeps : errorBeeps); };
        win.setRunner(&runner);
        win.setRegistry(reg.get());
        win.setTargets({fleet::TargetKind::Group, "Szkoły"}, kIds);
        QCOMPARE(win.findChild<QLabel*>("jobstargets")->text(), QString("group Szkoły: 3 sites"));

        // A change set with a refused line makes no job: the line and its reason are said.
        const QString bad = dir.filePath("bad.txt");
        writeFile(bad, QByteArray(fleet::kChangeSetMark.data()) + "\nboard = arvel\nSmtpStruct.nosuch = 1\n");
        win.fileField()->setText(bad);
        QVERIFY(!win.createJob());
        QCOMPARE(prompter.errors.size(), 1);
        QVERIFY2(prompter.errors[0].contains("line 3: unknown field"), qPrintable(prompter.errors[0]));
        QVERIFY(reg->jobs()->empty());

        const QString change = dir.filePath("change.txt");
        const QByteArray text = QByteArray(fleet::kChangeSetMark.data()) + "\nboard = arvel\nSmtpStruct.siteName = {site.name}\n";
        writeFile(change, text);
        win.fileField()->setText(change);
        win.parallelBox()->setValue(6);
        int64_t id = 0;
        QVERIFY(win.createJob(&id));
        const auto kept = reg->job(id);
        QVERIFY(kept);
        QCOMPARE(kept->changeSet, text.toStdString());
        QCOMPARE(kept->targets, std::string("group:Szkoły"));
        QCOMPARE(kept->parallel, 6);
        QCOMPARE(int(kept->via), int(fleet::JobVia::Bridge));
        QCOMPARE(kept->createdAt, int64_t(1798761600));
        QVERIFY(kept->createdBy.find('@') != std::string::npos);
        QCOMPARE(win.shownJob(), id);
        QTableWidget* table = win.moduleTable();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(1, 1)->text(), QString("Szkoła 2"));
        QCOMPARE(table->item(1, 2)->text(), QString("pending"));

        auto* start = win.findChild<QPushButton*>("jobsstart");
        auto* stop = win.findChild<QPushButton*>("jobsstop");
        start->click();
        QCOMPARE(runner.starts.size(), size_t(1));
        QCOMPARE(runner.starts[0].first, id);
        QCOMPARE(runner.starts[0].second.parallel, 6);
        QVERIFY(!runner.starts[0].second.retryFailed);
        QVERIFY(stop->isEnabled());
        QVERIFY(!start->isEnabled());

        // The runner reports from a thread of its own, as the registry now keeps each module.
        auto bar = [table](int row) { return qobject_cast<QProgressBar*>(table->cellWidget(row, 3))->value(); };
        fleet::ModuleProgress one = progress(kIds[0], fleet::ModuleState::Running);
        std::thread([&] { win.observer().moduleChanged(id, one, fleet::Phase::Write, 50); }).join();
        QTRY_COMPARE(table->item(0, 2)->text(), QString("running"));
        QCOMPARE(bar(0), fleet::workPercent(fleet::Action::Apply, fleet::Step::Run, fleet::Phase::Write, 50));
        one.state = fleet::ModuleState::Done;
        one.written = true;
        one.changes = "SmtpStruct.siteName\t\"\"\t\"Szkoła 1\"\n";
        QVERIFY(reg->markModule(id, one));
        fleet::ModuleProgress two = progress(kIds[1], fleet::ModuleState::Failed);
        two.reason = fleet::reason::kWrongPassword;
        QVERIFY(reg->markModule(id, two));
        std::thread([&] {
            win.observer().moduleChanged(id, one, fleet::Phase::Verify, 100);
            win.observer().moduleFinished(id, one);
            win.observer().moduleChanged(id, two, fleet::Phase::Connect, 100);
            win.observer().moduleFinished(id, two);
        }).join();
        QTRY_COMPARE(errorBeeps, 1);
        QCOMPARE(beeps, 1);
        QCOMPARE(bar(0), 100);
        QCOMPARE(table->item(1, 2)->text(), QString("failed"));
        QCOMPARE(table->item(1, 4)->text(), QString("wrong password"));
        QCOMPARE(win.messageLabel()->text(), QString("ARV0000000000002: failed (wrong password)"));
        QCOMPARE(win.totalsLabel()->text(), QString("done 1, failed 1, running 0, pending 1 of 3"));

        // The third was written before the cable was pulled: stopped, it waits; resumed, it is
        // only read back, and its bar says how far that is.
        fleet::ModuleProgress three = progress(kIds[2], fleet::ModuleState::Running);
        std::thread([&] { win.observer().moduleChanged(id, three, fleet::Phase::Write, 10); }).join();
        QTRY_COMPARE(table->item(2, 2)->text(), QString("running"));
        stop->click();
        QCOMPARE(runner.stops, 1);
        three.state = fleet::ModuleState::Pending;
        three.written = true;
        three.reason = fleet::reason::kStopped;
        QVERIFY(reg->markModule(id, three));
        QVERIFY(reg->setJobState(id, fleet::JobState::Stopped));
        std::thread([&] {
            win.observer().moduleChanged(id, three, fleet::Phase::Write, 10);
            win.observer().jobChanged(id, fleet::JobState::Stopped);
        }).join();
        QTRY_COMPARE(win.messageLabel()->text(), T("jobs.stopped"));
        QVERIFY(win.jobList()->item(0)->text().contains("stopped"));
        QCOMPARE(bar(2), 0);
        QCOMPARE(table->item(2, 4)->text(), QString("stopped by the user"));
        win.retryBox()->setChecked(true);
        QVERIFY(start->isEnabled());
        start->click();
        QCOMPARE(runner.starts.size(), size_t(2));
        QVERIFY(runner.starts[1].second.retryFailed);
        three.state = fleet::ModuleState::Running;
        std::thread([&] { win.observer().moduleChanged(id, three, fleet::Phase::ReadBack, 0); }).join();
        QTRY_COMPARE(bar(2), fleet::workPercent(fleet::Action::Apply, fleet::Step::Verify, fleet::Phase::ReadBack, 0));
        QVERIFY(bar(2) > 0);

        // The report from the window: the owner's alone, each module with its fields or reason.
        const QString csv = dir.filePath("raport.csv");
        QVERIFY(win.writeReport(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(f.readAll());
        QVERIFY(report.contains("wrong password"));
        QVERIFY(report.contains("\"\"\"Szkoła 1\"\"\""));
        QVERIFY(ownersAlone(csv));
        const QString pdf = dir.filePath("raport.pdf");
        QVERIFY(win.writeReport(pdf));
        QVERIFY(QFile(pdf).size() > 0);

        // Closing the window stops the job; the runner hears nothing more from it.
        win.reject();
        QCOMPARE(runner.stops, 2);
    }

    // The window with the program's own runner, through the bridge emulator: three sites of a
    // group, a change set made from two files' difference; one module's cable is pulled while it
    // waits at the bridge, and it fails with its reason; once it dials in, a resume with the failed
    // retried does it, and no module is written twice. Each image holds the change.
    void aJobThroughTheBridgeEmulatorAndItsResume()
    {
#ifndef ARVEL_BRIDGE_EMULATOR
        QSKIP("the bridge emulator serves on Linux; under wine the wine_bridge tests reach the Linux one");
#endif
        QTemporaryDir dir;
        auto reg = openRegistry(dir);
        QVERIFY(reg);
        // The link's and the emulators' pauses twenty times faster; the runner's own waits
        // keep their real length (a busy machine is slow in real time, not in the link's).
        SystemClock fast(20.0);
        sim::BridgeSimOptions b;
        b.modulePort = 0;
        b.servicePort = 0;
        sim::BridgeSimulator bridge(b);
        QVERIFY(bridge.start());
        std::vector<std::unique_ptr<sim::ModuleSimulator>> modules;
        auto dial = [&](sim::ModuleSimulator& m, const std::string& key = {}) {
            sim::BridgeDialOptions d;
            d.port = bridge.modulePort();
            d.redialMs = 200;
            d.keyText = key;
            QVERIFY(m.startBridge(d));
        };
        for (const std::string& id : kIds) {
            sim::ModuleSimOptions o;
            o.clock = &fast;
            o.moduleId = id;
            modules.push_back(std::make_unique<sim::ModuleSimulator>(o));
            QVERIFY(bridge.registerId(id));
            dial(*modules.back());
            QTRY_VERIFY(bridge.moduleWaiting(id));
            QVERIFY(reg->saveDetails(id, {.name = "Szkoła " + id.substr(15), .linkKey = modules.back()->linkKeyText()}));
            QVERIFY(reg->addToGroup("Szkoły", {id}));
        }
        // The second module's cable is pulled: it is not at the bridge.
        const std::vector<uint8_t> secondImage = modules[1]->image();
        const std::string secondKey = modules[1]->linkKeyText();
        modules[1]->stop();

        // The change set: the difference of a file and the same with another ring time.
        Configuration a, c;
        a.NewConfiguration();
        copyRecords(a, c);   // the same file (a new one has a link key of its own)
        c.times.ringTime = 41;
        const fleet::ChangeSet set = fleet::changeSetFromDifference(a, c).set;
        QCOMPARE(set.changes.size(), size_t(1));
        const QString change = dir.filePath("ring.change");
        writeFile(change, QByteArray::fromStdString(fleet::writeChangeSet(set, LangEnglish)));

        ScriptedPrompter prompter;
        std::unique_ptr<fleet::LinkJobRunner> runner;   // the window goes first: it holds the runner
        TjobsWindow win(prompter);
        win.beep = [](bool) {};
        fleet::RunnerSettings settings;
        settings.registryUrl = "sqlite:" + dir.filePath("sites.sqlite").toStdString();
        settings.bridgeHost = "127.0.0.1:" + std::to_string(bridge.modulePort());
        settings.linkKeyIv = kDefaultScrambleIv;
        settings.dialAttempts = 3;
        settings.commandMs *= 20;
        settings.identifyMs *= 20;
        runner = std::make_unique<fleet::LinkJobRunner>(win.observer(), settings, fast);
        win.setRunner(runner.get());
        win.setRegistry(reg.get());
        win.setTargets({fleet::TargetKind::Group, "Szkoły"}, kIds);
        win.fileField()->setText(change);
        int64_t id = 0;
        QVERIFY(win.createJob(&id));
        QTableWidget* table = win.moduleTable();
        QVERIFY(win.startJob());
        QTRY_VERIFY_WITH_TIMEOUT(!runner->running(), 60000);
        runner->wait();
        QTRY_COMPARE(win.totalsLabel()->text(), QString("done 2, failed 1, running 0, pending 0 of 3"));
        QCOMPARE(table->item(1, 2)->text(), QString("failed"));
        QCOMPARE(table->item(1, 4)->text(), QString("the module did not answer"));

        // Plugged in again: the same module, its configuration and key as before.
        dial(*modules[1], secondKey);
        modules[1]->setImage(secondImage);
        QTRY_VERIFY(bridge.moduleWaiting(kIds[1]));
        win.retryBox()->setChecked(true);
        QVERIFY(win.startJob());
        QTRY_VERIFY_WITH_TIMEOUT(!runner->running(), 60000);
        runner->wait();
        QTRY_COMPARE(win.totalsLabel()->text(), QString("done 3, failed 0, running 0, pending 0 of 3"));
        for (const auto& m : modules) {
            const sim::ModuleSimStats st = m->stats();
            QCOMPARE(st.wholeWrites + st.diffWrites + st.diffRejected, 1);
            Configuration held;
            held.NewConfiguration();
            const std::vector<uint8_t> image = m->image();
            std::copy(image.begin(), image.end(), held.image.bytes());
            held.DatabaseToStructs();
            QCOMPARE(int(held.times.ringTime), 41);
        }
        const QString csv = dir.filePath("job.csv");
        QVERIFY(win.writeReport(csv));
        for (auto& m : modules)
            m->stop();
        bridge.stop();
    }

    void refusalsAreSaidAndKeepNothing()
    {
        QTemporaryDir dir;
        auto reg = openRegistry(dir);
        QVERIFY(reg);
        ScriptedPrompter prompter;
        FakeRunner runner;   // outlives the window, as the manager's does
        TjobsWindow win(prompter);
        win.setRegistry(reg.get());
        // No sites chosen.
        QVERIFY(!win.createJob());
        QCOMPARE(prompter.errors.last(), T("IDS_4") + "|" + T("jobs.notargets"));
        win.setTargets({fleet::TargetKind::Search, "Kraków"}, {kIds[0], kIds[1]});

        struct Case {
            fleet::Action action;
            QByteArray file;   // empty: no file named
            const char* says;
        };
        const Case cases[] = {
            {fleet::Action::Apply, {}, "jobs.nochange"},
            {fleet::Action::Compare, {}, "jobs.noreference"},
            {fleet::Action::Compare, "not a settings file", "is no settings file"},
            {fleet::Action::Apply, QByteArray(fleet::kChangeSetMark.data()) + "\nboard = any\n", "changes no field"},
        };
        for (const Case& c : cases) {
            win.actionBox()->setCurrentIndex(int(c.action));
            QString path;
            if (!c.file.isEmpty()) {
                path = dir.filePath("input");
                writeFile(path, c.file);
            }
            win.fileField()->setText(path);
            prompter.errors.clear();
            QVERIFY(!win.createJob());
            QCOMPARE(prompter.errors.size(), 1);
            const QString expected = QString(c.says).startsWith("jobs.") ? T(c.says) : QString(c.says);
            QVERIFY2(prompter.errors[0].contains(expected), qPrintable(prompter.errors[0]));
        }
        QVERIFY(reg->jobs()->empty());

        // A firmware audit takes its version; a search its text; USB one after another.
        win.actionBox()->setCurrentIndex(int(fleet::Action::Audit));
        QVERIFY(!win.fileField()->isVisibleTo(&win));
        win.versionBox()->setValue(3.4);
        win.viaBox()->setCurrentIndex(1);
        QVERIFY(!win.parallelBox()->isEnabled());
        int64_t id = 0;
        QVERIFY(win.createJob(&id));
        QCOMPARE(reg->job(id)->minVersion, 34);
        QCOMPARE(reg->job(id)->targets, std::string("search:Kraków"));
        QCOMPARE(int(reg->job(id)->via), int(fleet::JobVia::Usb));
        QCOMPARE(reg->jobModules(id)->size(), size_t(2));

        // No runner in this program: said. A runner that cannot start says why in words.
        prompter.errors.clear();
        win.findChild<QPushButton*>("jobsstart")->click();
        QCOMPARE(prompter.errors, QStringList{T("IDS_4") + "|" + T("jobs.norunner")});
        runner.refuse = std::string(fleet::reason::kNoLinkKey) + "\n" + kIds[0];
        win.setRunner(&runner);
        prompter.errors.clear();
        QVERIFY(!win.startJob());
        QCOMPARE(prompter.errors.size(), 1);
        QVERIFY2(prompter.errors[0].contains("the site has no link key: ARV0000000000001"), qPrintable(prompter.errors[0]));
        QVERIFY(runner.starts.empty());
        QVERIFY(!win.findChild<QPushButton*>("jobsstop")->isEnabled());
    }
};

QTEST_MAIN(JobsWindowTest)
#include "jobs_window_test.moc"
