/*
 * Turns a command code into the bytes to send: build gathers the inputs that code needs from the
 * configuration, the link's buffers and the user interface's texts, then leaves the encoding to
 * buildCommandFrame. Configuration reads and writes are prepared by the ConfigTransfer, which also
 * chooses the code a write goes under. The texts are set and copied under one mutex, as the user
 * interface may set them while the thread builds a frame.
 */
#include "framebuilder.h"

#include "commobserver.h"
#include "link.h"
#include "linkbuffers.h"
#include "exchanges/configtransfer.h"

#include "model/configuration.h"
#include "formats/userlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace arvel {

void FrameBuilder::setText(std::string CommandTexts::*field, std::string value)
{
    std::lock_guard lock(textsMutex_);
    texts_.*field = std::move(value);
}

CommandTexts FrameBuilder::texts() const
{
    std::lock_guard lock(textsMutex_);
    return texts_;
}

size_t FrameBuilder::build(int code, int arg, uint8_t* frame)
{
    CommObserver& observer = ctx_.observer;
    Configuration& config = ctx_.config;
    const CommandTexts texts = this->texts();
    FrameInputs in;
    in.remoteMode = ctx_.link.remoteMode;
    int frameCode = code;
    switch (code) {
    case CMD_READ_CONFIG:
        transfer_.prepareRead(in, texts.commPassword);
        break;
    case CMD_WRITE_CONFIG:
        // The write may come back under another code, such as the difference write; 0 means
        // nothing is to be sent, and build returns before a frame is made.
        frameCode = transfer_.prepareWrite(in);
        if (frameCode == 0)
            return 0;
        break;
    case CMD_READ_EVENTS:
    case CMD_READ_LOG:
        observer.busy(true);
        observer.progressOn(ProgressColour::Receiving);
        break;
    case CMD_WRITE_USERS: {
        observer.busy(true);
        observer.progressOn(ProgressColour::Sending);
        // Limited before the narrowing to 16 bits: a count of -1 goes as 0, where the cast alone
        // would give 65535.
        in.userCount = static_cast<uint16_t>(std::clamp(config.userCount, 0, PLEXA_MAX_USERS));
        for (size_t i = 0; i < 3; ++i)
            std::memcpy(in.userListHeader[i].data(), config.users.plexa.entries[i].phone, 16);
        break;
    }
    case CMD_SET_CLOCK:
        observer.busy(true);
        observer.progressOn(ProgressColour::Sending);
        in.clock = clockSource_ ? clockSource_() : localClockNow();
        break;
    case CMD_VIRTUAL_SMS:
        observer.progressOn(ProgressColour::Sending);
        in.virtualSmsText = texts.virtualSms;
        break;
    case CMD_WRITE_ID:
        observer.progressOn(ProgressColour::Sending);
        in.moduleId = texts.moduleId;
        break;
    case CMD_TEST_SMS:
        in.testSmsText = texts.testSms;
        break;
    case CMD_VOICE_FILE:
        in.voiceFileSize = ctx_.buffers.voiceFileSize;
        in.voiceFileName = ctx_.buffers.voiceFileName;
        break;
    default:
        break;
    }
    return buildCommandFrame(frameCode, arg, in, frame);
}

} // namespace arvel
