#include "link/komunikacja.h"

#include "link/blocktransfer.h"

#include "config/configuration.h"

namespace arvel {

bool Komunikacja::exchangeReadConfig()
{
    observer_.activity(Activity::Receiving, true);
    observer_.progressOn(ProgressColour::Receiving);
    say("IDS_579");
    auto done = [this] {
        observer_.progressOff();
        observer_.busy(false);
        observer_.activity(Activity::Idle, true);
    };
    if (!link_.remoteMode && waitAck(link_, 10) == 2) {
        say("IDS_580");
        observer_.beep(Beep::Error);
        done();
        return false;
    }
    observer_.progressOn(ProgressColour::Receiving);
    // Received aside: an incomplete read leaves the current image and the records as they were.
    auto scratch = std::make_unique<Configuration>();
    const int n = receiveBlock(link_, scratch->image.bytes(), DB_IMAGE_SIZE);
    if (n == static_cast<int>(DB_IMAGE_SIZE)) {
        // Every complete image is taken (no CRC check). A module of another layout
        // may lack a label: DatabaseToStructs then fills the records before it and
        // keeps the others, as a file load does. The message comes once the
        // records and pages hold the image, so whoever reacts to it sees what was read.
        setModuleImage(&scratch->image);
        if (!readAside_) {
            config_.image = scratch->image;
            config_.DatabaseToStructs();
            observer_.configurationRead();
            say("IDS_133");
            observer_.beep(Beep::Information);
        }
    } else {
        say("IDS_582");
        observer_.beep(Beep::Error);
    }
    done();
    return n == static_cast<int>(DB_IMAGE_SIZE);
}

void Komunikacja::setModuleImage(const DatabaseImage* image)
{
    std::lock_guard lock(imageMutex_);
    if (image)
        moduleImage_ = std::make_unique<DatabaseImage>(*image);
    else
        moduleImage_.reset();
}

bool Komunikacja::moduleImageKnown() const
{
    std::lock_guard lock(imageMutex_);
    return moduleImage_ != nullptr;
}

std::unique_ptr<DatabaseImage> Komunikacja::moduleImage() const
{
    std::lock_guard lock(imageMutex_);
    return moduleImage_ ? std::make_unique<DatabaseImage>(*moduleImage_) : nullptr;
}

// The module's configuration is read aside when unknown, then kept by the observer;
// when it declines to go on, what was queued after the backup is dropped.
void Komunikacja::runBackup(int purpose, uint8_t* frame)
{
    if (!moduleImageKnown())
        readConfigAside(frame);
    // Before a write the user first sees what changes: the backup is kept only once the
    // write goes ahead (buildCommand).
    if (purpose == kBackupBeforeWrite && queueLength() > 0) {
        backupBeforeWrite_ = true;
        return;
    }
    const auto held = moduleImage();
    if (!observer_.backupModuleImage(held.get(), purpose))
        clearQueue();
}

// The module's configuration into moduleImage_ alone; false when it could not be read.
bool Komunikacja::readConfigAside(uint8_t* frame)
{
    readAside_ = true;
    bool read = false;
    const size_t length = buildCommand(CMD_READ_CONFIG, 0, frame);
    if (length == 0 || link_.portFault || sendBlock(link_, frame, length) < 1) {
        ++errorCount_;
        observer_.busy(false);
    } else {
        errorCount_ = 0;
        read = exchangeReadConfig();
    }
    readAside_ = false;
    return read;
}

void Komunikacja::exchangeWriteConfig(int code)
{
    observer_.activity(Activity::Sending, true);
    say("IDS_572");
    int s;
    if (code == CMD_WRITE_CONFIG_DIFF)
        s = sendBlock(link_, config_.diffBuffer.data(), static_cast<size_t>(pendingDiffLength_));
    else
        s = sendBlock(link_, config_.image.bytes(), DB_IMAGE_SIZE);
    // The state is settled before the outcome is told.
    if (s > 0 && waitAck(link_, 10) == 1) {
        fullWriteRequired_ = false;
        setModuleImage(&config_.image);
        observer_.beep(Beep::Information);
        say("IDS_573");
    } else {
        // A write that failed part-way leaves the module's image unknown.
        setModuleImage(nullptr);
        config_.ClearImage();
        config_.InitDatabaseHeader();
        fullWriteRequired_ = true;
        observer_.beep(Beep::Error);
        say("IDS_578");
    }
    observer_.progressOff();
    observer_.busy(false);
    observer_.activity(Activity::Idle, true);
}

} // namespace arvel
