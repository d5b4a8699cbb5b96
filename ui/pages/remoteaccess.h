// Remote access in the window: the bridge client of the whole run, the
// remote-connect button (dialling through the operator thread, the hand-over to
// the communication thread, the end of a remote connection with its blinking
// antennas), the service requests of the service tab, and in the demo the
// bridge emulator with a module that dials in.
#pragma once

#include "remote/bridgeclient.h"
#include "remote/operatorthread.h"

#include "formats/scramble.h"
#include "translation/message.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace arvel {

class Tokno;
class TbridgeSettings;
class Clock;
namespace sim {
class BridgeSimulator;
class ModuleSimulator;
}

// What a remote connection dials with: the window's fields, or a site's.
struct DialRequest {
    QString moduleId;
    QString linkKey;
    // The user password the SMS that makes the module dial in begins with (empty: not known).
    QString userPassword;
    QString phone;   // the module's SIM number, when known
};

class RemoteAccess : public QObject {
    Q_OBJECT
public:
    explicit RemoteAccess(Tokno& w);
    ~RemoteAccess() override;

    // The remote-connect button: dial with the window's fields, cancel dialling, or end
    // the remote connection.
    void remoteconnectClick();
    // Dials `request` (nothing may be running). False when refused (the user was told why).
    bool dial(const DialRequest& request);
    // The window's fields as a dial request: module ID, link key, user password, SIM number.
    DialRequest windowRequest() const;
    bool busy() const;

    // The SMS to send while dialling: shown in a bar above the pages, password and all
    // (dial shows it; so do the screenshots).
    void showSmsBar(const DialRequest& request);
    QFrame* smsBar() const { return smsBar_; }
    QLineEdit* smsPassword() const { return smsPassword_; }
    QPushButton* smsPasswordToggle() const { return smsToggle_; }
    // The receipt of the module's status in a remote connection, beside the antennas.
    QLabel* statusReceipt() const { return statusReceipt_; }

    // A service request for `id`: the answer line, or nothing when the request was
    // refused or the service could not be reached (the user has been told why).
    std::optional<std::string> serviceRequest(const std::string& word, const std::string& id);
    // "Losuj klucz": a new link key into the field tcpippassword.
    void generateLinkKey();

    // The bridge client is held by dialling or by a remote connection.
    bool clientBusy() const;
    bool dialling() const { return op_ && op_->running(); }
    // A run of service requests (the file import) holds the client between its requests too.
    void setServicing(bool on) { servicing_ = on; }
    bool remoteSession() const { return session_; }
    TCPBridgeClient& client() { return client_; }
    BridgeSettings bridgeSettings() const;

    // "Ustawienia połączenia zdalnego" (the bridge's host, ports and service identity);
    // true when the user kept what it holds.
    bool openSettings();
    TbridgeSettings* settingsWindow();

    // The operator thread's clock (waits and pauses); tests give a faster one.
    void setClock(Clock& clock) { clock_ = &clock; }

    // Demo: the bridge emulator on free loopback ports, preset for this run only.
    void startDemoBridge();
    sim::BridgeSimulator* demoBridge() const { return demoBridge_.get(); }

    // Image index of the remote-connect button: 3 idle, 9 dialling or connected.
    int imageIndex() const { return imageIndex_; }

private:
    class Observer;
    friend class Observer;

    void setImage(int index);
    void handedOver();      // on the window's thread, after the communication thread started
    void dialFinished();    // the operator thread gave up or was cancelled
    void endRemote();       // clean-up after a remote connection
    void watchSession();    // notices the end of the communication thread
    void blinkAntennas();
    bool waitWhile(const std::function<bool()>& cond, int ms);
    void stopOperator();
    QString linkKeyText() const;
    // Pop-up and status bar, cleared after 2 s; a failure stays in the failure bar too.
    void showBoth(const Message& message, bool failed = false);
    void dialDemoModule();
    void endOrCancel();
    void buildSmsBar();
    void retranslateSmsBar();
    void statusSeen();
    // The settings a connection needs are there; else says which is missing and offers the
    // settings window (true when it has made them complete).
    bool settingsReady(bool needServiceId);

    Tokno& w_;
    TCPBridgeClient client_;
    std::unique_ptr<Observer> observer_;
    std::unique_ptr<OperatorThread> op_;
    Clock* clock_;
    ScrambleKey linkKey_{};
    bool session_ = false;
    bool servicing_ = false;  // a service request runs (the import processes events meanwhile)
    int imageIndex_ = 3;
    QTimer* watch_ = nullptr;
    QLabel* antena1_ = nullptr;
    QLabel* antena2_ = nullptr;
    bool antennaPhase_ = false;
    int antennaTick_ = 0;
    QFrame* smsBar_ = nullptr;
    QLabel* smsText_ = nullptr;
    QLineEdit* smsPassword_ = nullptr;
    QLabel* smsWord_ = nullptr;
    QPushButton* smsToggle_ = nullptr;
    QLabel* smsNote_ = nullptr;
    DialRequest shownRequest_;
    QLabel* statusReceipt_ = nullptr;
    TbridgeSettings* settingsWindow_ = nullptr;
    std::unique_ptr<sim::BridgeSimulator> demoBridge_;
    std::unique_ptr<sim::ModuleSimulator> demoModule_;
};

} // namespace arvel
