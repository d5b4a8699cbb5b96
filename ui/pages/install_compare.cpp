// Compare tools of the main window: File → "Porównaj z plikiem…" and
// Moduł → "Porównaj z modułem".
#include "pages.h"
#include "ui/filedialogs.h"

#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/comparewindow.h"
#include "model/recordtext.h"

#include "model/compare.h"
#include "storage/settingsfile_io.h"
#include "link/komunikacja.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include <memory>
#include <utility>

namespace arvel {

namespace {

// The records of a configuration, without its image: a module read replaces these.
struct Records {
    // The declaration order matters: of() fills these members by position. A new record has to be
    // added here, in of() and in into().
    UsersStruct users; InputStruct input; OutStruct out; TestStruct test; TimesStruct times; CountStruct count;
    SmtpStruct smtp; CommStruct comm; OptStruct opt; GprsCfgStruct gprsCfg; TimrStruct timr; AninpStruct aninp;
    WireStruct wire; EvntStruct evnt; LogTxtStruct logTxt; ScreenStruct screen; LogBinStruct logBin; HumStruct hum;

    // Copies every record by value, so the result is independent of later changes to the
    // configuration.
    static Records of(const Configuration& c)
    {
        return {c.users, c.input, c.out,  c.test,  c.times, c.count,  c.smtp,   c.comm,   c.opt,
                c.gprsCfg, c.timr, c.aninp, c.wire, c.evnt,  c.logTxt, c.screen, c.logBin, c.hum};
    }
    // Puts back the records only. The image is not among them, so the caller restores it
    // separately; a record left out here would keep the module's values after a comparison.
    void into(Configuration& c) const
    {
        c.users = users; c.input = input; c.out = out; c.test = test; c.times = times; c.count = count;
        c.smtp = smtp; c.comm = comm; c.opt = opt; c.gprsCfg = gprsCfg; c.timr = timr; c.aninp = aninp;
        c.wire = wire; c.evnt = evnt; c.logTxt = logTxt; c.screen = screen; c.logBin = logBin; c.hum = hum;
    }
};

// Runs both comparisons and owns the state they share: the result window and the flag for a module
// read in progress. Each path ends in show() with the differences and the two configurations they
// came from.
class CompareTools {
public:
    explicit CompareTools(Tokno& w) : w_(w) {}

    TcompareWindow* window()
    {
        // Built on first use, so window_ stays null until something is shown. The main window is
        // its parent and owns it.
        if (!window_) {
            window_ = new TcompareWindow(&w_);
            window_->askChangeFile = [this](QWidget* parent, const QString& name) {
                return askSaveFile(w_, parent, FileKind::Text, T("comparesavechange"), name, T("jobs.filter.change"), "txt");
            };
        }
        return window_;
    }

    // The window's configuration as a save would store it.
    std::unique_ptr<Configuration> windowConfiguration()
    {
        // This has a side effect: edits on the pages, the user list and the notes are first stored
        // in the window's configuration. The copy returned afterwards is not touched by later
        // changes to it.
        w_.PagesToStructs();
        // The user list is collected only for boards that have one.
        if (w_.board().userList) {
            w_.UserListFromPage(w_.plexaRowCount());
        }
        w_.config().notes = w_.notesMemo()->toPlainText().toStdString();
        return std::make_unique<Configuration>(w_.config());
    }

    void compareWithFile()
    {
        // An empty path means that the dialog was cancelled.
        const QString path = askOpenFile(w_, &w_, FileKind::Settings, QString(), T("IDS_136"));
        if (!path.isEmpty())
            compareWithFile(path);
    }

    void compareWithFile(const QString& path)
    {
        // The file is loaded into a configuration of its own, so a failed load leaves the window's
        // records as they were.
        auto file = std::make_unique<Configuration>();
        file->NewConfiguration();
        const SettingsFileLoad r =
            loadSettingsFile(*file, path.toStdString(), std::nullopt, w_.settings().settingsFileKey());
        if (!r.ok) {
            w_.beep(BeepKind::Error);
            w_.prompter().error(&w_, T("IDS_4"),
                                T(QString::fromStdString(r.messageId)) + "\n" + QString::fromStdString(r.detail));
            return;
        }
        std::shared_ptr<const Configuration> mine = windowConfiguration();
        // The differences are worked out before file is moved into show(), because the pointer is
        // empty after the move.
        const auto diffs = compareConfigurations(*mine, *file);
        show(diffs, "compare.file", QFileInfo(path).fileName(), mine, std::move(file));
    }

    // The module's configuration is read aside: the window keeps its records, its file
    // and what counts as saved.
    void compareWithModule()
    {
        if (!w_.moduleConnected() || !w_.comm())
            return;
        // Armed before the command is queued, so that an answer finds the flag set however soon it
        // comes.
        armed_ = true;
        w_.comm()->clearQueue();
        w_.comm()->queueCommand(CMD_READ_ASIDE, 0);
    }

    // The communication thread waits in this call: the comparison runs once it has gone on.
    void readAside(const DatabaseImage* moduleImage)
    {
        // The flag is cleared even when the read failed, so one request leads to one comparison at
        // most. A second call without a new request returns here.
        if (!std::exchange(armed_, false) || !moduleImage)
            return;  // a failed read has said why
        // The image is copied because the comparison runs after this call has returned, when the
        // caller's image may be gone. The shared pointer keeps the copy alive until the timer's
        // function has run.
        auto image = std::make_shared<DatabaseImage>(*moduleImage);
        QTimer::singleShot(0, &w_, [this, image] { compareRead(*image); });
    }

    // The module's records pass through the pages as the window's own have, so that both
    // sides are compared alike; then the window's records, image and pages are put back.
    void compareRead(const DatabaseImage& moduleImage)
    {
        // Has to come first: it is the only copy from which the window's state can be put back.
        std::shared_ptr<const Configuration> mine = windowConfiguration();
        Configuration& cfg = w_.config();
        // From here until the second StructsToPages() the main configuration holds the module's
        // data. An early return in between would leave the module's settings in the window.
        cfg.image = moduleImage;
        cfg.DatabaseToStructs();
        w_.StructsToPages();
        std::shared_ptr<const Configuration> module = windowConfiguration();
        // Records and image are restored before the pages are filled, since the pages are drawn
        // from the records.
        Records::of(*mine).into(cfg);
        cfg.image = mine->image;
        w_.StructsToPages();
        CompareOptions options;
        options.notes = false;
        options.users = false;
        show(compareConfigurations(*mine, *module, options), "compare.module", T("compare.themodule"), mine, module);
    }

    // Both configurations come as shared pointers, so the window can go on using them after the
    // caller's locals are gone.
    void show(const std::vector<ConfigDifference>& diffs, const char* otherKey, const QString& what,
              std::shared_ptr<const Configuration> mine, std::shared_ptr<const Configuration> other)
    {
        window()->showDifferences(diffs, otherKey, what, w_.boardType());
        window()->setSources(std::move(mine), std::move(other));
        window()->show();
        window()->raise();
    }

    Tokno& w_;
    TcompareWindow* window_ = nullptr;
    // True from a request to compare with the module until its read is answered or the connection
    // is lost.
    bool armed_ = false;
};

} // namespace

void installCompareTools(Tokno& w)
{
    // Each function stored below holds a share of this object, which keeps it alive after the
    // installer returns.
    auto tools = std::make_shared<CompareTools>(w);
    if (auto* file = w.findChild<QMenu*>("Plik1")) {
        auto* a = addMenuActionAfter(w, file, "Zapiszjako1", "porownajplik");
        QObject::connect(a, &QAction::triggered, &w, [tools] { tools->compareWithFile(); });
    }
    if (auto* module = w.findChild<QMenu*>("Modul1")) {
        auto* a = addMenuActionAfter(w, module, "Zapismenu", "porownajmodul");
        a->setProperty("needsModule", true);
        // Starts disabled; compareWithModule() still checks the connection itself before it queues
        // anything.
        a->setEnabled(false);
        QObject::connect(a, &QAction::triggered, &w, [tools] { tools->compareWithModule(); });
    }
    // The backups window also reaches the file comparison through this function.
    w.compareWithFile = [tools](const QString& path) { tools->compareWithFile(path); };
    w.onConfigurationReadAside = [tools](const DatabaseImage* image) { tools->readAside(image); };
    w.connectionHooks.push_back([tools](bool connected) {
        // Without this, a request cut off by a lost connection would stay armed, and a later read
        // aside would open a comparison nobody had asked for.
        if (!connected)
            tools->armed_ = false;
    });
    w.languageHooks.push_back([tools] {
        // Tests the member directly, because window() would create the window just to translate
        // it.
        if (tools->window_)
            tools->window_->retranslate();
    });
    w.namedViews.push_back({"comparewindow", [tools, &w] {
        auto a = std::make_unique<Configuration>(w.config());
        auto b = std::make_unique<Configuration>(w.config());
        putUtf8(b->input.inputs[1].name, "Drzwi wejściowe");
        b->times.ringTime = static_cast<uint16_t>(b->times.ringTime + 15);
        // Flipping the two lowest bits gives a difference whatever was set before: 0x01 becomes
        // 0x02, and 0x00 becomes 0x03.
        b->out.outputs[0].onSwitchOn.smsTo ^= 0x03;
        putAnsi(b->smtp.password, "zmienione");
        putAnsi(b->opt.modemNumber, "+48600100200");
        const auto diffs = compareConfigurations(*a, *b);
        tools->show(diffs, "compare.file", "serwis.tvk", std::move(a), std::move(b));
        return static_cast<QWidget*>(tools->window());
    }});
    // The change set of two fields ticked, the site's number for the SIM number.
    w.namedViews.push_back({"comparechangeset", [tools, &w] {
        // Both copies start out equal, so the differences shown are those made on b below.
        auto a = std::make_unique<Configuration>(w.config());
        auto b = std::make_unique<Configuration>(w.config());
        putUtf8(b->input.inputs[1].name, "Drzwi wejściowe");
        b->times.ringTime = static_cast<uint16_t>(b->times.ringTime + 15);
        putAnsi(b->smtp.password, "zmienione");
        putAnsi(b->opt.modemNumber, "+48600100200");
        putAnsi(b->gprsCfg.stationIp, "10.20.30.40");
        const auto diffs = compareConfigurations(*a, *b);
        tools->show(diffs, "compare.file", "serwis.tvk", std::move(a), std::move(b));
        TcompareWindow* win = tools->window();
        win->tabs()->setCurrentIndex(1);
        QTableWidget* t = win->changeTable();
        for (int r = 0; r < t->rowCount(); ++r) {
            // Even rows are ticked and odd ones cleared: rows 0 and 2 are on, 1 and 3 off.
            t->item(r, 0)->setCheckState(r % 2 == 0 ? Qt::Checked : Qt::Unchecked);
            // A row without a combo box in this column gives null here and is left as it is.
            if (auto* site = qobject_cast<QComboBox*>(t->cellWidget(r, 2)))
                site->setCurrentIndex(1);
        }
        return static_cast<QWidget*>(win);
    },
    [tools] { tools->window()->tabs()->setCurrentIndex(0); }});
}

} // namespace arvel
