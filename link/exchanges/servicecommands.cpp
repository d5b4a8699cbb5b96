/*
 * Finishes the service commands once their frame has gone: run picks the exchange by code, which
 * may wait for an acknowledgement, read a reply block or send voice data, and then reports through
 * the observer. The exchanges run on the communication thread, so their waits hold up the commands
 * queued behind them. Busy state and progress bar may already be on from FrameBuilder::build, and
 * the exchanges concerned switch them off again.
 */
#include "servicecommands.h"

#include "link/blocktransfer.h"
#include "link/commandqueue.h"
#include "link/commands.h"
#include "link/commobserver.h"
#include "link/linkbuffers.h"

#include "model/recordtext.h"
#include "translation/translations.h"

#include <algorithm>
#include <array>

namespace arvel {

namespace {

// Takes the bytes before the first zero, or `max` of them when there is none, so a block without a
// terminator is not read past its end.
std::string zeroText(const uint8_t* p, size_t max)
{
    size_t n = 0;
    while (n < max && p[n])
        ++n;
    return ansiToUtf8(std::string(reinterpret_cast<const char*>(p), n));
}

} // namespace

bool ServiceCommands::run(int code)
{
    switch (code) {
    case CMD_SET_CLOCK: setClock(); return true;
    // The null id keeps a missing acknowledgement silent here; the test messages below report it
    // with a text and an error beep.
    case CMD_ENTER_PIN: ctx_.ackOutcome(10, "IDS_589", nullptr, false); return true;
    case CMD_TEST_SMS: ctx_.ackOutcome(20, "IDS_86", "IDS_588", true); return true;
    case CMD_TEST_EMAIL: ctx_.ackOutcome(20, "IDS_86a", "IDS_588a", true); return true;
    case CMD_VIRTUAL_SMS: virtualSms(); return true;
    case CMD_SELF_TEST:
    case CMD_INPUT_RESISTANCE: selfTest(); return true;
    case CMD_MODEM_RESTART: modemRestart(); return true;
    case CMD_WRITE_ID: writeId(); return true;
    case CMD_RESET_CODES: resetCodes(); return true;
    case CMD_VOICE_FILE: voiceFile(); return true;
    default: return false;
    }
}

void ServiceCommands::setClock()
{
    if (waitAck(ctx_.link, 2) == 1) {
        ctx_.observer.beep(Beep::Information);
        ctx_.say("IDS_590");
    }
    // Both were switched on when the frame was built, so they go off with or without an
    // acknowledgement; without one no message appears.
    ctx_.observer.busy(false);
    ctx_.observer.progressOff();
}

void ServiceCommands::modemRestart()
{
    CommObserver& observer = ctx_.observer;
    if (waitAck(ctx_.link, 10) == 1) {
        observer.activity(Activity::Testing, true);
        ctx_.say("IDS_602");
        observer.beep(Beep::Information);
        ctx_.sleep(2000);
        observer.activity(Activity::Idle, true);
    } else {
        observer.beep(Beep::Error);
    }
}

void ServiceCommands::writeId()
{
    const bool ok = waitAck(ctx_.link, 1) == 1;
    ctx_.say(ok ? "id.written" : "id.writefailed");
    ctx_.observer.beep(ok ? Beep::Information : Beep::Error);
    ctx_.observer.progressOff();
    // Only queued here: the thread takes them up after this exchange returns, the restart last.
    ctx_.queue.push(CMD_WRITE_CONFIG);
    ctx_.queue.push(CMD_CLEAR_EVENTS);
    ctx_.queue.push(CMD_MODULE_RESTART);
}

void ServiceCommands::resetCodes()
{
    // The frame alone, unanswered: what can be told is that it went, and what follows.
    ctx_.say("IDS_CODES_RESET");
    ctx_.observer.beep(Beep::Information);
}

void ServiceCommands::voiceFile()
{
    CommObserver& observer = ctx_.observer;
    LinkBuffers& buffers = ctx_.buffers;
    observer.activity(Activity::Sending, true);
    // Capped at the buffer's length, so that no piece is read from beyond it.
    const size_t size = std::min<size_t>(buffers.voiceFileSize, buffers.voiceFile.size());
    size_t pos = 0;
    bool ok = true;
    // Whole pieces of 1024 bytes go first and the remainder after the loop: 2500 bytes go as 1024,
    // 1024 and 452.
    for (size_t i = 0; i < size / 1024; ++i) {
        if (sendBlock(ctx_.link, buffers.voiceFile.data() + pos, 1024) < 0) {
            ok = false;
            break;
        }
        pos += 1024;
        ctx_.sleep(100);
    }
    // After a failed piece the rest would land at the wrong place: it is not sent.
    if (ok && size % 1024 && sendBlock(ctx_.link, buffers.voiceFile.data() + pos, size % 1024) < 0)
        ok = false;
    observer.activity(Activity::Idle, true);
    if (ok) {
        ctx_.say("IDS_190");
    } else {
        observer.beep(Beep::Error);
        ctx_.say("IDS_148");
    }
}

void ServiceCommands::selfTest()
{
    CommObserver& observer = ctx_.observer;
    observer.busy(true);
    observer.activity(Activity::Testing, true);
    ctx_.sleep(4000);
    std::array<uint8_t, 1025> report{};
    const int n = receiveBlock(ctx_.link, report.data(), 1024);
    if (n < 1) {
        observer.beep(Beep::Error);
    } else {
        const std::string text = zeroText(report.data(), static_cast<size_t>(n));
        ctx_.buffers.selfTestReport = text;
        ctx_.buffers.netMonitorText = text;
        observer.netMonitorLine(text);
        // The report's own text decides: lower-case "blad" anywhere in it means failure, and any
        // other non-empty block counts as passed.
        if (text.find("blad") != std::string::npos) {
            observer.beep(Beep::Error);
            const std::string msg = tr("selftest.failed");
            observer.netMonitorLine(msg);
            ctx_.sayText("selftest.failed", msg);
        } else {
            observer.beep(Beep::Information);
            ctx_.say("selftest.ok");
        }
    }
    observer.activity(Activity::Idle, true);
    observer.busy(false);
}

void ServiceCommands::virtualSms()
{
    std::array<uint8_t, 1025> reply{};
    for (int i = 0; i < 3; ++i) {
        const int n = receiveBlock(ctx_.link, reply.data(), 1024);
        // An empty reply (0) is accepted and passed on as empty text; only a negative result is
        // tried again, three reads at most, after which just the progress bar goes off.
        if (n >= 0) {
            ctx_.observer.virtualSmsReply(zeroText(reply.data(), static_cast<size_t>(n)));
            ctx_.observer.beep(Beep::Information);
            break;
        }
    }
    ctx_.observer.progressOff();
}

} // namespace arvel
