#include "komunikacja.h"

#include "config/configuration.h"
#include "config/texts.h"
#include "config/userlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace arvel {

// ---------------------------------------------------------------------------
// Frames

void Komunikacja::setCommandText(std::string CommandTexts::*field, std::string value)
{
    std::lock_guard lock(textsMutex_);
    texts_.*field = std::move(value);
}

CommandTexts Komunikacja::commandTexts() const
{
    std::lock_guard lock(textsMutex_);
    return texts_;
}

size_t Komunikacja::buildCommand(int code, int arg, uint8_t* frame)
{
    const CommandTexts texts = commandTexts();
    FrameInputs in;
    in.remoteMode = link_.remoteMode;
    int frameCode = code;
    switch (code) {
    case CMD_READ_CONFIG:
        observer_.busy(true);
        if (link_.remoteMode)
            observer_.progressOn(ProgressColour::Receiving);
        in.commPassword = texts.commPassword.empty() ? fieldAnsi(config_.comm.commPassword) : texts.commPassword;
        break;
    case CMD_WRITE_CONFIG: {
        const bool backup = std::exchange(backupBeforeWrite_, false);
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Sending);
        if (observer_.buildImage(config_) == 0)
            return 0;
        const auto held = moduleImage();
        const WriteConfirm answer = held ? observer_.confirmWrite(config_, *held) : WriteConfirm::NothingToShow;
        if (answer == WriteConfirm::Declined) {
            observer_.busy(false);
            observer_.progressOff();
            return 0;
        }
        observer_.busy(true);
        in.imageLength = static_cast<uint16_t>(DB_IMAGE_SIZE);
        if (!statusWantsWholeImage(buffers_.statusRecord) && !fullWriteRequired_) {
            const int d = config_.DatabaseDiff();
            if (d == 0) {
                // Changes the user has just confirmed go whole even when the image matches
                // the one built last (a save to a file in between): "nothing changed" would be wrong.
                if (answer != WriteConfirm::Confirmed) {
                    observer_.beep(Beep::Information);
                    if (!observer_.askWriteUnchanged()) {
                        observer_.busy(false);
                        observer_.progressOff();
                        return 0;
                    }
                    observer_.busy(true);
                }
            } else if (d > 0 && d <= static_cast<int>(DB_DIFF_SIZE)) {
                frameCode = CMD_WRITE_CONFIG_DIFF;
                in.imageLength = static_cast<uint16_t>(d);
            }
        }
        // The write goes ahead: what the module holds is kept first; no backup, no write.
        if (backup && !observer_.backupModuleImage(held.get(), kBackupBeforeWrite)) {
            observer_.busy(false);
            observer_.progressOff();
            return 0;
        }
        pendingDiffLength_ = frameCode == CMD_WRITE_CONFIG_DIFF ? in.imageLength : 0;
        in.imageCrc = DatabaseCrc(config_.image.bytes(), DB_IMAGE_SIZE - 4);
        break;
    }
    case CMD_READ_EVENTS:
    case CMD_READ_LOG:
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Receiving);
        break;
    case CMD_WRITE_USERS: {
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Sending);
        in.userCount = static_cast<uint16_t>(std::clamp(config_.userCount, 0, PLEXA_MAX_USERS));
        for (size_t i = 0; i < 3; ++i)
            std::memcpy(in.userListHeader[i].data(), config_.users.plexa.entries[i].phone, 16);
        break;
    }
    case CMD_SET_CLOCK:
        observer_.busy(true);
        observer_.progressOn(ProgressColour::Sending);
        in.clock = clockSource ? clockSource() : localClockNow();
        break;
    case CMD_VIRTUAL_SMS:
        observer_.progressOn(ProgressColour::Sending);
        in.virtualSmsText = texts.virtualSms;
        break;
    case CMD_WRITE_ID:
        observer_.progressOn(ProgressColour::Sending);
        in.moduleId = texts.moduleId;
        break;
    case CMD_TEST_SMS:
        in.testSmsText = texts.testSms;
        break;
    case CMD_VOICE_FILE:
        in.voiceFileSize = buffers_.voiceFileSize;
        in.voiceFileName = buffers_.voiceFileName;
        break;
    default:
        break;
    }
    return buildCommandFrame(frameCode, arg, in, frame);
}

} // namespace arvel
