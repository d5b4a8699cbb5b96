// Remote access in the window: the bridge client of the whole run, the
// remote-connect button (dialling through the operator thread, the hand-over to
// the communication thread, the end of a remote connection with its blinking
// antennas), the service requests of the service tab, and in the demo the
// bridge emulator with a module that dials in.
#pragma once

#include "remote/bridgeclient.h"
#include "remote/operatorthread.h"

#include "config/scramble.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace arvel {

class Tokno;
class Clock;
namespace sim {
class BridgeSimulator;
class ModuleSimulator;
}

class RemoteAccess : public QObject {
    Q_OBJECT
public:
    explicit RemoteAccess(Tokno& w);
    ~RemoteAccess() override;

    // The remote-connect button: dial, cancel dialling, or end the remote connection.
    void remoteconnectClick();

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
    void showBoth(const QString& text, bool failed = false);
    void dialDemoModule();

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
    std::unique_ptr<sim::BridgeSimulator> demoBridge_;
    std::unique_ptr<sim::ModuleSimulator> demoModule_;
};

} // namespace arvel
