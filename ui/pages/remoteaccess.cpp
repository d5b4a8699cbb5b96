#include "remoteaccess.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include "emulator/bridgesim/bridgesim.h"
#include "emulator/modulesim/modulesim.h"
#include "link/commands.h"
#include "link/komunikacja.h"
#include "config/systemerror.h"
#include "config/texts.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace arvel {

// The operator thread's reports. None of them waits for the window: they are
// queued to it, so the window can stop the thread whenever it likes.
class RemoteAccess::Observer : public OperatorObserver {
public:
    explicit Observer(RemoteAccess* r) : r_(r) {}

    template <class F>
    void post(F&& f)
    {
        QMetaObject::invokeMethod(r_, std::forward<F>(f), Qt::QueuedConnection);
    }

    void showMessage(const std::string& id, const std::string& text) override
    {
        post([r = r_, t = QString::fromStdString(text), failed = Tokno::isFailureMessage(id)] { r->showBoth(t, failed); });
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
        if (comm && !comm->linkRunning()) {
            r_->client_.socket().setFaultFlag(&comm->link().portFault);
            started = comm->startRemote(r_->client_.socket(), r_->linkKey_);
        }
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
    // The connection and the operator thread end before the window's link does.
    w.shutdownHooks.push_back([this] {
        stopOperator();
        watch_->stop();
    });
}

RemoteAccess::~RemoteAccess()
{
    stopOperator();
    client_.bridgeDisconnect();
    if (demoModule_)
        demoModule_->stop();
    if (demoBridge_)
        demoBridge_->stop();
}

BridgeSettings RemoteAccess::bridgeSettings() const
{
    const AppSettings& a = w_.settings();
    BridgeSettings s;
    s.host = a.bridgeHost.trimmed().toStdString();
    s.modulePort = static_cast<uint16_t>(a.bridgeModulePort);
    s.servicePort = static_cast<uint16_t>(a.bridgeServicePort);
    s.serviceId = a.bridgeServiceId.toLatin1().toStdString();
    return s;
}

bool RemoteAccess::clientBusy() const
{
    Komunikacja* comm = w_.comm();
    return session_ || dialling() || (comm && comm->remoteMode() && comm->linkRunning());
}

void RemoteAccess::showBoth(const QString& text, bool failed)
{
    if (text.size() > 5)
        w_.ShowPopUp(text);
    if (failed)
        w_.statusFailure(text);
    else
        w_.statusText(text);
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
    op_->terminate();
    waitWhile([this] { return op_->running(); }, 1000);
    op_->join();  // the thread never waits for the window: this ends at once
}

void RemoteAccess::remoteconnectClick()
{
    Komunikacja* comm = w_.comm();
    if (!comm)
        return;
    if (servicing_ || (comm->linkRunning() && !session_)) {
        // Service requests use the client, a USB connection the link.
        w_.beep(BeepKind::Error);
        return;
    }
    auto* idEdit = w_.findChild<QLineEdit*>("boardID");
    const QString id = idEdit ? idEdit->text() : QString();
    if (id.size() < 16) {
        w_.beep(BeepKind::Error);
        w_.prompter().error(&w_, T("IDS_748"), T("IDS_749"));
        return;
    }
    setImage(9);
    linkKey_ = ScrambleKey::fromText(linkKeyText().toLatin1().toStdString(), w_.settings().settingsFileKey().iv);

    if (session_ || dialling()) {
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
        }
        setImage(3);
        w_.action("module_read")->setEnabled(false);
        w_.action("module_write")->setEnabled(false);
        return;
    }

    const BridgeSettings s = bridgeSettings();
    if (s.host.empty()) {
        setImage(3);
        w_.beep(BeepKind::Error);
        showBoth(T("remote_no_setting").arg("Bridge/Host"), true);
        return;
    }
    OperatorParams p;
    p.host = s.host;
    p.port = s.modulePort;
    p.moduleId = bridgeId(id.toLatin1().toStdString());
    auto* userEdit = w_.findChild<QLineEdit*>("userpassword");
    p.userPassword = userEdit ? userEdit->text().toStdString() : fieldAnsi(w_.config().comm.userPassword);
    p.boardType = w_.boardType();
    client_.serverText.clear();
    comm->link().transferProgress = 0;
    if (!op_)
        op_ = std::make_unique<OperatorThread>(client_, *observer_, *clock_);
    op_->setProgress(&comm->link().transferProgress);
    w_.setProperty("remoteBusy", true);
    w_.action("open_comm")->setEnabled(false);
    op_->start(p);
    if (demoBridge_)
        dialDemoModule();
}

void RemoteAccess::handedOver()
{
    session_ = true;
    w_.statusText(T("IDS_478"));
    w_.beep(BeepKind::Information);
    antena1_->show();
    antena2_->hide();
    watch_->start();
}

void RemoteAccess::dialFinished()
{
    if (session_)
        return;
    w_.setProperty("remoteBusy", false);
    w_.action("open_comm")->setEnabled(w_.portFound());
    setImage(3);
}

void RemoteAccess::endRemote()
{
    watch_->stop();
    session_ = false;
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
        showBoth(T("service_busy"), true);
        return std::nullopt;
    }
    const BridgeSettings s = bridgeSettings();
    if (s.host.empty() || s.serviceId.empty()) {
        w_.beep(BeepKind::Error);
        showBoth(T("remote_no_setting").arg(s.host.empty() ? "Bridge/Host" : "Bridge/ServiceId"), true);
        return std::nullopt;
    }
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
        w_.statusFailure(T("demo.failed").arg(QString::fromStdString(systemErrorText(demoBridge_->errorNumber()))));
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
    o.boardByte = w_.boardType() == 1 ? 3 : 2;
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
