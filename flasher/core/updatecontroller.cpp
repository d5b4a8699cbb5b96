/*
 * Turns button clicks and bootloader answers into commands on the link, log text and button
 * states. A connection counts as established when answer 1 arrives, not when the transport opens.
 * An update is a chain in which each answer triggers the next command: Erase, answer 2, Program,
 * answer 3, ReadCrc, answer 4, then RunApplication if the CRC matches. A missing answer or a
 * disconnect breaks the chain. The erased-flash flag outlives both and a reconnect, and a matching
 * CRC is what clears it.
 */
#include "updatecontroller.h"

#include <cstdio>

namespace arvel::flash {
namespace {

std::string hex(unsigned v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

} // namespace

// The link is held by reference and must outlive the controller. The transport and thread hooks
// are called unchecked and must be set; the other hooks may be left empty.
UpdateController::UpdateController(BootLink& link, Hooks hooks)
    : link_(link)
    , hooks_(std::move(hooks))
{
}

void UpdateController::log(const std::string& line)
{
    if (hooks_.appendLog)
        hooks_.appendLog(line + "\n");
}

// Derives the buttons from the state flags and calls the hook on a difference alone. The dialog
// must therefore start out showing the ButtonStates defaults, since that first state is not
// reported.
void UpdateController::refreshButtons()
{
    ButtonStates b;
    b.connectText = connected_ ? "Rozłącz" : idleConnectText_;
    // Open and update stay disabled for the whole update sequence: a file opened or an
    // update started half-way would mix two files in the device.
    const bool idle = connected_ && !sequenceActive_;
    b.openEnabled = idle;
    b.updateEnabled = idle && fileAllowed_;
    if (b == buttons_)
        return;
    buttons_ = b;
    if (hooks_.buttonsChanged)
        hooks_.buttonsChanged(buttons_);
}

// While an earlier attempt still waits for its first answer, connected_ is false and linkActive_
// true, so another click restarts the attempt instead of disconnecting.
void UpdateController::connectClicked()
{
    if (connected_) {
        disconnect();
        return;
    }
    log("Próba uruchomienia bootloadera");
    if (linkActive_) {
        // The bootloader did not answer before; start over with the device found anew.
        hooks_.stopThread(false);
        hooks_.closeTransport();
        linkActive_ = false;
    }
    if (!hooks_.openTransport()) {
        refreshButtons();
        return;
    }
    link_.reset();
    log("Proszę:");
    log("Odłącz zasilanie centrali");
    log("Załóż zworkę PR");
    log("Podłącz zasilanie centrali");
    hooks_.startThread();
    linkActive_ = true;
    // The file was checked against the product of the previous connection, so it has to be opened
    // again for this one.
    fileAllowed_ = false;
    link_.sendCommand(BootCommand::BootInfo, 30, 1000);
    if (hooks_.progressTimer)
        hooks_.progressTimer(true);
    refreshButtons();
}

// The order matters: the run command is queued first, stopThread then lets it go out, and the
// transport closes last. With erased flash nothing is queued, so the stop need not wait for a
// frame.
void UpdateController::disconnect()
{
    if (linkActive_) {
        // Firmware erased and not verified since must never run: the device stays in its
        // bootloader for the update to be repeated.
        if (!flashErased_)
            link_.sendCommand(BootCommand::RunApplication, 1, 10);
        hooks_.stopThread(!flashErased_);
        hooks_.closeTransport();
    }
    linkActive_ = false;
    connected_ = false;
    if (sequenceActive_)
        endSequence(true);
    if (hooks_.progressTimer)
        hooks_.progressTimer(false);
    idleConnectText_ = "Połącz";
    log("Rozłączono");
    refreshButtons();
}

// The failure is recorded just for a running sequence, so a missing answer while connecting does
// not count as a failed update.
void UpdateController::endSequence(bool failed)
{
    if (sequenceActive_ && failed)
        sequenceFailed_ = true;
    sequenceActive_ = false;
}

void UpdateController::fileOpened(std::optional<std::pair<std::string, std::string>> pathAndContent, bool readFailed)
{
    if (sequenceActive_) {
        log("Trwa aktualizacja - plik można otworzyć po jej zakończeniu");
        return;
    }
    // Cleared before the checks, so every early return below leaves the update button disabled,
    // even if an earlier file had passed.
    fileAllowed_ = false;
    if (!pathAndContent) {
        if (readFailed)
            link_.closeFile();
        log("Problem z otwarciem pliku");
        refreshButtons();
        return;
    }
    if (!link_.loadFile(pathAndContent->first, std::move(pathAndContent->second))) {
        log("Trwa aktualizacja - plik można otworzyć po jej zakończeniu");
        refreshButtons();
        return;
    }
    // Holds copies, because the FlashFile getters return references and the values are used after
    // withFile has returned.
    struct Info {
        std::string path, version, problem;
        bool hasVersion;
        int productCode;
    };
    const Info info = link_.withFile([](const FlashFile& f) {
        return Info{f.path(), f.softwareVersion(), f.problem(), f.hasSoftwareVersion(), f.productCode()};
    });
    log("Plik otwarty:");
    log(info.path);
    log("Wersja oprogramowania pliku: " + info.version);
    const int device = link_.deviceProductIndex();
    // A file without a '+' line has product code 1, so it passes here just for a device whose
    // index is 1. A mismatch is reported ahead of any other problem in the file.
    if (info.productCode != device) {
        log("Plik flsh jest dla innego urzadzenia!");
        char buf[96];
        std::snprintf(buf, sizeof buf, "Wersja HW w pliku: %i, HW w urządzeniu :%i", info.productCode, device);
        log(buf);
    } else if (!info.hasVersion) {
        log("Niepoprawny plik flsh");
    } else if (!info.problem.empty()) {
        // Refused before anything is erased: the device keeps its firmware.
        log(info.problem);
        log("Niepoprawny plik flsh");
    } else {
        fileAllowed_ = true;
    }
    refreshButtons();
}

// Repeats the conditions behind the button, so a call made in any other state sends nothing. The
// answers handled in handleEvent carry the sequence on from the erase.
void UpdateController::updateClicked()
{
    if (!connected_ || !linkActive_ || !fileAllowed_ || sequenceActive_)
        return;
    sequenceActive_ = true;
    sequenceFailed_ = false;
    verified_.reset();
    // From the first erase transmission on the device's firmware may be gone.
    flashErased_ = true;
    link_.sendCommand(BootCommand::Erase, 3, 5000);
    refreshButtons();
}

void UpdateController::handleEvent(const BootEvent& event)
{
    if (!linkActive_)
        return; // left over from a connection that has been closed
    switch (event.kind) {
    case BootEvent::Kind::DeviceLost:
        log("Urządzenie zostało odłączone od USB");
        disconnect();
        return;
    // The link stays active: a connected user can start the update again, and one not yet
    // connected can click connect for a fresh attempt.
    case BootEvent::Kind::NoAnswer:
        endSequence(true);
        log("Brak odpowiedzi. Sprawdź port COM lub kabel");
        break;
    case BootEvent::Kind::Answer: {
        const auto& d = event.data;
        switch (event.code) {
        case 1: {
            // The log is cleared on the first answer of a connection, which removes the power and
            // jumper instructions; a repeated answer keeps it.
            if (!connected_) {
                if (hooks_.clearLog)
                    hooks_.clearLog();
                log("Jest połączenie z urządzeniem.");
            }
            const int major = d.size() > 0 ? d[0] : 0;
            const int minor = d.size() > 1 ? d[1] : 0;
            const int product = d.size() > 2 ? d[2] : -1;
            char buf[64];
            std::snprintf(buf, sizeof buf, "Wersja bootloadera: %d.%d \n", major, minor);
            log(buf + std::string("Produkt: ") + productName(product));
            connected_ = true;
            break;
        }
        case 2:
            log("Start programowania...");
            log("Proszę nie wyłączać zasilania ani nieodłączać kabla!!!");
            // An answer that arrives after the sequence has ended is logged but starts no
            // programming.
            if (sequenceActive_ && !link_.sendCommand(BootCommand::Program, 3, 500)) {
                log("Plik nie zawiera danych do zaprogramowania");
                endSequence(true);
            }
            break;
        case 3:
            log("Programowanie zakończone.");
            if (sequenceActive_ && !link_.sendCommand(BootCommand::ReadCrc, 3, 5000)) {
                log("Plik nie zawiera danych do zaprogramowania");
                endSequence(true);
            }
            break;
        case 4: {
            const bool complete = d.size() >= 2;
            // The CRC arrives low byte first: 0x34, 0x12 gives 0x34 + 256 * 0x12 = 0x1234. A short
            // answer leaves received at 0, so complete is tested as well, or a file CRC of 0 would
            // seem to match.
            const unsigned received = complete ? d[0] + 256u * d[1] : 0;
            auto raw = [this](const std::string& text) {
                if (hooks_.appendLog)
                    hooks_.appendLog(text);
            };
            const unsigned expected = link_.withFile([](const FlashFile& f) { return f.expectedCrc(); });
            raw("Odebrano CRC:\n");
            raw(complete ? hex(received) : std::string("brak"));
            raw("\nCRC pliku:\n");
            raw(hex(expected));
            raw("\n\n");
            const bool ok = complete && received == expected;
            log(ok ? "Weryfikacja pomyślna." : "Błąd weryfikacji !");
            verified_ = ok;
            sequenceActive_ = false;
            if (ok) {
                // Cleared before the run command, so a later disconnect may start the application
                // too.
                flashErased_ = false;
                link_.sendCommand(BootCommand::RunApplication, 1, 10);
                log("Proszę zdjąć zworkę PR, jeżeli została założona");
            } else {
                // The flash does not hold the file: starting it could run damaged code.
                sequenceFailed_ = true;
                log("Urządzenie pozostaje w bootloaderze. Aktualizację trzeba powtórzyć.");
            }
            log("Koniec");
            break;
        }
        default:
            break;
        }
        break;
    }
    }
    refreshButtons();
}

// The thread is stopped before the transport and the file are closed, so no pass is still using
// them. An armed frame is dropped, not waited for.
void UpdateController::closing()
{
    if (linkActive_) {
        hooks_.stopThread(false);
        hooks_.closeTransport();
    }
    linkActive_ = false;
    link_.closeFile();
    if (hooks_.progressTimer)
        hooks_.progressTimer(false);
}

} // namespace arvel::flash
