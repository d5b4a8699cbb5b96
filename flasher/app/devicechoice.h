// The transport the flasher talks through: the USB HID bootloader, or the emulated
// one ("--device sim") so an update can be shown and tested without hardware.
#pragma once

#include "bootsim.h"
#include "hidtransport.h"

#include <memory>
#include <string>

namespace arvel::flash {

struct DeviceChoice {
    std::string device = "hid"; // "hid" or "sim"
    arvel::bootsim::BootSimOptions sim;
};

class DeviceHolder {
public:
    explicit DeviceHolder(DeviceChoice choice);

    // Finds and opens the device. On failure caption and text say why (for the message box).
    bool open(std::string& caption, std::string& text);
    void close();
    BootTransport* transport();
    // Problem with the HID library found when the holder was made; empty when none.
    std::string libraryError() const;
    // The emulated device, when that is the choice (tests and demonstrations).
    arvel::bootsim::SimTransport* sim() { return sim_.get(); }
    bool isSim() const { return choice_.device == "sim"; }

private:
    DeviceChoice choice_;
    std::unique_ptr<HidTransport> hid_;
    std::unique_ptr<arvel::bootsim::SimTransport> sim_;
    bool open_ = false;
};

// Command-line options shared by the dialog and the non-interactive run.
struct RunOptions {
    DeviceChoice choice;
    std::string file;   // non-interactive update when set
    bool yes = false;   // no question before the update
    bool help = false;
    std::string error;  // what was wrong with the arguments
};
RunOptions parseRunOptions(int argc, char** argv);
const char* usageText();

// Non-interactive update: connect, file checks, erase, program, verify, start.
// Prints the dialog's log lines to out; 0 only after "Weryfikacja pomyślna.".
int runNonInteractive(const RunOptions& options, std::ostream& out, std::istream& in,
                      DeviceHolder* holder = nullptr);

} // namespace arvel::flash
