// How the communication thread reports to the user interface. Every call is
// made from the communication thread and must not return before the user
// interface has handled it (in Qt: a blocking queued call into the GUI thread),
// so the buffers it refers to stay still meanwhile. The one exception: a command
// refused by a full queue is told (showMessage, beep) on the thread that queued it. Every call has a harmless
// default, so a front end overrides only what it shows.
#pragma once

#include "status.h"

#include <cstdint>
#include <string>

namespace arvel {

class Configuration;
struct DatabaseImage;

enum class Beep { Information, Error };

// Colour of the transfer progress bar: green while receiving, red while sending.
enum class ProgressColour { Receiving, Sending };

// Block colour of the activity bar.
enum class Activity {
    Idle,       // blue (0, 208, 238)
    Sending,    // red (238, 0, 0)
    Receiving,  // green (0, 238, 0)
    Testing,    // amber (238, 207, 0): tests and restarts
};

// Why the communication thread ended.
enum class EndCode {
    Stopped = 0,             // stopCommThread (terminate request)
    Closed = 77,             // CMD_CLOSE: program exit
    UpdateStarted = 31,      // CMD_START_UPDATE: module went to its bootloader
    RemoteEnded = 59,        // CMD_END_REMOTE
    RemoteSyncFailed = 100,  // ninth failed identification over the bridge (IDS_568)
    UnsupportedModule = 101, // older GSM generation (identity byte 0 or 1)
    UnrecognisedModule = 102,// identity byte of no known family
    PortLost = 103,          // port fault with no way back (remote mode: no USB port to recover)
};

// What identification learnt about the module.
struct ModuleIdentity {
    uint8_t boardType = 0;        // 0 Arvel, 1 Plexa
    uint8_t firmwareVersion = 0;  // x10
    uint8_t hardwareVersion = 0;  // x10
    uint8_t structVersion = 0;    // x10
    std::string moduleId;         // 16 characters
    std::string text1;            // status row 8
    std::string text2;            // status row 9
    bool structTooNew = false;    // layout newer than this program: show the IDS_552/IDS_557 error box
};

enum class WriteConfirm { Declined, NothingToShow, Confirmed };

class CommObserver {
public:
    virtual ~CommObserver() = default;

    // Pop-up in the middle of the window and the same text in the status bar (cleared after 2 s); normal cursor.
    // `id` names the message, which the window and arvelctl tell apart by it: the key of its text, or, for a
    // text made with values (its numbers in their place), the IDS_ key the message has always had; `text` is final.
    virtual void showMessage(const std::string& id, const std::string& text) { (void)id; (void)text; }
    // Status-bar text only (no pop-up).
    virtual void statusText(const std::string& text) { (void)text; }
    // Information or error beep.
    virtual void beep(Beep kind) { (void)kind; }
    // Modal error box (caption `captionId`); used for unsupported modules and the version mismatch.
    virtual void errorBox(const std::string& captionId, const std::string& text) { (void)captionId; (void)text; }
    // Transfer progress bar on at 0 in the given colour; the UI copies transferProgress() into it every 50 ms.
    virtual void progressOn(ProgressColour colour) { (void)colour; }
    // Transfer progress bar off and hidden.
    virtual void progressOff() {}
    // The separate progress window of event/log reading: shown, stepped to `percent`, hidden.
    virtual void progressWindow(bool visible, int percent) { (void)visible; (void)percent; }
    // Activity bar colour and visibility.
    virtual void activity(Activity state, bool visible) { (void)state; (void)visible; }
    // Busy (true) or normal (false) mouse cursor.
    virtual void busy(bool on) { (void)on; }
    // Module identified: activity bar and its timer on, read/write buttons enabled, identity shown.
    virtual void identified(const ModuleIdentity& identity) { (void)identity; }
    // Module lost: controls back to their not-connected state (timer off, activity bar hidden, read/write disabled).
    virtual void connectionLost() {}
    // A status record arrived: draw the online page from `view`, feed `record` to the key-fob window (which may clear its key-fob bytes) and the failure list; add a non-empty `netMonitor` line to the memo.
    virtual void statusUpdated(StatusRecord& record, const StatusView& view, const std::string& netMonitor) { (void)record; (void)view; (void)netMonitor; }
    // A line for the NetMonitor memo outside the status display (self-test reports and their verdict).
    virtual void netMonitorLine(const std::string& line) { (void)line; }
    // The module's image has been split into the records: show them on every page (StructsToPages).
    virtual void configurationRead() {}
    // Nothing changed since the last write: ask IDS_559 + IDS_135 (caption IDS_207); true = Yes, write the whole image.
    virtual bool askWriteUnchanged() { return false; }
    // Before a module write: `config` holds the freshly built image, `moduleImage` what the
    // module holds. Shows what will change and asks; NothingToShow when nothing differs
    // (the unchanged-write question then follows as usual).
    virtual WriteConfirm confirmWrite(const Configuration& config, const DatabaseImage& moduleImage) { (void)config; (void)moduleImage; return WriteConfirm::NothingToShow; }
    // CMD_BACKUP: keep `moduleImage` (null when it could not be read) before it is
    // overwritten (`purpose` kBackupBeforeWrite or kBackupBeforeUpdate). False: stop, the
    // commands queued after it are dropped.
    virtual bool backupModuleImage(const DatabaseImage* moduleImage, int purpose) { (void)moduleImage; (void)purpose; return true; }
    // CMD_READ_ASIDE: what the module holds, read just now (null when the read failed).
    virtual void configurationReadAside(const DatabaseImage* moduleImage) { (void)moduleImage; }
    // Build the image for a module write (StructsToDatabase, which collects the pages); its result: 12400 or 0 on failure.
    virtual uint16_t buildImage(Configuration& config);
    // Event memory read (`count` records in the link's event buffer): ShowEvents.
    virtual void eventsRead(int count) { (void)count; }
    // Measurement log read (`count` records in the link's log buffer): ShowLogs.
    virtual void logsRead(int count) { (void)count; }
    // Plexa user list read into the configuration's table: UserListToPage.
    virtual void userListRead() {}
    // Reply to a virtual SMS: add `text` as a line to the reply box.
    virtual void virtualSmsReply(const std::string& text) { (void)text; }
    // Port discovery switched on or off by the thread (the UI's 1000 ms discovery timer follows it).
    virtual void discoveryEnabled(bool on) { (void)on; }
    // The thread is ending (linkRunning is cleared right after). Not called after CMD_CLOSE (the window is closing).
    virtual void connectionEnded(EndCode code) { (void)code; }
};

} // namespace arvel
