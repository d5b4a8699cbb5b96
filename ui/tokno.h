// The manager's main window: menus, tool bar, page selector, status bar and
// timers; it owns the configuration's pages and the manager-wide state (board
// type, language, current file, the module connection).
#pragma once

#include "appsettings.h"
#include "rules/pagerules.h"
#include "prompter.h"

#include "model/board.h"
#include "model/configuration.h"
#include "translation/message.h"
#include "model/heldrecords.h"
#include "link/commobserver.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTemporaryDir;
class QTimer;
class QToolBar;
class QToolButton;

namespace arvel {

namespace fleet {
class JobObserver;
class JobRunner;
}

class FormGrid;
class InputsPage;
class NotifyEditor;
class OutputsPage;
class PhonesPage;
class RowButtons;
class SimPage;
class StatusHistory;
class Komunikacja;
class Clock;
class UiCommObserver;
class CommObserver;
struct StatusView;
struct StatusRecord;
struct ModuleIdentity;
namespace sim {
class ModuleSimulator;
}

enum class BeepKind { Information, Error };

// Page conversions that later pages add to the two whole-configuration passes.
struct PageConverter {
    std::function<void()> pagesToStructs;
    std::function<void()> structsToPages;
};

struct ToknoOptions {
    Configuration* configuration = nullptr;   // the configuration the window edits (required; it outlives the window)
    std::optional<AppSettings> settings;      // loaded from the default files when empty
    QString smsCenterFile = "data/smscenter.txt";
    bool demo = false;                        // start the module emulator and connect to it
    bool startDiscovery = true;               // the 1-second port discovery timer
    bool askOnClose = true;
    QString portOverride;                     // serial device given on the command line (not saved)
    std::shared_ptr<Prompter> prompter;       // message boxes and file dialogs; the real ones when empty
    Clock* linkClock = nullptr;               // clock of the communication thread; the real one when null
    int handOverWaitMs = 4000;                // firmware update: the module's time to enter its bootloader
    int demoKeyFobEveryMs = 20000;            // demo: the emulated module hears a key fob this often
};

class Tokno : public QMainWindow {
    Q_OBJECT
public:
    explicit Tokno(ToknoOptions options = {}, QWidget* parent = nullptr);
    ~Tokno() override;

    // ---- manager-wide state ----
    Configuration& config() { return cfg_; }
    AppSettings& settings() { return settings_; }
    int boardType() const { return cfg_.boardType; }
    // What the configuration's board has.
    const Board& board() const { return boardOf(cfg_.boardType); }
    int shownBoardType() const { return shownBoardType_; }
    QString currentFileName;
    bool askFileName = true;
    const std::vector<SmsCenter>& smsCenters() const { return smsCenters_; }

    // Replaceable for tests.
    void setPrompter(std::shared_ptr<Prompter> p) { prompter_ = std::move(p); }
    Prompter& prompter() { return *prompter_; }
    std::function<void(BeepKind)> beepHook;

    // ---- languages ----
    void setLanguageId(int lang);
    void retranslateUi();

    // ---- board type ----
    void setBoardType(int board);
    // The board-type switch of the 500 ms timer (public so tests need not wait).
    void changeBoardTimerTick();
    void switchBoardLayout(int board);

    // ---- configuration passes ----
    void NewConfiguration();
    void PagesToStructs();
    void StructsToPages();
    void addPageConverter(PageConverter c) { converters_.push_back(std::move(c)); }

    // ---- seams for the pages and windows of later work ----
    std::vector<std::function<void(int board)>> boardSwitchHooks;   // run by the board-type switch
    std::function<void(int analog)> openAnalogWindow;               // "Parametry wejścia analogowego"
    std::function<void()> openHelp;                                 // "Pomoc" and the help button
    std::vector<std::function<void(StatusRecord&)>> statusHooks;    // key-fob window, failure list, …
    std::vector<std::function<void()>> languageHooks;               // texts built from pieces, after a switch
    std::vector<std::function<void()>> newConfigurationHooks;       // File -> New, before the pages show it
    std::vector<std::function<void(bool connected)>> connectionHooks; // module identified (true) or gone (false)
    std::vector<std::function<void()>> demoHooks;                   // the demo's module emulator runs
    std::vector<std::function<void(bool written)>> configurationHooks; // configuration read from (false) or written to (true) the module
    std::vector<std::function<void()>> shutdownHooks;               // before the connection ends at destruction
    // One rule for everything that needs a module: a widget or action whose property
    // "needsModule" is true is enabled only while a module is identified.
    void applyModuleState(bool connected);

    // Pages and tool windows are classes of their own (ui/pages, ui/windows); they join the
    // window here. installPage puts `content` into the page-stack placeholder `name`
    // ("timerypage", "lppage", …); the page's conversions go through addPageConverter.
    void installPage(const QString& name, QWidget* content);
    // Named views for the screenshot program and tests: `show` prepares the view (opening a
    // tool window, switching a tab, …) and returns the widget to picture as NAME.png.
    struct NamedView {
        QString name;
        std::function<QWidget*()> show;
        std::function<void()> hide = {};   // after the picture: undoes what `show` left in the window (may be empty)
    };
    std::vector<NamedView> namedViews;
    std::function<void(int count)> onEventsRead;                    // ShowEvents
    std::function<void(int count)> onLogsRead;                      // ShowLogs
    std::function<void(bool visible, int percent)> onProgressWindow; // progress window of event/log reads
    std::function<void(const std::string&)> onVirtualSmsReply;      // virtual SMS window
    std::function<void(int row)> onPhoneRowSelected;                // key fob window
    // Before a module write: what will change, asked (the compare tools install it).
    std::function<WriteConfirm(const Configuration& config, const DatabaseImage& moduleImage)> confirmWriteHook;
    // Keeps what the module holds (null: it could not be read) before a write or a
    // firmware update; false stops that write or update.
    std::function<bool(const DatabaseImage* moduleImage, int purpose)> backupHook;
    // What the module holds, read aside for a comparison (null: the read failed).
    std::function<void(const DatabaseImage* moduleImage)> onConfigurationReadAside;
    // Compares the window with a settings file ("Porównaj z plikiem…" without the dialog).
    std::function<void(const QString& path)> compareWithFile;
    // The name the sites registry keeps for a module's site; empty when it knows none.
    std::function<std::string(const std::string& moduleId)> siteNameOf;
    // What runs the jobs of the "Zadania" window, reporting to `observer` (unset: this program
    // runs none; the window still makes jobs and shows their reports).
    std::function<std::unique_ptr<fleet::JobRunner>(fleet::JobObserver& observer)> makeJobRunner;
    // A settings file was opened or saved under `path`.
    std::vector<std::function<void(const QString& path)>> fileHooks;
    // Reasons why the pages cannot be stored as they are (an incomplete timer row, …); a
    // file save or module write is refused while any check gives one.
    std::vector<std::function<QStringList()>> storeChecks;
    // Runs the checks; false (after saying why) when something cannot be stored.
    bool pagesStorable();
    // Before a save to file or a module write: lists the refused values the configuration
    // holds and asks whether to go on (`goOnKey` is the question's last line). True when
    // nothing is refused or the user goes on.
    bool confirmInvalidFields(const char* goOnKey);
    // A failure that stays in view until the user closes it or starts the next action; one
    // given as a message or built by a function is shown again in a language chosen later.
    void showFailure(const QString& text);
    void showFailure(std::function<QString()> build);
    void showFailure(const Message& message);
    void clearFailure();
    QString failureText() const;
    // A failure said in the status bar and kept in view in the failure bar.
    void statusFailure(const QString& text);
    void statusFailure(std::function<QString()> build);
    void statusFailure(const Message& message);
    // Messages of the link and the remote connection that say something failed.
    static bool isFailureMessage(const std::string& id);
    // Starts the flasher program (replaceable for tests); false when it cannot be found.
    std::function<bool()> startFlasher;

    // ---- the first four pages (ui/pages): SIM card, telephones, inputs, outputs ----
    SimPage* simPage() const { return sim_; }
    PhonesPage* phonesPage() const { return phones_; }
    InputsPage* inputsPage() const { return inputs_; }
    OutputsPage* outputsPage() const { return outputs_; }
    // What tests and tool windows reach them by (tokno_pages.cpp).
    void ShowInput(int n);
    void ShowOutput(int n);
    int currentInput() const;
    int currentOutput() const;
    int currentAnalog() const;
    // The name in the name cell of the shown input into its label, list line and online row.
    void showInputName();
    void copyInput();
    void pasteInput();

    // ---- the Plexa list's file and module actions (tokno_files.cpp) ----
    // Rows 0..count-1 of the list into its records, as its users in use (the ones deleted
    // from the end of what was in use are cleared), and the three service numbers.
    void UserListFromPage(int count);
    void UserListToPage();
    int plexaRowCount() const;
    bool exportPlexaCsv(const QString& path);
    bool importPlexaCsv(const QString& path);
    bool findInPlexaList(const QString& text);

    // ---- settings files ----
    bool zapisplik(QString& fileName, bool ask);
    void odczytplik(QString& fileName);
    // Opens `path` as File → Open does once the dialog has answered (the caller asks about
    // unsaved changes). `asOwnFile` false: a later Save asks for a name (a backup, say).
    bool openSettingsFile(const QString& path, bool asOwnFile = true);
    bool ShowModuleVersions(int firmware, int hardware, int structVersion, const QString& identity);

    // ---- unsaved changes (tokno_unsaved.cpp) ----
    // The configuration on the pages differs from what the window's file holds (without a
    // file: from what was last made new, read from or written to the module).
    bool hasUnsavedChanges();
    // What the pages hold now counts as saved (after a new configuration, load, read, save).
    void markSaved();
    // Before an action that drops the configuration: asks save / discard / cancel while
    // there are unsaved changes. False: the user cancelled (or the save failed), stop.
    bool confirmDiscardChanges();
    // Title mark from the pages as they are now (skipped while a cell is edited or the link is busy).
    void refreshModifiedMark();
    // An edit the user has just made, in a cell still open: the title is marked at once;
    // the comparison with what is saved follows once the cell is left.
    void markChanged();

    // ---- messages ----
    void ShowPopUp(const QString& text);
    void statusText(const QString& text);
    // A status text built from translated pieces: built again after a language switch
    // while it is still shown.
    void statusText(std::function<QString()> build);
    // A message of the table (key and arguments): shown again in the new language after a switch.
    void statusText(const Message& message);
    QString statusPanelText() const;
    // The status bar's messages of this run.
    StatusHistory* statusHistory() const { return history_; }
    QString popUpText() const;
    void beep(BeepKind kind);

    // ---- module connection ----
    bool linkRunning() const;
    bool moduleConnected() const;
    bool portFound() const;
    Komunikacja* comm() const { return comm_.get(); }
    void opencomm();
    void module_readClick();
    void module_writeClick();
    void findModulePortTick();
    sim::ModuleSimulator* demoModule() const { return demo_.get(); }
    void showStatus(const StatusView& view, const std::string& netMonitor);
    void showIdentified(const ModuleIdentity& id);
    void showNotConnected();
    void setActivity(int colourIndex, bool visible);
    // The USB button's tick and picture from the connection as it is.
    enum class LinkShown { Actual, Identified, Ended };
    void showConnectionState(LinkShown shown = LinkShown::Actual);
    // Empties the live values of the online page (the module is gone).
    void clearLiveValues();

    // ---- online page ----
    bool saveNetMonitor(const QString& path);

    // ---- pages and controls (tests and later pages reach them by these) ----
    QWidget* page(const QString& name) const;
    void showPage(const QString& name);
    QString currentPageName() const;
    QListWidget* pageSelector() const { return zakladki_; }

    FormGrid* inputGrid() const;
    FormGrid* outputGrid() const;
    NotifyEditor* inputViolation() const;
    NotifyEditor* inputRestore() const;
    NotifyEditor* outputOn() const;
    NotifyEditor* outputOff() const;
    QListWidget* inputList() const;
    QListWidget* outputList() const;
    QLabel* inputLabel() const;
    QLabel* outputLabel() const;
    QComboBox* inputHardType() const;
    QWidget* analogPanel() const;
    QTableWidget* clipGrid() const;
    QListWidget* controlSourceList() const;
    QCheckBox* clipByTimerBox() const;
    QTableWidget* arvelPhones() const;
    QTableWidget* plexaPhones() const;
    QTableWidget* plexaEmails() const;
    RowButtons* plexaRowButtons() const;
    QLineEdit* serviceNumber(int i) const;
    QPlainTextEdit* notesMemo() const;
    QLineEdit* pinEdit() const;
    QLineEdit* smsCenterEdit() const;
    QComboBox* operatorList() const;
    QLineEdit* modemNumberEdit() const;
    QTableWidget* onlineInputs() const { return online_wejscia_; }
    QTableWidget* onlineOutputs() const { return online_wyjscia_; }
    QTableWidget* onlineStatus() const { return online_status_; }
    QProgressBar* signalBar() const { return netlevel_; }
    QPlainTextEdit* netMonitorMemo() const { return net_monitor_; }
    QProgressBar* transferBar() const { return advprogress_; }
    QProgressBar* activityBar() const { return wii_; }
    QLabel* boardLabel() const { return typ_; }
    QLabel* hardwareVersionLabel() const { return hv_text_; }
    QLabel* firmwareVersionLabel() const { return sv_text_; }
    QLineEdit* boardIdEdit() const { return boardID_; }
    QAction* action(const QString& name) const;
    QWidget* arvelPhonePage() const;
    QWidget* plexaPhonePage() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class UiCommObserver;
    bool backupBeforeChange(const DatabaseImage* moduleImage, int purpose);
    int backupsAnswered_ = 0;   // backups handed to backupHook in this run, for the flasher's wait
    bool lastBackupKept_ = true;

    void buildFrame();
    QWidget* buildFailureBar(QWidget* parent);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildTimers();
    void buildPages();
    QWidget* buildOnlinePage();
    void loadSmsCenters(const QString& path);
    void updateCaption();
    QByteArray configurationFingerprint();
    void refreshTranslatedTexts();

    // menu and tool bar handlers
    void ArvelGSM1Click();
    void PlexaGSM1Click();
    void newConfigurationFor(int board);
    void Wczytaj1Click();
    void Za1Click();
    void Zapiszjako1Click();
    void flasherClick();
    bool launchFlasher();
    void helpClick();
    void Info2Click();
    void Oprogramie1Click();
    void Sprawdaktualizacj1Click();
    void savelisttodevicebuttonClick();
    void readphonesbuttonClick();
    void clearClick();
    void csveksportClick();
    void csvimportClick();
    void searchbuttonClick();
    void AdvGlassButton6Click();
    // Whether `code` may be queued now: a module is connected, and a command the module
    // takes only on USB is not asked for over the bridge. Otherwise the error beep.
    bool mayQueue(int code);
    // Queues `code` (after clearing the queue when `clear`); false when it was not taken.
    bool queue(int code, int arg = 0, bool clear = true);
    void processEventsFor(int ms);

    // link (tokno_link.cpp)
    void createLink();
    void destroyLink();
    void startDemo();
    void closeLinkForExit();
    void stopLinkThread();
    int transferProgressValue() const;

    Configuration& cfg_;
    AppSettings settings_;
    ToknoOptions options_;
    std::shared_ptr<Prompter> prompter_;
    int shownBoardType_ = -1;
    std::vector<SmsCenter> smsCenters_;
    bool smsCenterFileMissing_ = false;
    std::vector<PageConverter> converters_;

    bool closing_ = false;
    bool closeConfirmed_ = false;

    // the records as last shown, and what the pages gave back right after showing them
    void holdShownRecords();
    void dropHeldRecords();
    RecordSnapshot heldStored_, heldShown_;

    // unsaved changes
    QByteArray savedFingerprint_;     // what the window's file holds (without a file: what was last new, read or written)
    QByteArray writingFingerprint_;   // what a module write sends, the module's once it is confirmed
    QByteArray moduleFingerprint_;    // what the connected module holds, as last read or written
    bool linkBusy_ = false;
    QTimer* modifiedCheck_ = nullptr;
    QObject* editWatcher_ = nullptr;

    // texts rebuilt after a language switch
    std::function<QString()> statusBuilder_;
    QString builtStatus_;
    struct ShownVersions {
        int firmware = 0, hardware = 0;
        bool shown = false;
    } shownVersions_;
    bool statusSeen_ = false;
    bool portMissingShown_ = false;

    // frame
    QToolBar* pasek_ = nullptr;
    QListWidget* zakladki_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* message_ = nullptr;
    StatusHistory* history_ = nullptr;
    QLabel* popup_ = nullptr;
    QWidget* failBar_ = nullptr;
    QLabel* failText_ = nullptr;
    // The failure bar's lines: when each came and how its text is made.
    struct FailureLine {
        QString time;
        std::function<QString()> build;
    };
    std::vector<FailureLine> failureLines_;
    void showFailureLines();
    QLabel* about_ = nullptr;
    QProgressBar* advprogress_ = nullptr;
    QProgressBar* wii_ = nullptr;
    QTimer* commcheck_ = nullptr;
    QTimer* changeboardtimer_ = nullptr;
    QTimer* messagecleartimer_ = nullptr;
    QTimer* progress_timer_ = nullptr;
    QTimer* ball_timer_ = nullptr;
    QTimer* popupTimer_ = nullptr;
    std::vector<QAction*> languageActions_;

    // the first four pages
    SimPage* sim_ = nullptr;
    PhonesPage* phones_ = nullptr;
    InputsPage* inputs_ = nullptr;
    OutputsPage* outputs_ = nullptr;

    // online page
    QTableWidget* online_wejscia_ = nullptr;
    QTableWidget* online_wyjscia_ = nullptr;
    QTableWidget* online_status_ = nullptr;
    QProgressBar* netlevel_ = nullptr;
    QPlainTextEdit* net_monitor_ = nullptr;
    QCheckBox* eng_mode_ = nullptr;
    QLineEdit* smsonline_ = nullptr;
    QLabel* typ_ = nullptr;
    QLabel* hv_text_ = nullptr;
    QLabel* sv_text_ = nullptr;
    QLineEdit* boardID_ = nullptr;
    uint8_t lastOutputs_ = 0;
    bool redrawAll_ = true;
    bool engModeUpdating_ = false;

    // link
    std::unique_ptr<CommObserver> observer_;
    std::unique_ptr<Komunikacja> comm_;
    std::unique_ptr<sim::ModuleSimulator> demo_;
    std::unique_ptr<QTemporaryDir> demoFolder_;   // holds the demo module's link
    int activityColour_ = 0;
    bool ballPhase_ = false;
};

} // namespace arvel
