// The flasher dialog's logic without the widgets: connect/disconnect, file checks,
// the update sequence driven by the bootloader's answers, and the state of the
// three buttons. The Qt dialog and the non-interactive runner both sit on it.
#pragma once

#include "bootlink.h"

#include <functional>
#include <optional>
#include <string>

namespace arvel::flash {

struct ButtonStates {
    std::string connectText = "Polacz";
    bool openEnabled = false;
    bool updateEnabled = false;

    bool operator==(const ButtonStates&) const = default;
};

class UpdateController {
public:
    struct Hooks {
        // Raw text for the log; "\n" breaks lines.
        std::function<void(const std::string&)> appendLog;
        std::function<void()> clearLog;
        std::function<void(const ButtonStates&)> buttonsChanged;
        // Finds and opens the device; shows its own message when it cannot. True when open.
        std::function<bool()> openTransport;
        std::function<void()> closeTransport;
        // Starts the receive thread (ending one left from before first) and stops it;
        // with sendArmed the stop lets an armed frame go out before the thread ends.
        std::function<void()> startThread;
        std::function<void(bool sendArmed)> stopThread;
        std::function<void(bool)> progressTimer;
    };

    UpdateController(BootLink& link, Hooks hooks);

    // The connect/disconnect button.
    void connectClicked();
    // The open button after the file was read; nullopt when no file was chosen or it
    // could not be read (readFailed tells the latter).
    void fileOpened(std::optional<std::pair<std::string, std::string>> pathAndContent, bool readFailed = false);
    void updateClicked();
    // Answers, no-answer and device-lost notifications, on the dialog's thread.
    void handleEvent(const BootEvent& event);
    // The dialog closes: the thread is stopped, the transport and the file closed, nothing sent.
    void closing();

    bool connected() const { return connected_; }
    bool linkActive() const { return linkActive_; }
    bool sequenceActive() const { return sequenceActive_; }
    bool updateAllowed() const { return fileAllowed_; }
    // Outcome of the last verification: true "Weryfikacja pomyślna.", false a failure.
    std::optional<bool> verified() const { return verified_; }
    // Set when the update sequence ended without verification (no answer, device lost).
    bool sequenceFailed() const { return sequenceFailed_; }
    const ButtonStates& buttons() const { return buttons_; }

private:
    void log(const std::string& line);
    void disconnect();
    void refreshButtons();
    void endSequence(bool failed);

    BootLink& link_;
    Hooks hooks_;
    bool connected_ = false;
    bool linkActive_ = false; // transport open and receive thread running
    bool sequenceActive_ = false;
    bool fileAllowed_ = false;
    bool sequenceFailed_ = false;
    bool flashErased_ = false; // an erase was sent and no verification has succeeded since
    std::optional<bool> verified_;
    ButtonStates buttons_;
    // Caption of the connect button while not connected; kept apart from buttons_ so a
    // caption change alone still reaches the dialog.
    std::string idleConnectText_ = "Polacz";
};

} // namespace arvel::flash
