// The module connection in the window: port discovery, connect and close, the
// module read and write buttons, and the communication thread's reports, each of
// which runs on the user-interface thread while the thread waits.
#include "tokno.h"

#include "formgrid.h"
#include "fieldmarks.h"
#include "translate.h"

#include "emulator/modulesim/modulesim.h"
#include "link/commands.h"
#include "link/commobserver.h"
#include "link/komunikacja.h"
#include "model/image.h"
#include "translation/systemerror.h"
#include "model/recordtext.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace arvel {

namespace {
// The order has to match activityIndex: 0 is the resting colour, 1 sending, 2 receiving, 3
// testing. setActivity uses the number directly as an index here.
const char* const kActivityColours[4] = {"rgb(0,208,238)", "rgb(238,0,0)", "rgb(0,238,0)", "rgb(238,207,0)"};

int activityIndex(Activity a)
{
    switch (a) {
    case Activity::Sending: return 1;
    case Activity::Receiving: return 2;
    case Activity::Testing: return 3;
    // States without a colour of their own get the resting one, so the result stays within the
    // four entries above.
    default: return 0;
    }
}
} // namespace

// Runs every report of the communication thread on the window's thread and
// returns only when it has been handled.
class UiCommObserver : public CommObserver {
public:
    // The window is only borrowed: Tokno owns this observer and must outlive it.
    explicit UiCommObserver(Tokno* w) : w_(w) {}

    // A blocking queued call to one's own thread would deadlock, so on the window's thread the
    // function runs directly. From the communication thread the caller waits, which is why the
    // reports below may capture their arguments and results by reference. The wait ends only if
    // the window's thread keeps handling events, so that thread must not simply block while it
    // waits for the link.
    template <class F>
    void onUi(F&& f)
    {
        if (QThread::currentThread() == w_->thread())
            f();
        else
            QMetaObject::invokeMethod(w_, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    void showMessage(const std::string& id, const std::string& text) override
    {
        // The start and receipt of every status poll of a remote connection: the remote access
        // shows the receipt beside its antennas, not over the pages nor over the last message.
        if (id == "IDS_583" || id == "IDS_584")
            return;
        onUi([&] {
            const QString t = QString::fromStdString(text);
            if (t.size() > 5)
                w_->ShowPopUp(t);
            // A message of the table follows a language switch while it is shown.
            const Message said = saidMessage(id, text);
            w_->statusText(said);
            if (Tokno::isFailureMessage(id))
                w_->showFailure(said);
            // The module confirmed a write: it holds what it got; the window's file (when it
            // has one) still lacks it until it is saved.
            if (id == "IDS_573" && !w_->writingFingerprint_.isEmpty()) {
                w_->moduleFingerprint_ = w_->writingFingerprint_;
                if (w_->currentFileName.isEmpty())
                    w_->savedFingerprint_ = w_->writingFingerprint_;
                w_->refreshModifiedMark();
            }
            if (id == "IDS_573")
                for (auto& hook : w_->configurationHooks)
                    hook(true);
            // A failed write leaves the edits unsaved, and nothing of it may count later.
            if (id == "IDS_578")
                w_->writingFingerprint_.clear();
            w_->messagecleartimer_->start();
            QApplication::restoreOverrideCursor();
        });
    }
    void statusText(const std::string& text) override
    {
        onUi([&] { w_->statusText(QString::fromStdString(text)); });
    }
    void beep(Beep kind) override
    {
        onUi([&] { w_->beep(kind == Beep::Error ? BeepKind::Error : BeepKind::Information); });
    }
    void errorBox(const std::string& captionId, const std::string& text) override
    {
        onUi([&] { w_->prompter().error(w_, T(QString::fromStdString(captionId)), QString::fromStdString(text)); });
    }
    void progressOn(ProgressColour colour) override
    {
        onUi([&] {
            w_->advprogress_->setStyleSheet(QString("QProgressBar::chunk{background:%1;}")
                                                .arg(colour == ProgressColour::Sending ? "rgb(238,0,0)"
                                                                                       : "rgb(0,200,0)"));
            w_->advprogress_->setValue(0);
            w_->advprogress_->show();
            w_->progress_timer_->start();
        });
    }
    void progressOff() override
    {
        onUi([&] {
            w_->progress_timer_->stop();
            w_->advprogress_->hide();
        });
    }
    void progressWindow(bool visible, int percent) override
    {
        onUi([&] {
            if (w_->onProgressWindow) {
                w_->onProgressWindow(visible, percent);
                return;
            }
            w_->advprogress_->setStyleSheet("QProgressBar::chunk{background:rgb(0,200,0);}");
            w_->advprogress_->setVisible(visible);
            w_->advprogress_->setValue(std::clamp(percent, 0, 100));
        });
    }
    void activity(Activity state, bool visible) override
    {
        onUi([&] { w_->setActivity(activityIndex(state), visible); });
    }
    void busy(bool on) override
    {
        onUi([&] {
            w_->linkBusy_ = on;
            if (on) {
                QApplication::setOverrideCursor(Qt::BusyCursor);
            } else {
                while (QApplication::overrideCursor())
                    QApplication::restoreOverrideCursor();
                // The mark was not checked while the link was busy: check it now.
                w_->refreshModifiedMark();
            }
        });
    }
    void identified(const ModuleIdentity& id) override
    {
        onUi([&] { w_->showIdentified(id); });
    }
    void connectionLost() override
    {
        onUi([&] { w_->showNotConnected(); });
    }
    void statusUpdated(StatusRecord& record, const StatusView& view, const std::string& netMonitor) override
    {
        onUi([&] {
            w_->showStatus(view, netMonitor);
            for (auto& hook : w_->statusHooks)
                hook(record);
        });
    }
    void netMonitorLine(const std::string& line) override
    {
        onUi([&] { w_->net_monitor_->appendPlainText(QString::fromLocal8Bit(line.c_str())); });
    }
    void configurationRead() override
    {
        onUi([&] {
            // The pages show the image as read; a module whose stored image fails its
            // checksum is said, after this call, so nobody passes it on unknowingly.
            const bool damaged = !ImageCrcValid(w_->cfg_.image);
            w_->StructsToPages();
            // The module's configuration belongs to no file: the next save asks for a name.
            w_->currentFileName.clear();
            w_->askFileName = true;
            w_->markSaved();
            w_->moduleFingerprint_ = w_->savedFingerprint_;
            if (damaged)
                QTimer::singleShot(0, w_, [w = w_] { w->prompter().error(w, T("IDS_4"), T("IDS_READ_IMAGE_CRC")); });
            for (auto& hook : w_->configurationHooks)
                hook(false);
        });
    }
    bool askWriteUnchanged() override
    {
        bool yes = false;
        onUi([&] { yes = w_->prompter().question(w_, T("IDS_207"), T("IDS_559") + "\n" + T("IDS_135")); });
        return yes;
    }
    WriteConfirm confirmWrite(const Configuration& config, const DatabaseImage& moduleImage) override
    {
        WriteConfirm answer = WriteConfirm::NothingToShow;
        onUi([&] {
            if (w_->confirmWriteHook)
                answer = w_->confirmWriteHook(config, moduleImage);
        });
        return answer;
    }
    bool backupModuleImage(const DatabaseImage* moduleImage, int purpose) override
    {
        bool goOn = true;
        onUi([&] { goOn = w_->backupBeforeChange(moduleImage, purpose); });
        return goOn;
    }
    void configurationReadAside(const DatabaseImage* moduleImage) override
    {
        onUi([&] {
            if (w_->onConfigurationReadAside)
                w_->onConfigurationReadAside(moduleImage);
        });
    }
    uint16_t buildImage(Configuration& config) override
    {
        uint16_t n = 0;
        onUi([&] {
            n = config.StructsToDatabase();
            w_->writingFingerprint_ = n ? w_->configurationFingerprint() : QByteArray();
        });
        return n;
    }
    void eventsRead(int count) override
    {
        onUi([&] {
            if (w_->onEventsRead)
                w_->onEventsRead(count);
        });
    }
    void logsRead(int count) override
    {
        onUi([&] {
            if (w_->onLogsRead)
                w_->onLogsRead(count);
        });
    }
    void userListRead() override
    {
        onUi([&] { w_->UserListToPage(); });
    }
    void virtualSmsReply(const std::string& text) override
    {
        onUi([&] {
            if (w_->onVirtualSmsReply)
                w_->onVirtualSmsReply(text);
        });
    }
    void discoveryEnabled(bool) override {}
    void connectionEnded(EndCode code) override
    {
        onUi([&] {
            w_->showNotConnected();
            w_->showConnectionState(Tokno::LinkShown::Ended);
            w_->action("open_comm")->setEnabled(w_->comm_ && w_->comm_->portFound());
            // An unsupported or unrecognised module ends only the connection (its message
            // has been shown): closing the program would throw away unsaved edits.
            (void)code;
        });
    }

private:
    Tokno* w_;
};

// The observer is made first because the link keeps reporting to it; destroyLink takes them down
// in the opposite order.
void Tokno::createLink()
{
    observer_ = std::make_unique<UiCommObserver>(this);
    comm_ = std::make_unique<Komunikacja>(*observer_, cfg_, options_.linkClock ? *options_.linkClock : systemClock());
    // While the link waits, window events go on being handled, so the window does not freeze.
    comm_->waitHook = [this](int ms) { processEventsFor(ms); };
    // A port given in the options wins over the one in the settings. With neither, no port is set
    // and the regular search is left to find one.
    const QString port = options_.portOverride.isEmpty() ? settings_.port : options_.portOverride;
    if (!port.isEmpty())
        comm_->setExplicitPort(port.toStdString());
    // With a named port the first check is made at once, so a missing port is reported at start.
    if (!port.isEmpty())
        findModulePortTick();
}

void Tokno::destroyLink()
{
    for (auto& hook : shutdownHooks)
        hook();
    if (comm_ && comm_->linkRunning())
        comm_->stopCommThread(true);
    comm_.reset();
    if (demo_)
        demo_->stop();
    demo_.reset();
    demoFolder_.reset();
    observer_.reset();
}

void Tokno::startDemo()
{
    sim::ModuleSimOptions o;
    o.boardByte = cfg_.boardType == BoardPlexa ? 3 : 2;
    o.password = fieldAnsi(cfg_.comm.commPassword);
    // The module comes back on a new pseudo-terminal after every restart, and another
    // program may take the old one: the window keeps to a link that follows the module,
    // in a folder of this run's own.
    demoFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/ArvelLTEManager-demo-XXXXXX");
    if (demoFolder_->isValid())
        o.linkPath = demoFolder_->filePath("module").toStdString();
    demo_ = std::make_unique<sim::ModuleSimulator>(o);
    const std::string path = demo_->start();
    if (path.empty()) {
        beep(BeepKind::Error);
        statusFailure(Message("demo.failed", {Message::literal(systemErrorText(demo_->errorNumber()))}));
        demo_.reset();
        return;
    }
    comm_->setExplicitPort(path);
    comm_->discoverPort();
    statusText(Message::joined({Message("demo_started"), Message::literal(path)}));
    // A key fob is heard now and then, so the key fob window can be tried without hardware.
    if (options_.demoKeyFobEveryMs > 0) {
        auto* keyFob = new QTimer(this);
        keyFob->setObjectName("demokeyfob");
        connect(keyFob, &QTimer::timeout, this, [this] {
            if (demo_)
                demo_->pressKeyFob(0x123456, 0x01, false);
        });
        keyFob->start(options_.demoKeyFobEveryMs);
    }
    for (auto& hook : demoHooks)
        hook();
}

int Tokno::transferProgressValue() const
{
    return comm_ ? comm_->transferProgress() : 0;
}

bool Tokno::portFound() const
{
    return comm_ && comm_->portFound();
}

bool Tokno::linkRunning() const
{
    return comm_ && comm_->linkRunning();
}

// A running link is not enough: the port may be open while the module has not answered yet.
// Commands are queued only in this stricter state.
bool Tokno::moduleConnected() const
{
    return comm_ && comm_->linkRunning() && comm_->connected();
}

void Tokno::findModulePortTick()
{
    if (!comm_)
        return;
    // The search rests when discovery is off or a remote connection is in use; the button and the
    // message for a missing port are still brought up to date below.
    if (comm_->discoveryOn() && !comm_->remoteMode())
        comm_->discoverPort();
    // While a remote connection is dialled or runs, the USB connection stays off.
    const bool remote = comm_->remoteMode() || property("remoteBusy").toBool();
    action("open_comm")->setEnabled(!remote && (comm_->portFound() || comm_->linkRunning()));
    // A port named on the command line that is not there: say which, once, and
    // clear it when the port appears.
    const QString explicitPort = options_.portOverride.isEmpty() ? settings_.port : options_.portOverride;
    if (!explicitPort.isEmpty() && !comm_->linkRunning() && !remote) {
        const bool missing = !comm_->portFound();
        // portMissingShown_ makes this act on changes only. Port absent on ten checks: the message
        // is set on the first. When the port appears, the status line and the hint are reset once,
        // and a later loss is reported again.
        if (missing && !portMissingShown_) {
            const QString port = explicitPort;
            statusText([port] { return T("IDS_PORT_MISSING").arg(port); });
            action("open_comm")->setToolTip(statusPanelText());
        } else if (!missing && portMissingShown_) {
            statusText(QString());
            action("open_comm")->setToolTip(T("open_comm.hint"));
        }
        portMissingShown_ = missing;
    }
}

void Tokno::opencomm()
{
    // The button shows the connection as it is, whatever the click made of its tick.
    struct Resync {
        Tokno* w;
        ~Resync() { w->showConnectionState(); }
    } resync{this};
    if (!comm_)
        return;
    if (comm_->linkRunning()) {
        statusText(Message("IDS_519"));
        ShowPopUp(T("IDS_519"));
        comm_->close();
        statusText(Message("IDS_520"));
        showNotConnected();
        action("open_comm")->setEnabled(comm_->portFound());
        return;
    }
    const std::string port = comm_->portName();
    if (port.empty())
        return;
    clearFailure();
    const OpenResult r = comm_->start(port);
    if (!r.ok) {
        beep(BeepKind::Error);
        ShowPopUp(T("IDS_0"));
        statusFailure(Message::joined({Message("IDS_0"), Message::literal(r.detail.empty() ? std::string() : " (" + r.detail + ")")}));
        return;
    }
    showConnectionState();
    action("Odczytmenu")->setEnabled(true);
    action("Zapismenu")->setEnabled(true);
    action("remoteconnect")->setEnabled(false);
    statusText(Message("IDS_505"));
    ShowPopUp(T("IDS_505"));
}

void Tokno::stopLinkThread()
{
    if (comm_)
        comm_->stopCommThread(true);
    showNotConnected();
}

// Asks the link to close by itself first, and stops the thread only if that does not happen in
// time.
void Tokno::closeLinkForExit()
{
    if (!linkRunning())
        return;
    ShowPopUp(T("IDS_608"));
    // Goes to the link directly, because queue() refuses when no module is connected and the link
    // may be running while it still waits for one.
    comm_->queueCommand(CMD_CLOSE, 0);
    // At most 100 waits of 100 ms, about ten seconds. Events must be handled meanwhile: the
    // thread's reports block until this thread has run them, so a plain sleep would keep the link
    // from ending.
    for (int i = 0; i < 100 && comm_->linkRunning(); ++i)
        processEventsFor(100);
    if (comm_->linkRunning())
        comm_->stopCommThread(true);
}

bool Tokno::mayQueue(int code)
{
    if (!moduleConnected() || (commandIsUsbOnly(code) && comm_->remoteMode())) {
        beep(BeepKind::Error);
        return false;
    }
    return true;
}

bool Tokno::queue(int code, int arg, bool clear)
{
    if (!mayQueue(code))
        return false;
    if (clear)
        comm_->clearQueue();
    return comm_->queueCommand(code, arg);
}

void Tokno::module_readClick()
{
    clearFailure();
    // The read replaces the configuration on the pages.
    if (moduleConnected() && !confirmDiscardChanges())
        return;
    askFileName = true;
    // The module is read with the password typed on the access page, which need not be stored yet.
    if (comm_)
        if (auto* field = findChild<QLineEdit*>("commpassword"))
            comm_->setCommandText(&CommandTexts::commPassword, field->text().toStdString());
    queue(CMD_READ_CONFIG, 0, true);
}

void Tokno::module_writeClick()
{
    clearFailure();
    if (!moduleConnected()) {
        beep(BeepKind::Error);
        return;
    }
    // The checks come before anything is queued, so a refusal leaves both the module and the
    // waiting commands as they were.
    if (!pagesStorable() || !confirmInvalidFields(*this, "check.ask.write"))
        return;
    if (!settings_.backupsEnabled) {
        queue(CMD_WRITE_CONFIG, 0, true);
        return;
    }
    // The backup empties the queue and the write is added behind it. Clearing on the second call
    // as well would throw away the backup just queued.
    queue(CMD_BACKUP, kBackupBeforeWrite, true);
    queue(CMD_WRITE_CONFIG, 0, false);
}

bool Tokno::backupBeforeChange(const DatabaseImage* moduleImage, int purpose)
{
    // With no hook set the answer is yes, so a change is not held up. The answer and the count are
    // kept so that a new answer can be told from an earlier one.
    lastBackupKept_ = !backupHook || backupHook(moduleImage, purpose);
    ++backupsAnswered_;
    return lastBackupKept_;
}

void Tokno::setActivity(int colourIndex, bool visible)
{
    // Keeps the index inside the four colours: 7 becomes 3 and -1 becomes 0.
    activityColour_ = std::clamp(colourIndex, 0, 3);
    wii_->setStyleSheet(QString("QProgressBar::chunk{background:%1;}").arg(kActivityColours[activityColour_]));
    wii_->setVisible(visible);
}

void Tokno::showIdentified(const ModuleIdentity& id)
{
    // Another module, or the same one changed meanwhile: nothing is known of what it holds.
    moduleFingerprint_.clear();
    setActivity(0, true);
    ball_timer_->start();
    action("module_read")->setEnabled(true);
    action("module_write")->setEnabled(true);
    action("Odczytmenu")->setEnabled(true);
    action("Zapismenu")->setEnabled(true);
    setCellText(online_status_, 8, 0, QString::fromStdString(id.text1));
    setCellText(online_status_, 9, 0, QString::fromStdString(id.text2));
    redrawAll_ = true;
    showConnectionState(LinkShown::Identified);
    ShowModuleVersions(id.firmwareVersion, id.hardwareVersion, id.structVersion,
                       QString::fromStdString(id.moduleId));
    applyModuleState(true);
    for (auto& hook : connectionHooks)
        hook(true);
}

// Also used when no module was connected, for example after a link that never identified one, so
// each step has to be harmless when repeated.
void Tokno::showNotConnected()
{
    // The last signal level is no longer the module's: show nothing.
    netlevel_->setFormat(QString());
    netlevel_->setValue(netlevel_->minimum());
    ball_timer_->stop();
    wii_->hide();
    advprogress_->hide();
    progress_timer_->stop();
    action("module_read")->setEnabled(false);
    action("module_write")->setEnabled(false);
    // The link can still be running after the module is lost. The two menus then stay usable and
    // the remote connection stays off; both change only when the link has ended.
    const bool running = linkRunning();
    action("Odczytmenu")->setEnabled(running);
    action("Zapismenu")->setEnabled(running);
    if (!running)
        action("remoteconnect")->setEnabled(true);
    showConnectionState();
    // Live values of a module that is gone are not shown as if they were current.
    clearLiveValues();
    applyModuleState(false);
    for (auto& hook : connectionHooks)
        hook(false);
}

// Actual reads the link's flags, Identified counts as connected whatever they say, and Ended
// counts as closed. With Actual, an open port without a module gives waiting: no tick, and the
// reload icon.
void Tokno::showConnectionState(LinkShown shown)
{
    QAction* a = action("open_comm");
    if (!a)
        return;
    // setChecked has no effect on an action that is not checkable, so this must come first.
    a->setCheckable(true);
    // The thread reports identification and its end before its own flags follow.
    const bool connected = shown == LinkShown::Identified || (shown == LinkShown::Actual && moduleConnected());
    const bool running = connected || (shown == LinkShown::Actual && linkRunning());
    a->setChecked(connected);
    // Identified: a tick; the port open while the module is awaited: waiting; otherwise the port.
    const QStyle::StandardPixmap icon = connected ? QStyle::SP_DialogApplyButton
                                        : running ? QStyle::SP_BrowserReload
                                                  : QStyle::SP_DriveNetIcon;
    a->setIcon(style()->standardIcon(icon));
    a->setProperty("connectionState", connected ? "connected" : running ? "waiting" : "closed");
}

// Controls opt in through the needsModule property. Where it is not set the value reads as false
// and the control is left alone. The window's children are searched on each call, so controls
// added later are included from the next change of state.
void Tokno::applyModuleState(bool connected)
{
    for (QWidget* wgt : findChildren<QWidget*>())
        if (wgt->property("needsModule").toBool())
            wgt->setEnabled(connected);
    for (QAction* a : findChildren<QAction*>())
        if (a->property("needsModule").toBool())
            a->setEnabled(connected);
}

} // namespace arvel
