#include "configtransfer.h"

#include "link/blocktransfer.h"
#include "link/commandqueue.h"
#include "link/commands.h"
#include "link/commobserver.h"
#include "link/linkbuffers.h"

#include "model/configuration.h"
#include "model/recordtext.h"

#include <utility>

namespace arvel {

// ---------------------------------------------------------------------------
// Frames

void ConfigTransfer::prepareRead(FrameInputs& in, const std::string& commPassword)
{
    ctx_.observer.busy(true);
    if (ctx_.link.remoteMode)
        ctx_.observer.progressOn(ProgressColour::Receiving);
    in.commPassword = commPassword.empty() ? fieldAnsi(ctx_.config.comm.commPassword) : commPassword;
}

int ConfigTransfer::prepareWrite(FrameInputs& in)
{
    CommObserver& observer = ctx_.observer;
    Configuration& config = ctx_.config;
    int frameCode = CMD_WRITE_CONFIG;
    const bool backup = std::exchange(backupBeforeWrite_, false);
    observer.busy(true);
    observer.progressOn(ProgressColour::Sending);
    if (observer.buildImage(config) == 0)
        return 0;
    const auto held = moduleImage();
    const WriteConfirm answer = held ? observer.confirmWrite(config, *held) : WriteConfirm::NothingToShow;
    if (answer == WriteConfirm::Declined) {
        observer.busy(false);
        observer.progressOff();
        return 0;
    }
    observer.busy(true);
    in.imageLength = static_cast<uint16_t>(DB_IMAGE_SIZE);
    if (!statusWantsWholeImage(ctx_.buffers.statusRecord) && !fullWriteRequired_) {
        const int d = config.DatabaseDiff();
        if (d == 0) {
            // Changes the user has just confirmed go whole even when the image matches
            // the one built last (a save to a file in between): "nothing changed" would be wrong.
            if (answer != WriteConfirm::Confirmed) {
                observer.beep(Beep::Information);
                if (!observer.askWriteUnchanged()) {
                    observer.busy(false);
                    observer.progressOff();
                    return 0;
                }
                observer.busy(true);
            }
        } else if (d > 0 && d <= static_cast<int>(DB_DIFF_SIZE)) {
            frameCode = CMD_WRITE_CONFIG_DIFF;
            in.imageLength = static_cast<uint16_t>(d);
        }
    }
    // The write goes ahead: what the module holds is kept first; no backup, no write.
    if (backup && !observer.backupModuleImage(held.get(), kBackupBeforeWrite)) {
        observer.busy(false);
        observer.progressOff();
        return 0;
    }
    pendingDiffLength_ = frameCode == CMD_WRITE_CONFIG_DIFF ? in.imageLength : 0;
    in.imageCrc = DatabaseCrc(config.image.bytes(), DB_IMAGE_SIZE - 4);
    return frameCode;
}

// ---------------------------------------------------------------------------
// Exchanges

bool ConfigTransfer::run(int code)
{
    switch (code) {
    case CMD_READ_CONFIG: exchangeRead(); return true;
    case CMD_WRITE_CONFIG:
    case CMD_WRITE_CONFIG_DIFF: exchangeWrite(code); return true;
    default: return false;
    }
}

bool ConfigTransfer::runQueueOnly(int code, int arg)
{
    if (code == CMD_BACKUP) {
        backup(arg);
    } else if (code == CMD_READ_ASIDE) {
        const bool read = readAside();
        const auto held = read ? moduleImage() : nullptr;
        ctx_.observer.configurationReadAside(held.get());
    } else {
        return false;
    }
    return true;
}

bool ConfigTransfer::exchangeRead()
{
    CommObserver& observer = ctx_.observer;
    observer.activity(Activity::Receiving, true);
    observer.progressOn(ProgressColour::Receiving);
    ctx_.say("IDS_579");
    if (!ctx_.link.remoteMode && waitAck(ctx_.link, 10) == 2) {
        ctx_.say("IDS_580");
        observer.beep(Beep::Error);
        ctx_.done();
        return false;
    }
    observer.progressOn(ProgressColour::Receiving);
    // Received aside: an incomplete read leaves the current image and the records as they were.
    auto scratch = std::make_unique<Configuration>();
    const int n = receiveBlock(ctx_.link, scratch->image.bytes(), DB_IMAGE_SIZE);
    if (n == static_cast<int>(DB_IMAGE_SIZE)) {
        // Every complete image is taken (no CRC check). A module of another layout
        // may lack a label: DatabaseToStructs then fills the records before it and
        // keeps the others, as a file load does. The message comes once the
        // records and pages hold the image, so whoever reacts to it sees what was read.
        setModuleImage(&scratch->image);
        if (!readAside_) {
            ctx_.config.image = scratch->image;
            ctx_.config.DatabaseToStructs();
            observer.configurationRead();
            ctx_.say("IDS_133");
            observer.beep(Beep::Information);
        }
    } else {
        ctx_.say("IDS_582");
        observer.beep(Beep::Error);
    }
    ctx_.done();
    return n == static_cast<int>(DB_IMAGE_SIZE);
}

void ConfigTransfer::setModuleImage(const DatabaseImage* image)
{
    std::lock_guard lock(imageMutex_);
    if (image)
        moduleImage_ = std::make_unique<DatabaseImage>(*image);
    else
        moduleImage_.reset();
}

bool ConfigTransfer::moduleImageKnown() const
{
    std::lock_guard lock(imageMutex_);
    return moduleImage_ != nullptr;
}

std::unique_ptr<DatabaseImage> ConfigTransfer::moduleImage() const
{
    std::lock_guard lock(imageMutex_);
    return moduleImage_ ? std::make_unique<DatabaseImage>(*moduleImage_) : nullptr;
}

// The module's configuration is read aside when unknown, then kept by the observer;
// when it declines to go on, what was queued after the backup is dropped.
void ConfigTransfer::backup(int purpose)
{
    if (!moduleImageKnown())
        readAside();
    // Before a write the user first sees what changes: the backup is kept only once the
    // write queued after it goes ahead (prepareWrite). Without a write waiting (a status
    // request may be) it is kept now.
    if (purpose == kBackupBeforeWrite && ctx_.queue.waiting(CMD_WRITE_CONFIG)) {
        backupBeforeWrite_ = true;
        return;
    }
    const auto held = moduleImage();
    if (!ctx_.observer.backupModuleImage(held.get(), purpose))
        ctx_.queue.clear();
}

// The module's configuration into moduleImage_ alone; false when it could not be read.
bool ConfigTransfer::readAside()
{
    readAside_ = true;
    bool read = false;
    if (ctx_.sendCommand(CMD_READ_CONFIG, 0) == 0)
        ctx_.observer.busy(false);
    else
        read = exchangeRead();
    readAside_ = false;
    return read;
}

void ConfigTransfer::exchangeWrite(int code)
{
    CommObserver& observer = ctx_.observer;
    Configuration& config = ctx_.config;
    observer.activity(Activity::Sending, true);
    ctx_.say("IDS_572");
    int s;
    if (code == CMD_WRITE_CONFIG_DIFF)
        s = sendBlock(ctx_.link, config.diffBuffer.data(), static_cast<size_t>(pendingDiffLength_));
    else
        s = sendBlock(ctx_.link, config.image.bytes(), DB_IMAGE_SIZE);
    // The state is settled before the outcome is told.
    if (s > 0 && waitAck(ctx_.link, 10) == 1) {
        fullWriteRequired_ = false;
        setModuleImage(&config.image);
        observer.beep(Beep::Information);
        ctx_.say("IDS_573");
    } else {
        // A write that failed part-way leaves the module's image unknown.
        setModuleImage(nullptr);
        config.ClearImage();
        config.InitDatabaseHeader();
        fullWriteRequired_ = true;
        observer.beep(Beep::Error);
        ctx_.say("IDS_578");
    }
    ctx_.done();
}

} // namespace arvel
