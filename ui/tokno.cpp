// Main window frame: start-up, menus, tool bar, page selector, status bar,
// timers, languages, board-type switch, messages and closing.
#include "tokno.h"

#include "rules/fieldnames.h"
#include "fieldmarks.h"

#include "pages/pages.h"

#include "formgrid.h"
#include "listwidth.h"
#include "notifyeditor.h"
#include "qtlanguage.h"
#include "translate.h"
#include "windows/screenfit.h"
#include "windows/statushistory.h"

#include "translation/translations.h"
#include "link/commands.h"
#include "link/commobserver.h"
#include "link/komunikacja.h"
#include "emulator/modulesim/modulesim.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSplitter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#ifndef ARVEL_VERSION
// Used only when the build does not set a version. updateCaption pads it to four parts, so this
// one is shown as 1.0.0.0.
#define ARVEL_VERSION "1.0.0"
#endif

namespace arvel {

namespace {

// Page selector items in order, with the page each one shows ("" = none).
const char* const kPages[13] = {"telefonypage", "numerypage", "wejsciapage", "wyjsciapage",
                                "timerypage",   "commpage",   "optionspage", "temppage",
                                "",             "lppage",     "eventspage",  "onlinepage",
                                "temperaturelogpage"};
// Positions in kPages, counted from 0: 11 is "onlinepage" and 12 is "temperaturelogpage". Both
// must be changed along with the order of that array.
constexpr int kOnlineItem = 11;
constexpr int kTemperatureLogItem = 12;

// A page stack as large as the page it shows, not as the largest of its pages.
class PageStack : public QStackedWidget {
public:
    // QStackedWidget would give the size of its largest page. The answer here changes with the
    // current page, so buildFrame has to announce each page change with updateGeometry, or the
    // scroll area would keep the old size.
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QStackedWidget::minimumSizeHint();
    }
};

} // namespace

Tokno::Tokno(ToknoOptions options, QWidget* parent)
    : QMainWindow(parent),
      cfg_(*options.configuration),
      settings_(options.settings ? *options.settings : AppSettings()),
      options_(std::move(options)),
      prompter_(options_.prompter ? options_.prompter : std::make_shared<Prompter>())
{
    setObjectName("okno");
    // 1. Image header; the structure version this program supports is DB_STRUCT_VERSION.
    cfg_.InitDatabaseHeader();
    // 2. Application settings: language and board type.
    if (!options_.settings)
        settings_.load();
    setLanguage(settings_.language);
    useQtLanguage(language());
    cfg_.boardType = static_cast<uint8_t>(settings_.boardType);
    cfg_.pagesToStructs = [this] { PagesToStructs(); };
    // The core says only why building the image failed.
    cfg_.statusMessage = [this](const std::string& t) { statusFailure(QString::fromStdString(t)); };

    buildChoiceLists();
    buildFrame();
    retranslateUi();
    // 3. Caption with the program version.
    updateCaption();
    // 4. SMS centres.
    loadSmsCenters(options_.smsCenterFile);
    // 8. Defaults shown on every page.
    NewConfiguration();
    changeBoardTimerTick();
    showPage("onlinepage");
    // Room for the widest page where the screen has it; on a smaller one the window fills
    // the screen and the pages scroll. Every window of the program opens inside the screen.
    placeMainWindow(*this, settings_.windowGeometry, QSize(1520, 860));
    keepWindowsOnScreen();
    startFlasher = [this] { return launchFlasher(); };

    createLink();
    applyModuleState(false);
    if (options_.demo)
        startDemo();
    if (options_.startDiscovery)
        commcheck_->start();
    changeboardtimer_->start();
}

Tokno::~Tokno()
{
    // The link goes first, while the window it reports to is still whole. The callbacks are
    // cleared next, since a configuration that outlives the window would otherwise call into a
    // destroyed object.
    destroyLink();
    cfg_.pagesToStructs = nullptr;
    cfg_.statusMessage = nullptr;
}

void Tokno::buildChoiceLists()
{
    // The lists' items as the lists of differences and the report name them.
    auto keys = [](const char* path) {
        QStringList out;
        for (const std::string& k : fieldChoiceKeys(path))
            out << QString::fromStdString(k);
        return out;
    };
    polarityKeys_ = keys("InputStruct.inputs.polarity");
    inputTypeKeys_ = keys("InputStruct.inputs.type");
    timeUnitKeys_ = keys("InputStruct.inputs.delayUnit");
    outPolarityKeys_ = keys("OutStruct.outputs.polarity");
    outModeKeys_ = keys("OutStruct.outputs.mode");
    groupKeys_ = {"a", "b", "c", "d", "e", "f", "g", "h"};
}

void Tokno::updateCaption()
{
    // Four-part file version, as the program's version resource gives it.
    QStringList parts = QString(ARVEL_VERSION).split('.');
    while (parts.size() < 4)
        parts << "0";
    // The file the configuration is saved to ("bez nazwy" before the first), and the
    // mark of unsaved changes.
    const QString file = currentFileName.isEmpty() ? T("IDS_UNTITLED") : QFileInfo(currentFileName).fileName();
    // The [*] is Qt's placeholder: it shows as an asterisk while the window is marked as modified
    // and as nothing otherwise.
    setWindowTitle(file + "[*] - " + T("IDS_24") + parts.mid(0, 4).join('.'));
}

// ---- frame -------------------------------------------------------------------

void Tokno::buildFrame()
{
    buildMenus();
    buildToolBar();
    buildStatusBar();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(buildFailureBar(central));
    auto* lay = new QHBoxLayout;
    lay->setContentsMargins(0, 0, 0, 0);
    column->addLayout(lay, 1);
    zakladki_ = new QListWidget(central);
    zakladki_->setObjectName("zakladki");
    zakladki_->setFixedWidth(250);
    zakladki_->setSpacing(3);
    // One item for each entry of kPages, in the same order, because the row number is the index
    // into that array. The texts are empty until the first retranslation.
    for (int i = 0; i < 13; ++i)
        zakladki_->addItem(QString());
    // The pages scroll when the window is smaller than the page shown (a laptop's screen),
    // rather than the widest page making the window wider than the screen.
    auto* scroll = new QScrollArea(central);
    scroll->setObjectName("pagescroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    stack_ = new PageStack;
    scroll->setWidget(stack_);
    // Makes the scroll area ask PageStack for its size again, which depends on the page now shown.
    connect(stack_, &QStackedWidget::currentChanged, stack_, [this] { stack_->updateGeometry(); });
    lay->addWidget(zakladki_);
    lay->addWidget(scroll, 1);
    setCentralWidget(central);
    buildPages();
    installPages(*this);
    // The selector is what switches pages: showPage only moves its row and leaves the rest to this
    // handler. An entry without a page of its own shows "emptypage".
    connect(zakladki_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= 13)
            return;
        QWidget* p = page(kPages[row]);
        if (p)
            stack_->setCurrentWidget(p);
        else
            stack_->setCurrentWidget(page("emptypage"));
    });

    // The pop-up and the about box are children of the window outside any layout, so they lie over
    // the pages and have to be sized, centred and raised by hand.
    popup_ = new QLabel(this);
    popup_->setObjectName("popup");
    popup_->setProperty("trKey", "");
    popup_->setAlignment(Qt::AlignCenter);
    popup_->setWordWrap(true);
    popup_->setStyleSheet("QLabel{background:#fffbe6;border:2px solid #d4a200;border-radius:8px;"
                          "padding:14px;font-size:15px;color:#222;}");
    popup_->hide();
    about_ = new QLabel(this);
    about_->setObjectName("about");
    about_->setProperty("trKey", "");
    about_->setAlignment(Qt::AlignCenter);
    about_->setStyleSheet("QLabel{background:#0b3d66;color:white;border-radius:10px;padding:24px;font-size:16px;}");
    about_->hide();
    about_->installEventFilter(this);

    // Last, because the pop-up timer is connected to popup_, which must exist by then.
    buildTimers();
}

void Tokno::buildMenus()
{
    auto add = [this](QMenu* m, const char* name, auto handler) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        m->addAction(a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto* plik = menuBar()->addMenu(QString());
    plik->setObjectName("Plik1");
    auto* nowy = plik->addMenu(QString());
    nowy->setObjectName("Nowy1");
    add(nowy, "ArvelGSM1", [this] { ArvelGSM1Click(); });
    add(nowy, "PlexaGSM1", [this] { PlexaGSM1Click(); });
    add(plik, "Wczytaj1", [this] { Wczytaj1Click(); });
    add(plik, "Za1", [this] { Za1Click(); });
    add(plik, "Zapiszjako1", [this] { Zapiszjako1Click(); });
    plik->addSeparator();
    add(plik, "Wyjcie1", [this] { close(); });

    auto* modul = menuBar()->addMenu(QString());
    modul->setObjectName("Modul1");
    add(modul, "OtwarcieportuCOM1", [this] {
        if (linkRunning() || portFound())
            opencomm();
        else
            beep(BeepKind::Error);
    });
    add(modul, "Odczytmenu", [this] { module_readClick(); })->setEnabled(false);
    add(modul, "Zapismenu", [this] { module_writeClick(); })->setEnabled(false);
    modul->addSeparator();
    add(modul, "flasher", [this] { flasherClick(); });
    // The keys a user expects; Ctrl+N makes a new configuration of the board shown (switchBoardLayout).
    action("Za1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action("Zapiszjako1")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    action("Wczytaj1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    action("Wyjcie1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    action("Odczytmenu")->setShortcut(Qt::Key_F5);
    // The virtual SMS and key fob windows come with their own work; until then the items stay off.
    add(modul, "smssender", [] {})->setEnabled(false);
    add(modul, "E1", [] {})->setEnabled(false);

    auto* jezyk = menuBar()->addMenu(QString());
    jezyk->setObjectName("Jzyk1");
    auto* group = new QActionGroup(this);
    const char* names[7] = {"Polish", "English", "Italian", "Deutsch", "czech", "szwed", "Slovak"};
    for (int i = 0; i < 7; ++i) {
        auto* a = add(jezyk, names[i], [this, i] { setLanguageId(i + 1); });
        a->setCheckable(true);
        group->addAction(a);
        languageActions_.push_back(a);
    }

    auto* pomoc = menuBar()->addMenu(QString());
    pomoc->setObjectName("Pomoc2");
    add(pomoc, "Pomoc1", [this] { helpClick(); });
    add(pomoc, "Sprawdaktualizacj1", [this] { Sprawdaktualizacj1Click(); });
    add(pomoc, "Info2", [this] { Info2Click(); });
    add(pomoc, "Oprogramie1", [this] { Oprogramie1Click(); });
}

void Tokno::buildToolBar()
{
    pasek_ = addToolBar(QString());
    pasek_->setObjectName("pasek");
    pasek_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pasek_->setMovable(false);
    struct Tool {
        const char* name;
        QStyle::StandardPixmap icon;
        std::function<void()> fn;
    };
    const Tool tools[] = {
        {"file_read", QStyle::SP_DialogOpenButton, [this] { Wczytaj1Click(); }},
        {"file_write", QStyle::SP_DialogSaveButton, [this] { Za1Click(); }},
        {"open_comm", QStyle::SP_DriveNetIcon, [this] { opencomm(); }},
        {"remoteconnect", QStyle::SP_DriveNetIcon, [] {}},
        {"module_read", QStyle::SP_ArrowDown, [this] { module_readClick(); }},
        {"module_write", QStyle::SP_ArrowUp, [this] { module_writeClick(); }},
        {"help", QStyle::SP_DialogHelpButton, [this] { helpClick(); }},
        {"exit", QStyle::SP_DialogCloseButton, [this] { close(); }},
    };
    for (const auto& t : tools) {
        auto* a = new QAction(style()->standardIcon(t.icon), QString(), this);
        a->setObjectName(t.name);
        // Qt keeps its own copy of the function, so the table of tools may go away when this
        // method ends.
        connect(a, &QAction::triggered, this, t.fn);
        pasek_->addAction(a);
    }
    action("open_comm")->setEnabled(false);
    action("module_read")->setEnabled(false);
    action("module_write")->setEnabled(false);
}

void Tokno::buildStatusBar()
{
    auto* bar = statusBar();
    bar->setObjectName("bar");
    // Beside the progress bars: it stays while a hint takes the message panel.
    history_ = new StatusHistory(bar);
    bar->addPermanentWidget(history_);
    namedViews.push_back({"messagehistory", [this]() -> QWidget* {
        history_->openList();
        return history_->listWindow();
    }});
    message_ = new QLabel(bar);
    message_->setObjectName("message_panel");
    message_->setProperty("trKey", "");
    message_->setMinimumWidth(420);
    bar->addWidget(message_, 1);
    advprogress_ = new QProgressBar(bar);
    advprogress_->setObjectName("advprogress");
    advprogress_->setRange(0, 100);
    advprogress_->setFixedWidth(220);
    advprogress_->hide();
    bar->addPermanentWidget(advprogress_);
    wii_ = new QProgressBar(bar);
    wii_->setObjectName("wii");
    wii_->setRange(0, 4);
    wii_->setTextVisible(false);
    wii_->setFixedWidth(90);
    wii_->hide();
    bar->addPermanentWidget(wii_);
}

void Tokno::buildTimers()
{
    // The timers belong to the window and are named so that they can be looked up. They are
    // created stopped, and whoever needs one starts it.
    auto make = [this](const char* name, int ms, bool single) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        t->setSingleShot(single);
        return t;
    };
    commcheck_ = make("commcheck", 1000, false);
    connect(commcheck_, &QTimer::timeout, this, [this] { findModulePortTick(); });
    changeboardtimer_ = make("changeboardtimer", 500, false);
    connect(changeboardtimer_, &QTimer::timeout, this, [this] { changeBoardTimerTick(); });
    messagecleartimer_ = make("messagecleartimer", 2000, true);
    connect(messagecleartimer_, &QTimer::timeout, this, [this] {
        message_->clear();
        popup_->hide();
    });
    progress_timer_ = make("progress_timer", 50, false);
    connect(progress_timer_, &QTimer::timeout, this, [this] {
        // The value is polled and not pushed, so it is kept within the bar's 0 to 100, and left
        // alone when there is no link.
        if (comm_)
            advprogress_->setValue(std::clamp(transferProgressValue(), 0, 100));
    });
    ball_timer_ = make("ball_timer", 500, false);
    connect(ball_timer_, &QTimer::timeout, this, [this] {
        ballPhase_ = !ballPhase_;
        // Steps through 0, 1, 2, 3, 4 and back to 0, one step every half second while the timer
        // runs.
        wii_->setValue(wii_->value() >= wii_->maximum() ? 0 : wii_->value() + 1);
    });
    popupTimer_ = make("popuptimer", 2000, true);
    connect(popupTimer_, &QTimer::timeout, popup_, &QWidget::hide);
}

QAction* Tokno::action(const QString& name) const
{
    // Returns null for an unknown name. Callers in this file use the result without a check, so
    // the names there must match those given in buildMenus and buildToolBar.
    return findChild<QAction*>(name);
}

QWidget* Tokno::page(const QString& name) const
{
    // Looks only at the stack's direct children, which are its pages, so a widget deeper inside a
    // page that has the same name is not taken for one.
    return stack_ ? stack_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

// Puts content into the named page. An unknown page or null content is ignored, and as the layout
// is made only once, a second call for the same page adds its content below the first.
void Tokno::installPage(const QString& name, QWidget* content)
{
    QWidget* p = page(name);
    if (!p || !content)
        return;
    if (!p->layout())
        new QVBoxLayout(p);
    p->layout()->setContentsMargins(0, 0, 0, 0);
    p->layout()->addWidget(content);
}

void Tokno::showPage(const QString& name)
{
    for (int i = 0; i < 13; ++i)
        if (name == kPages[i]) {
            // Changes the selector's row, whose signal then switches the stack, so list and page
            // cannot drift apart. A name not in kPages changes nothing.
            zakladki_->setCurrentRow(i);
            return;
        }
}

QString Tokno::currentPageName() const
{
    return stack_->currentWidget() ? stack_->currentWidget()->objectName() : QString();
}

void Tokno::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Overlays that are open are centred again for the new size. Hidden ones can be skipped,
    // because they are centred each time they are shown.
    for (QLabel* l : {popup_, about_})
        if (l && l->isVisible()) {
            l->adjustSize();
            l->move((width() - l->width()) / 2, (height() - l->height()) / 2);
        }
}

bool Tokno::eventFilter(QObject* o, QEvent* e)
{
    // A click on the about box closes it. Returning true ends the event here, so nothing else
    // reacts to the same click.
    if (o == about_ && e->type() == QEvent::MouseButtonPress) {
        about_->hide();
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

// ---- languages ---------------------------------------------------------------

void Tokno::setLanguageId(int lang)
{
    // Numbers outside 1 to kLanguageCount are ignored and the current language stays.
    if (lang < 1 || lang > kLanguageCount)
        return;
    setLanguage(lang);
    useQtLanguage(lang);
    // Remembered here, but written to disk only when the window closes.
    settings_.language = lang;
    retranslateUi();
}

// Brings every text in line with the current language: first the texts found by control name, then
// those put together by code, which the first step does not know. It also runs once from the
// constructor, to fill in the texts that were created empty.
void Tokno::retranslateUi()
{
    const int lang = language();
    for (int i = 0; i < static_cast<int>(languageActions_.size()); ++i)
        languageActions_[i]->setChecked(i + 1 == lang);
    retranslateTree(this);
    QEvent change(QEvent::LanguageChange);
    // The grids are told directly, by an event sent to each one, and have handled it when the loop
    // ends.
    for (FormGrid* g : findChildren<FormGrid*>())
        QCoreApplication::sendEvent(g, &change);
    updateCaption();
    refreshTranslatedTexts();
    for (auto& hook : languageHooks)
        hook();
    recheckFields(this);
    // Texts built from messages rather than control names.
    if (online_wyjscia_)
        for (int r = 0; r < online_wyjscia_->rowCount(); ++r) {
            setCellText(online_wyjscia_, r, 3, T("IDS_711"));
            setCellText(online_wyjscia_, r, 4, T("IDS_712"));
        }
    // The button columns as wide as their heading and texts in this language.
    if (online_wyjscia_)
        for (int c = 3; c <= 4; ++c) {
            online_wyjscia_->resizeColumnToContents(c);
            // Leaves 8 pixels beyond the content and never goes below 75: a content width of 60
            // gives 75, one of 90 gives 98.
            online_wyjscia_->setColumnWidth(c, std::max(75, online_wyjscia_->columnWidth(c) + 8));
        }
    if (message_ && smsCenterFileMissing_ && message_->text().isEmpty())
        message_->clear();
}

// ---- board type --------------------------------------------------------------

void Tokno::setBoardType(int board)
{
    // Any value other than 1 becomes 0. Only the configuration changes here; the pages follow when
    // changeBoardTimerTick next compares it with the layout shown.
    cfg_.boardType = static_cast<uint8_t>(board == 1 ? 1 : 0);
}

void Tokno::changeBoardTimerTick()
{
    // Polled every half second, so a board type changed anywhere, by a menu, a file or the module,
    // ends up in the layout without the changer having to call the window.
    if (cfg_.boardType != shownBoardType_) {
        const uint8_t board = cfg_.boardType;
        // A module of the other family connected to an untouched window: the pages change
        // their layout, not the user's configuration, so nothing counts as unsaved.
        bool untouched = false;
        if (shownBoardType_ >= 0 && !savedFingerprint_.isEmpty() && !linkBusy_) {
            // The comparison is made under the board type the pages still show, so that the
            // changed type alone does not pass for an edit by the user. The new type is put back
            // straight afterwards.
            cfg_.boardType = static_cast<uint8_t>(shownBoardType_);
            untouched = configurationFingerprint() == savedFingerprint_;
            cfg_.boardType = board;
        }
        switchBoardLayout(board);
        shownBoardType_ = board;
        // Takes the state after the switch as the saved one. When the user had changed something,
        // this is left out and the changes still count as unsaved.
        if (untouched)
            markSaved();
    }
}

void Tokno::switchBoardLayout(int b)
{
    const bool plexa = b == 1;
    if (typ_)
        typ_->setText(plexa ? "PlexaLTE" : "ArvelLTE");
    for (NotifyEditor* n : findChildren<NotifyEditor*>())
        n->setBoard(b);
    for (int k = 0; k < 8; ++k) {
        auto* h = telclip_->horizontalHeaderItem(k);
        if (!h) {
            h = new QTableWidgetItem;
            telclip_->setHorizontalHeaderItem(k, h);
        }
        h->setText(plexa ? QString(QChar('a' + k)) : QString::number(k + 1));
    }
    if (plexa) {
        // Rows without a valid group get "a"; a group that came with the file stays.
        for (int r = 0; r < emails_->rowCount(); ++r) {
            const QString g = cellText(emails_, r, 2);
            if (g.size() != 1 || g[0] < 'a' || g[0] > 'h') {
                setCellText(emails_, r, 2, "a");
                emails_->item(r, 2)->setData(Qt::UserRole, 0);
            }
        }
    }
    action(plexa ? "PlexaGSM1" : "ArvelGSM1")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    action(plexa ? "ArvelGSM1" : "PlexaGSM1")->setShortcut(QKeySequence());
    phoneTabs_->setTabVisible(phoneTabs_->indexOf(arvelpage_), !plexa);
    phoneTabs_->setTabVisible(phoneTabs_->indexOf(plexapage_), plexa);
    phoneTabs_->setCurrentWidget(plexa ? plexapage_ : arvelpage_);
    zakladki_->item(kTemperatureLogItem)->setHidden(!plexa);
    if (!plexa && zakladki_->currentRow() == kTemperatureLogItem)
        zakladki_->setCurrentRow(kOnlineItem);
    for (auto& hook : boardSwitchHooks)
        hook(b);
}

void Tokno::ArvelGSM1Click()
{
    newConfigurationFor(BoardArvel);
}

void Tokno::PlexaGSM1Click()
{
    newConfigurationFor(BoardPlexa);
}

void Tokno::newConfigurationFor(int board)
{
    // The connected module decides the board type: say so instead of doing nothing.
    if (linkRunning() && cfg_.boardType != board) {
        const QString connected = cfg_.boardType == BoardPlexa ? "PlexaLTE/PS" : "ArvelLTE/PS";
        const QString wanted = board == BoardPlexa ? "PlexaLTE/PS" : "ArvelLTE/PS";
        beep(BeepKind::Error);
        statusFailure([connected, wanted] { return T("IDS_NEW_OTHER_BOARD").arg(wanted, connected); });
        ShowPopUp(statusPanelText());
        return;
    }
    if (!confirmDiscardChanges())
        return;
    clearFailure();
    setBoardType(board);
    NewConfiguration();
    // A new configuration belongs to no file: the next save asks for a name.
    currentFileName.clear();
    askFileName = true;
    updateCaption();
}

void Tokno::NewConfiguration()
{
    cfg_.NewConfiguration(settings_.newConfigurationSettings());
    // The file's identity is the connected module's, else none: the previous file's ID
    // would label the next customer's file (and its pairing code).
    if (moduleConnected()) {
        cfg_.setIdentityText(comm_->buffers().identity.moduleId);
    } else {
        shownVersions_ = {};
        hv_text_->clear();
        sv_text_->clear();
        boardID_->clear();
    }
    for (auto& hook : newConfigurationHooks)
        hook();
    infomemo_->clear();
    StructsToPages();
    UserListToPage();
    markSaved();
}

// ---- messages ----------------------------------------------------------------

void Tokno::statusText(const QString& text)
{
    statusBuilder_ = nullptr;
    message_->setText(text);
    history_->add(text);
}

void Tokno::statusText(std::function<QString()> build)
{
    builtStatus_ = build ? build() : QString();
    statusBuilder_ = std::move(build);
    message_->setText(builtStatus_);
    history_->add(builtStatus_, statusBuilder_);
}

void Tokno::refreshTranslatedTexts()
{
    // The same message in the new language: not a new one for the history.
    if (statusBuilder_ && message_ && message_->text() == builtStatus_) {
        builtStatus_ = statusBuilder_();
        message_->setText(builtStatus_);
    }
    if (failBar_ && !failBar_->isHidden())
        showFailureLines();
    // Headings as wide as their words in the language shown.
    for (QTableView* table : {static_cast<QTableView*>(telefonyplexa_), static_cast<QTableView*>(online_wyjscia_)})
        fitColumnsToHeadings(table);
    // The version labels are formats of the language, with its decimal separator.
    if (shownVersions_.shown)
        ShowModuleVersions(shownVersions_.firmware, shownVersions_.hardware, 0, boardID_->text());
}

void Tokno::statusText(const Message& message)
{
    statusText(std::function<QString()>([message] { return QString::fromStdString(message.text()); }));
}

QString Tokno::statusPanelText() const
{
    return message_->text();
}

QString Tokno::popUpText() const
{
    // isHidden tells whether the pop-up itself was hidden, whereas isVisible would also be false
    // when the main window is not on screen. The text can thus be read from a window that was
    // never shown.
    return popup_->isHidden() ? QString() : popup_->text();
}

void Tokno::ShowPopUp(const QString& text)
{
    popup_->setText(text);
    // The width limit is set before adjustSize, because the wrapped text takes its height from it.
    // A window 1200 wide allows 800, one 360 wide still allows 300.
    popup_->setMaximumWidth(std::max(300, width() * 2 / 3));
    popup_->adjustSize();
    popup_->move((width() - popup_->width()) / 2, (height() - popup_->height()) / 2);
    popup_->show();
    popup_->raise();
    // Starting a running timer begins its two seconds afresh, so a new text gets its full time
    // even right after another.
    popupTimer_->start();
}

void Tokno::beep(BeepKind kind)
{
    if (beepHook)
        beepHook(kind);
    else
        QApplication::beep();
}

// Waits for ms milliseconds while the window keeps working, so clicks and messages from the link
// are handled inside this call and may change state the caller relies on. With 0 the events are
// still processed once.
void Tokno::processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Sleeps to spare the processor, but never past the end: with 4 ms left it sleeps at most
        // 4, not 10.
        if (t.elapsed() < ms)
            QThread::msleep(std::min<qint64>(10, ms - t.elapsed()));
    } while (t.elapsed() < ms);
}

// ---- SMS centres ---------------------------------------------------------------

void Tokno::loadSmsCenters(const QString& path)
{
    smsCenters_.clear();
    // Relative to the working directory; the program's own data folder when it is not there.
    QString file = path;
    if (QFileInfo(path).isRelative() && !QFileInfo::exists(path))
        file = QCoreApplication::applicationDirPath() + "/" + path;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        smsCenterFileMissing_ = true;
        beep(BeepKind::Error);
        prompter_->error(this, T("IDS_4"), T("IDS_229"));
        statusText(Message("IDS_636"));
        fillOperatorList();
        return;
    }
    const QByteArray bytes = f.readAll();
    smsCenters_ = parseSmsCenters(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    fillOperatorList();
}

void Tokno::fillOperatorList()
{
    centrum_combo_->blockSignals(true);
    centrum_combo_->clear();
    for (const auto& c : smsCenters_)
        centrum_combo_->addItem(QString::fromStdString(c.name));
    // Entry 0 is "no preset" whatever the file calls it: named in the window's language.
    if (centrum_combo_->count() > 0)
        centrum_combo_->setItemText(0, T("centrum_combo.0"));
    centrum_combo_->blockSignals(false);
}

// ---- help, home page, about, update --------------------------------------------

void Tokno::helpClick()
{
    // The manual is the program's own window; without it the manual is missing.
    if (openHelp) {
        openHelp();
        return;
    }
    beep(BeepKind::Error);
    statusFailure(Message("IDS_774"));
}

void Tokno::Info2Click()
{
    QDesktopServices::openUrl(QUrl(settings_.homePage));
}

void Tokno::Oprogramie1Click()
{
    about_->setText(QString("<b>ArvelLTE Manager</b><br>%1<br><br>ArvelLTE/PS · PlexaLTE/PS").arg(windowTitle()));
    about_->adjustSize();
    about_->move((width() - about_->width()) / 2, (height() - about_->height()) / 2);
    about_->show();
    about_->raise();
}

void Tokno::Sprawdaktualizacj1Click()
{
    // The update service of the maker is not reachable from here; say so instead of
    // pretending that no newer version exists.
    beep(BeepKind::Error);
    prompter_->error(this, T("IDS_4"), T("IDS_778") + T("update_unavailable"));
}

// ---- flasher -------------------------------------------------------------------

void Tokno::flasherClick()
{
    // The hand-over ends the program: said first, also when nothing is unsaved.
    if (!prompter_->question(this, T("IDS_207"), T("flasher.handover")))
        return;
    // The second question, about unsaved changes, comes while everything is still intact, so
    // cancelling here leaves the link and the module alone.
    if (!confirmDiscardChanges())
        return;
    if (linkRunning()) {
        // What the module holds is kept before the update may wipe it; the wait ends
        // when the backup has been answered or the connection is gone.
        if (moduleConnected() && settings_.backupsEnabled) {
            // The answer is noticed by this counter changing, so its value has to be taken before
            // the command is queued.
            const int answered = backupsAnswered_;
            comm_->clearQueue();
            comm_->queueCommand(CMD_BACKUP, kBackupBeforeUpdate);
            // At most 1200 rounds of 50 ms, about a minute, with the window kept responsive so
            // that the answer can arrive at all.
            for (int i = 0; i < 1200 && backupsAnswered_ == answered && moduleConnected(); ++i)
                processEventsFor(50);
            // The module answered but the backup was not kept, so the hand-over stops here, before
            // the update command is sent.
            if (backupsAnswered_ != answered && !lastBackupKept_)
                return;
        }
        // Empties the queue so that the update command does not wait behind commands that no
        // longer matter.
        comm_->clearQueue();
        comm_->queueCommand(CMD_START_UPDATE, 0);
        ShowPopUp(T("IDS_608"));
    }
    // Gives the link time to send the update command before it is stopped below. Without a link
    // the wait is 0 and only pending events are handled.
    processEventsFor(linkRunning() ? options_.handOverWaitMs : 0);
    if (linkRunning())
        stopLinkThread();
    if (startFlasher)
        startFlasher();
    // The user has already agreed to the end of the program and dealt with unsaved changes, so
    // closeEvent must not ask again.
    closeConfirmed_ = true;
    close();
}

bool Tokno::launchFlasher()
{
    // The flasher lies beside the manager (Arvel2update.exe on Windows), or in the build
    // tree's flasher folder.
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& p : {dir + "/Arvel2update", dir + "/Arvel2update.exe", dir + "/../flasher/Arvel2update",
                             dir + "/../flasher/Arvel2update.exe"})
        if (QFileInfo(p).isExecutable())
            return QProcess::startDetached(p, {}, QDir::currentPath());
    return false;
}

// ---- closing -------------------------------------------------------------------

void Tokno::closeEvent(QCloseEvent* e)
{
    // A further close event after the decision is simply accepted, so the settings are saved and
    // the link is closed only once.
    if (closing_) {
        e->accept();
        return;
    }
    if (!closeConfirmed_ && options_.askOnClose) {
        // With unsaved changes the save / discard / cancel question is the closing question.
        const bool unsaved = hasUnsavedChanges();
        // Exactly one question is asked: the one about unsaved changes if there are any, the plain
        // closing question otherwise. A refusal of either keeps the window open with nothing saved
        // or stopped.
        if (unsaved ? !confirmDiscardChanges() : !prompter_->question(this, T("IDS_207"), T("IDS_206"))) {
            e->ignore();
            return;
        }
    }
    closing_ = true;
    // Size, language and board type are collected at this moment, as they stand at closing, and
    // written together.
    settings_.windowGeometry = saveGeometry();
    settings_.language = language();
    settings_.boardType = cfg_.boardType;
    const bool saved = settings_.save();
    closeLinkForExit();
    // Reported only after the link has been shut down, so an open message box does not hold that
    // up. A failed save does not stop the window from closing.
    if (!saved) {
        beep(BeepKind::Error);
        prompter_->errorOkCancel(this, T("IDS_611"), T("IDS_610") + settings_.userFile());
    }
    e->accept();
}

} // namespace arvel
