#include "remoteaccess.h"

#include "ui/notebar.h"
#include "ui/secretedit.h"
#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/bridgesettings.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "link/commands.h"
#include "link/komunikacja.h"
#include "remote/remotelink.h"
#include "translation/systemerror.h"
#include "model/recordtext.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace arvel {

// The operator thread's reports. None of them waits for the window: they are
// queued to it, so the window can stop the thread whenever it likes.
class RemoteAccess::Observer : public OperatorObserver {
public:
    explicit Observer(RemoteAccess* r) : r_(r) {}

    // Runs f later on the thread that owns the RemoteAccess. Qt drops the queued call if that
    // object is destroyed first, and calls posted from one thread run in the order they were
    // posted.
    template <class F>
    void post(F&& f)
    {
        QMetaObject::invokeMethod(r_, std::forward<F>(f), Qt::QueuedConnection);
    }

    void showMessage(const std::string& id, const std::string& text) override
    {
        post([r = r_, id, said = saidMessage(id, text), failed = Tokno::isFailureMessage(id)] {
            // The SMS to send stands in its bar for as long as it is needed; the status bar
            // keeps the instruction with the password masked.
            if (id == "IDS_101")
                r->w_.statusText(said);
            else
                r->showBoth(said, failed);
        });
    }
    void beep(Beep kind) override
    {
        post([r = r_, kind] { r->w_.beep(kind == Beep::Error ? BeepKind::Error : BeepKind::Information); });
    }
    void progressOn() override
    {
        post([r = r_] {
            QProgressBar* bar = r->w_.transferBar();
            bar->setStyleSheet("QProgressBar::chunk{background:rgb(0,200,0);}");
            bar->setValue(0);
            bar->show();
            if (auto* t = r->w_.findChild<QTimer*>("progress_timer"))
                t->start();
        });
    }
    void progressOff() override
    {
        post([r = r_] {
            if (auto* t = r->w_.findChild<QTimer*>("progress_timer"))
                t->stop();
            r->w_.transferBar()->hide();
        });
    }
    // The communication thread starts here, on the operator thread, so the
    // connection is in use before the operator thread lets go of it.
    void runCommTask() override
    {
        Komunikacja* comm = r_->w_.comm();
        bool started = false;
        if (comm)
            started = startRemoteLink(r_->client_, *comm, r_->linkKey_);
        post([r = r_, started] {
            if (started)
                r->handedOver();
            else
                r->endRemote();
        });
    }
    void finished() override
    {
        post([r = r_] { r->dialFinished(); });
    }

private:
    RemoteAccess* r_;
};

RemoteAccess::RemoteAccess(Tokno& w) : QObject(&w), w_(w), observer_(std::make_unique<Observer>(this)), clock_(&systemClock())
{
    setObjectName("remoteaccess");
    watch_ = new QTimer(this);
    watch_->setInterval(250);
    connect(watch_, &QTimer::timeout, this, &RemoteAccess::watchSession);
    for (QLabel** a : {&antena1_, &antena2_}) {
        *a = new QLabel(w.statusBar());
        (*a)->setObjectName(a == &antena1_ ? "antena1" : "antena2");
        (*a)->setProperty("trKey", "");
        (*a)->setPixmap(w.style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
        (*a)->hide();
        w.statusBar()->addPermanentWidget(*a);
    }
    statusReceipt_ = new QLabel(w.statusBar());
    statusReceipt_->setObjectName("remotestatus");
    statusReceipt_->setProperty("trKey", "");
    statusReceipt_->hide();
    w.statusBar()->addPermanentWidget(statusReceipt_);
    w.statusHooks.push_back([this](StatusRecord&) { statusSeen(); });
    buildSmsBar();
    w.languageHooks.push_back([this] { retranslateSmsBar(); });
    // The connection and the operator thread end before the window's link does.
    w.shutdownHooks.push_back([this] {
        stopOperator();
        watch_->stop();
    });
}

void RemoteAccess::buildSmsBar()
{
    QHBoxLayout* row = nullptr;
    smsBar_ = noteBar("remotesms", &w_, &row);
    smsText_ = new QLabel(smsBar_);
    smsText_->setProperty("trKey", "");
    row->addWidget(smsText_);
    // The user types the password into a phone: it is shown, and hidden on request.
    smsPassword_ = new QLineEdit(smsBar_);
    smsPassword_->setObjectName("remotesmspassword");
    smsPassword_->setReadOnly(true);
    smsPassword_->setFrame(false);
    smsToggle_ = secretToggle("remotesmsshow", smsPassword_, smsBar_);
    smsToggle_->setChecked(true);
    row->addWidget(smsPassword_);
    smsWord_ = new QLabel(" connect", smsBar_);
    smsWord_->setProperty("trKey", "");
    row->addWidget(smsWord_);
    row->addWidget(smsToggle_);
    smsNote_ = new QLabel(smsBar_);
    smsNote_->setObjectName("remotesmsnote");
    smsNote_->setProperty("trKey", "");
    smsNote_->setWordWrap(true);
    row->addWidget(smsNote_, 1);
    // Above the pages, below the failure bar: it pushes the pages down rather than covering them.
    if (auto* column = w_.centralWidget() ? qobject_cast<QVBoxLayout*>(w_.centralWidget()->layout()) : nullptr)
        column->insertWidget(std::min(1, column->count()), smsBar_);
    retranslateSmsBar();
}

void RemoteAccess::showSmsBar(const DialRequest& request)
{
    shownRequest_ = request;
    smsPassword_->setText(request.userPassword);
    retranslateSmsBar();
    smsBar_->show();
}

void RemoteAccess::retranslateSmsBar()
{
    smsText_->setText(T("IDS_101").trimmed());
    smsToggle_->setText(T(translationKey(smsToggle_)));
    smsPassword_->setPlaceholderText(T("remote.sms.password"));
    const int width = smsPassword_->fontMetrics().horizontalAdvance(
                          smsPassword_->text().isEmpty() ? smsPassword_->placeholderText() : smsPassword_->text()) + 12;
    smsPassword_->setFixedWidth(std::max(width, 40));
    QStringList notes;
    if (!shownRequest_.phone.isEmpty())
        notes << T("remote.sms.to").arg(shownRequest_.phone);
    if (shownRequest_.userPassword.isEmpty())
        notes << T("remote.sms.unknown");
    smsNote_->setText(notes.join("  "));
}

void RemoteAccess::statusSeen()
{
    if (!session_)
        return;
    // Beside the antennas: it covers nothing and overwrites no other message.
    statusReceipt_->setText(T("remote.status.seen").arg(QTime::currentTime().toString("HH:mm:ss")));
    statusReceipt_->show();
}

RemoteAccess::~RemoteAccess()
{
    // The operator thread uses client_ and observer_, so it has to end before the client
    // disconnects and the members are destroyed. The demo module stops before the bridge it dials.
    stopOperator();
    client_.bridgeDisconnect();
    if (demoModule_)
        demoModule_->stop();
    if (demoBridge_)
        demoBridge_->stop();
}

BridgeSettings RemoteAccess::bridgeSettings() const
{
    // Read afresh for each dial and each service request, so changed settings apply to the next
    // one. A host of blanks only is trimmed to empty, which both callers treat as not set.
    const AppSettings& a = w_.settings();
    BridgeSettings s;
    s.host = a.bridgeHost.trimmed().toStdString();
    s.modulePort = static_cast<uint16_t>(a.bridgeModulePort);
    s.servicePort = static_cast<uint16_t>(a.bridgeServicePort);
    s.serviceId = a.bridgeServiceId.toLatin1().toStdString();
    return s;
}

// Three states count as busy. The last one covers a remote link that already runs on the
// communication thread while the queued handedOver has not yet set session_. servicing_ is left
// out, so a run of service requests can still send its own.
bool RemoteAccess::clientBusy() const
{
    Komunikacja* comm = w_.comm();
    return session_ || dialling() || (comm && comm->remoteMode() && comm->linkRunning());
}

void RemoteAccess::showBoth(const Message& message, bool failed)
{
    const QString text = QString::fromStdString(message.text());
    if (text.size() > 5)
        w_.ShowPopUp(text);
    if (failed)
        w_.statusFailure(message);
    else
        w_.statusText(message);
    if (auto* t = w_.findChild<QTimer*>("messagecleartimer"))
        t->start();
}

void RemoteAccess::setImage(int index)
{
    imageIndex_ = index;
    if (QAction* a = w_.action("remoteconnect")) {
        a->setProperty("imageIndex", index);
        a->setIcon(w_.style()->standardIcon(index == 9 ? QStyle::SP_BrowserStop : QStyle::SP_DriveNetIcon));
    }
}

QString RemoteAccess::linkKeyText() const
{
    if (auto* e = w_.findChild<QLineEdit*>("tcpippassword"))
        return e->text();
    return QString::fromStdString(fieldAnsi(w_.config().comm.tcpipPassword));
}

// Keeps the window responsive while cond holds, for about ms at the longest, and returns true if
// cond has ended. Clicks, timers and the observer's queued reports run inside the loop, so state
// read before the wait may have changed after it.
bool RemoteAccess::waitWhile(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (cond() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return !cond();
}

void RemoteAccess::stopOperator()
{
    if (!op_)
        return;
    // After terminate, the wait gives the thread up to one second with the window still alive;
    // join then blocks until it has really ended.
    op_->terminate();
    waitWhile([this] { return op_->running(); }, 1000);
    op_->join();  // the thread never waits for the window: this ends at once
}

bool RemoteAccess::busy() const
{
    Komunikacja* comm = w_.comm();
    return clientBusy() || servicing_ || (comm && comm->linkRunning());
}

DialRequest RemoteAccess::windowRequest() const
{
    DialRequest r;
    auto* idEdit = w_.findChild<QLineEdit*>("boardID");
    r.moduleId = idEdit ? idEdit->text() : QString();
    r.linkKey = linkKeyText();
    auto* userEdit = w_.findChild<QLineEdit*>("userpassword");
    r.userPassword = userEdit ? userEdit->text()
                              : QString::fromStdString(fieldAnsi(w_.config().comm.userPassword));
    r.phone = w_.modemNumberEdit() ? w_.modemNumberEdit()->text().trimmed() : QString();
    return r;
}

void RemoteAccess::remoteconnectClick()
{
    if (!w_.comm())
        return;
    if (session_ || dialling()) {
        endOrCancel();
        return;
    }
    dial(windowRequest());
}

void RemoteAccess::endOrCancel()
{
    Komunikacja* comm = w_.comm();
    setImage(9);
    if (session_) {
        comm->clearQueue();
        comm->queueCommand(CMD_END_REMOTE);
        // The wait ends as soon as the communication thread has stopped.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        waitWhile([comm] { return comm->linkRunning(); }, 15000);
        QApplication::restoreOverrideCursor();
        if (comm->linkRunning())
            comm->stopCommThread(false);
        endRemote();
    } else {
        stopOperator();
        smsBar_->hide();
    }
    setImage(3);
    w_.action("module_read")->setEnabled(false);
    w_.action("module_write")->setEnabled(false);
}

bool RemoteAccess::dial(const DialRequest& request)
{
    Komunikacja* comm = w_.comm();
    if (!comm)
        return false;
    if (busy()) {
        // Service requests use the client, a USB connection the link.
        w_.beep(BeepKind::Error);
        return false;
    }
    if (request.moduleId.size() < 16) {
        w_.beep(BeepKind::Error);
        w_.prompter().error(&w_, T("IDS_748"), T("IDS_749"));
        return false;
    }
    if (!settingsReady(false))
        return false;
    const BridgeSettings s = bridgeSettings();
    setImage(9);
    linkKey_ = ScrambleKey::fromText(request.linkKey.toLatin1().toStdString(), w_.settings().settingsFileKey().iv);
    OperatorParams p;
    p.host = s.host;
    p.port = s.modulePort;
    p.moduleId = bridgeId(request.moduleId.toLatin1().toStdString());
    p.userPassword = request.userPassword.toStdString();
    p.boardType = w_.boardType();
    client_.serverText.clear();
    comm->link().transferProgress = 0;
    if (!op_)
        op_ = std::make_unique<OperatorThread>(client_, *observer_, *clock_);
    op_->setProgress(&comm->link().transferProgress);
    w_.setProperty("remoteBusy", true);
    w_.action("open_comm")->setEnabled(false);
    showSmsBar(request);
    op_->start(p);
    if (demoBridge_)
        dialDemoModule();
    return true;
}

void RemoteAccess::handedOver()
{
    session_ = true;
    smsBar_->hide();
    w_.statusText(Message("IDS_478"));
    w_.beep(BeepKind::Information);
    antena1_->show();
    antena2_->hide();
    watch_->start();
}

void RemoteAccess::dialFinished()
{
    if (session_)
        return;
    smsBar_->hide();
    w_.setProperty("remoteBusy", false);
    w_.action("open_comm")->setEnabled(w_.portFound());
    setImage(3);
}

void RemoteAccess::endRemote()
{
    watch_->stop();
    session_ = false;
    smsBar_->hide();
    statusReceipt_->hide();
    client_.bridgeDisconnect();
    if (Komunikacja* comm = w_.comm())
        comm->link().remoteMode = false;
    antena1_->hide();
    antena2_->hide();
    if (auto* t = w_.findChild<QTimer*>("ball_timer"))
        t->stop();
    w_.activityBar()->hide();
    w_.setProperty("remoteBusy", false);
    w_.showNotConnected();
    w_.action("open_comm")->setEnabled(w_.portFound());
    setImage(3);
}

void RemoteAccess::watchSession()
{
    if (!session_)
        return;
    if (!w_.linkRunning()) {
        // The connection ended on its own (lost, refused keys): back to idle.
        endRemote();
        return;
    }
    blinkAntennas();
}

void RemoteAccess::blinkAntennas()
{
    // Every other tick of the 250 ms watch: the antennas change every 500 ms.
    if (++antennaTick_ % 2)
        return;
    antennaPhase_ = !antennaPhase_;
    antena1_->setVisible(antennaPhase_);
    antena2_->setVisible(!antennaPhase_);
}

std::optional<std::string> RemoteAccess::serviceRequest(const std::string& word, const std::string& id)
{
    if (clientBusy()) {
        w_.beep(BeepKind::Error);
        showBoth(Message("service_busy"), true);
        return std::nullopt;
    }
    if (!settingsReady(true))
        return std::nullopt;
    const BridgeSettings s = bridgeSettings();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::string answer = client_.bridgeRequest(s, word, id, w_.boardType());
    QApplication::restoreOverrideCursor();
    // A service that answered an empty line answered; only a failed exchange leaves a reason.
    if (answer.empty() && !client_.lastError().empty()) {
        w_.beep(BeepKind::Error);
        w_.prompter().error(&w_, T("IDS_4"), T("IDS_109") + "\n" + QString::fromStdString(client_.lastError()));
        return std::nullopt;
    }
    return answer;
}

bool RemoteAccess::settingsReady(bool needServiceId)
{
    auto missing = [this, needServiceId]() -> const char* {
        const BridgeSettings s = bridgeSettings();
        return s.host.empty() ? "Bridge/Host" : needServiceId && s.serviceId.empty() ? "Bridge/ServiceId" : nullptr;
    };
    const char* setting = missing();
    if (!setting)
        return true;
    w_.beep(BeepKind::Error);
    const QString text = T("remote_no_setting").arg(setting);
    showBoth(Message("remote_no_setting", {Message::literal(setting)}), true);
    // Said where it is missing, and set right here.
    if (!w_.prompter().question(&w_, T("IDS_207"), text + "\n" + T("bridgesettings.ask")) || !openSettings())
        return false;
    return missing() == nullptr;
}

TbridgeSettings* RemoteAccess::settingsWindow()
{
    if (!settingsWindow_)
        settingsWindow_ = new TbridgeSettings(w_.settings(), w_.prompter(), &w_);
    return settingsWindow_;
}

bool RemoteAccess::openSettings()
{
    TbridgeSettings* d = settingsWindow();
    // The demo's bridge emulator has its ports for this run: they never reach the file.
    d->load(demoBridge_ != nullptr);
    return d->exec() == QDialog::Accepted;
}

// Writes the key where linkKeyText looks for it: the field if it exists, otherwise the
// configuration. The buffer has room for 16 characters and the terminating zero.
void RemoteAccess::generateLinkKey()
{
    char key[17];
    newLinkKey(key);
    if (auto* e = w_.findChild<QLineEdit*>("tcpippassword"))
        e->setText(QString::fromLatin1(key));
    else
        putAnsi(w_.config().comm.tcpipPassword, key, 16);
}

// ---- demo --------------------------------------------------------------------

void RemoteAccess::startDemoBridge()
{
    sim::BridgeSimOptions o;
    o.modulePort = 0;  // free ports: a real service on 8080 stays untouched
    o.servicePort = 0;
    char serviceId[17];
    newLinkKey(serviceId);
    o.serviceId = serviceId;
    demoBridge_ = std::make_unique<sim::BridgeSimulator>(o);
    if (!demoBridge_->start()) {
        w_.statusFailure(Message("demo.failed", {Message::literal(systemErrorText(demoBridge_->errorNumber()))}));
        demoBridge_.reset();
        return;
    }
    if (sim::ModuleSimulator* usb = w_.demoModule())
        demoBridge_->registerId(usb->moduleId(), bridgeFamily(w_.boardType()));
    // For this run only: these settings are never written back.
    AppSettings& a = w_.settings();
    a.bridgeHost = "127.0.0.1";
    a.bridgeModulePort = demoBridge_->modulePort();
    a.bridgeServicePort = demoBridge_->servicePort();
    a.bridgeServiceId = QString::fromLatin1(serviceId);
}

// The demo module dials the bridge once the "connect" SMS would have reached it.
// It is the demo's own module: same ID, image and link key.
void RemoteAccess::dialDemoModule()
{
    sim::ModuleSimulator* usb = w_.demoModule();
    if (!usb || (demoModule_ && demoModule_->running()))
        return;
    sim::ModuleSimOptions o;
    o.boardByte = w_.board().identityByte;
    o.moduleId = usb->moduleId();
    o.password = fieldAnsi(w_.config().comm.commPassword);
    demoModule_ = std::make_unique<sim::ModuleSimulator>(o);
    sim::BridgeDialOptions d;
    d.host = "127.0.0.1";
    d.port = demoBridge_->modulePort();
    d.keyText = usb->linkKeyText();
    demoModule_->startBridge(d);
    demoModule_->setImage(usb->image());
}

} // namespace arvel
