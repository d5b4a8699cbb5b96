#include "devicechoice.h"

#include "bootlinkthread.h"
#include "fileio.h"
#include "updatecontroller.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>

namespace arvel::flash {

DeviceHolder::DeviceHolder(DeviceChoice choice)
    : choice_(std::move(choice))
{
    // hid_ stays null for the emulated device, so the other methods test for it or for isSim()
    // before using it.
    if (!isSim())
        hid_ = std::make_unique<HidTransport>();
}

std::string DeviceHolder::libraryError() const
{
    return hid_ ? hid_->libraryError() : std::string();
}

bool DeviceHolder::open(std::string& caption, std::string& text)
{
    close();
    if (isSim()) {
        if (!sim_ || sim_->unplugged())
            sim_ = std::make_unique<arvel::bootsim::SimTransport>(choice_.sim);
        open_ = true;
        return true;
    }
    switch (hid_->open(HidTransport::kVendorId, HidTransport::kProductId)) {
    case HidTransport::OpenResult::Opened:
        open_ = true;
        return true;
    case HidTransport::OpenResult::NotFound:
        caption = HidTransport::notFoundCaption();
        text = HidTransport::notFoundText();
        return false;
    case HidTransport::OpenResult::NoAccess:
        caption = HidTransport::notFoundCaption();
        text = "Brak dostępu do urządzenia USB " + hid_->deniedPath() +
               ".\nZainstaluj regułę udev 70-arvel-bootloader.rules i podłącz urządzenie ponownie.";
        return false;
    case HidTransport::OpenResult::LibraryMissing:
        caption = "Błąd";
        text = hid_->libraryError() + "\n" + kHidLibraryHint;
        return false;
    }
    return false;
}

void DeviceHolder::close()
{
    if (hid_)
        hid_->close();
    open_ = false;
}

BootTransport* DeviceHolder::transport()
{
    // The pointer is borrowed: the holder keeps ownership, and callers must drop it before
    // close().
    if (!open_)
        return nullptr;
    if (isSim())
        return sim_.get();
    return hid_.get();
}

const char* usageText()
{
    return "Użycie: Arvel2update [--device hid|sim] [--sim-product N] [--sim-fault NAZWA]\n"
           "       Arvel2update --file PLIK.flsh [--device hid|sim] [--yes]\n"
           "Bez --file otwiera okno programu. Z --file aktualizuje bez okna: połączenie,\n"
           "sprawdzenie pliku, kasowanie, programowanie, weryfikacja i start; kod wyjścia 0\n"
           "tylko po pomyślnej weryfikacji. --yes: bez pytania przed aktualizacją.\n"
           "Błędy emulatora (--sim-fault): none, noanswer, badcrc, drop, silent-erase,\n"
           "silent-program, silent-crc.\n";
}

// Stops at the first bad argument and returns with `error` set; the arguments after it are not
// looked at. --help does not stop the parsing, so a later mistake is still reported.
RunOptions parseRunOptions(int argc, char** argv)
{
    RunOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves the loop index past it, so it is
        // not read again as an option. When the option is the last argument, the error is set and
        // false returned.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                o.error = "brak wartości opcji " + a;
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--yes" || a == "-y") {
            o.yes = true;
        } else if (a == "--file") {
            if (!value(o.file))
                return o;
            // An empty name would silently fall back to the dialog.
            if (o.file.empty()) {
                o.error = "pusta nazwa pliku po --file";
                return o;
            }
        } else if (a == "--device") {
            if (!value(v))
                return o;
            if (v != "hid" && v != "sim") {
                o.error = "nieznane urządzenie: " + v;
                return o;
            }
            o.choice.device = v;
        } else if (a == "--sim-product") {
            if (!value(v))
                return o;
            // stoi throws both for text without a number, such as "abc", and for a number too
            // large for int; both end in the same message.
            try {
                o.choice.sim.productIndex = std::stoi(v);
            } catch (...) {
                o.error = "niepoprawny indeks produktu: " + v;
                return o;
            }
            if (o.choice.sim.productIndex < 0 || o.choice.sim.productIndex > 255) {
                o.error = "niepoprawny indeks produktu: " + v;
                return o;
            }
        } else if (a == "--sim-fault") {
            if (!value(v))
                return o;
            if (!o.choice.sim.applyFault(v)) {
                o.error = "nieznany błąd emulatora: " + v;
                return o;
            }
        } else {
            o.error = "nieznana opcja: " + a;
            return o;
        }
    }
    return o;
}

namespace {
// Carries events, in order, from the link's event sink to the loop in runNonInteractive, so the
// controller handles them on the calling thread.
class EventQueue {
public:
    void push(BootEvent e)
    {
        {
            // The inner block releases the mutex before the notification, so the woken thread does
            // not run straight into a held lock.
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(e));
        }
        cv_.notify_one();
    }
    bool pop(BootEvent& e, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        // The condition is checked before waiting and after every wake-up, so an event pushed
        // earlier is not missed and a spurious wake-up does no harm. False means that the time ran
        // out with the queue still empty.
        if (!cv_.wait_for(lock, timeout, [this] { return !events_.empty(); }))
            return false;
        e = std::move(events_.front());
        events_.pop_front();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<BootEvent> events_;
};
} // namespace

int runNonInteractive(const RunOptions& options, std::ostream& out, std::istream& in, DeviceHolder* holderIn)
{
    std::string why;
    // The file is read before any device is opened, so an unreadable one ends the run with the
    // device untouched. The limit is 64 * 1,048,576 = 67,108,864 bytes.
    auto content = readWholeFile(options.file, 64u << 20, &why);
    if (!content) {
        out << "Problem z otwarciem pliku\n" << options.file << "\n" << why << "\n";
        return 1;
    }
    std::unique_ptr<DeviceHolder> ownHolder;
    // A holder passed in stays the caller's; otherwise one is made from the options and lives
    // until this function returns.
    DeviceHolder* holder = holderIn;
    if (!holder) {
        ownHolder = std::make_unique<DeviceHolder>(options.choice);
        holder = ownHolder.get();
    }
    SystemClock clock;
    BootLink link(clock);
    BootLinkThread thread(link, clock);
    EventQueue queue;

    UpdateController::Hooks hooks;
    hooks.appendLog = [&out](const std::string& text) { out << text << std::flush; };
    hooks.openTransport = [&]() {
        std::string caption, text;
        // The reason is printed here because the caller below only sees that the link is not
        // active.
        if (!holder->open(caption, text)) {
            out << caption << ": " << text << "\n";
            return false;
        }
        link.setTransport(holder->transport());
        return true;
    };
    hooks.closeTransport = [&]() {
        // The link lets go of the transport before the holder closes it, so it is not left with a
        // pointer to a closed device.
        link.setTransport(nullptr);
        holder->close();
    };
    hooks.startThread = [&]() {
        // The thread is stopped before the event sink is replaced, then started with the new one.
        thread.stop();
        link.setEventSink([&queue](BootEvent e) { queue.push(std::move(e)); });
        thread.start();
    };
    hooks.stopThread = [&](bool sendArmed) { thread.stop(sendArmed); };
    UpdateController controller(link, hooks);

    // The same call works as a toggle: here it connects, and further down it leaves the bootloader
    // again.
    controller.connectClicked();
    if (!controller.linkActive())
        return 1;

    bool fileChecked = false;
    // Failure is the starting value, so leaving the loop by a timeout, a lost device or a missing
    // answer returns 1.
    int status = 1;
    for (;;) {
        BootEvent event;
        // Every command ends in an answer or a no-answer notification; this limit only
        // guards against a transport that hangs.
        if (!queue.pop(event, std::chrono::minutes(5))) {
            out << "Brak odpowiedzi. Sprawdź port COM lub kabel\n";
            break;
        }
        controller.handleEvent(event);
        if (!controller.linkActive())
            break; // device lost
        if (event.kind == BootEvent::Kind::NoAnswer)
            break;
        // Empty until the verification has finished; then true gives exit code 0 and false gives
        // 1.
        if (controller.verified()) {
            status = *controller.verified() ? 0 : 1;
            break;
        }
        // Runs once, on the first event after which the controller is connected. The flag matters
        // because the file content is moved away here and could not be handed over a second time.
        if (controller.connected() && !fileChecked) {
            fileChecked = true;
            controller.fileOpened(std::make_pair(options.file, std::move(*content)));
            if (!controller.updateAllowed()) {
                controller.connectClicked(); // leaves the bootloader; the firmware is untouched
                return 1;
            }
            if (!options.yes) {
                out << "Aktualizować oprogramowanie urządzenia? [t/N] " << std::flush;
                std::string answer;
                std::getline(in, answer);
                // Anything but a clear yes counts as no, including an empty line and the end of
                // the input, where `answer` stays empty. The update has not started yet, so
                // refusing only disconnects.
                if (answer != "t" && answer != "T" && answer != "y" && answer != "Y") {
                    controller.connectClicked();
                    return 1;
                }
            }
            controller.updateClicked();
        }
    }
    // The RunApplication armed after the verification goes out before the link closes.
    for (int i = 0; i < 1000 && link.transmitPending(); ++i)
        clock.sleepMs(1);
    controller.closing();
    return status;
}

} // namespace arvel::flash
