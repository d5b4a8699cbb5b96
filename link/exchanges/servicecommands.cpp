#include "link/komunikacja.h"

#include "link/blocktransfer.h"

#include "config/texts.h"
#include "config/translations.h"

#include <algorithm>

namespace arvel {

namespace {

std::string zeroText(const uint8_t* p, size_t max)
{
    size_t n = 0;
    while (n < max && p[n])
        ++n;
    return ansiToUtf8(std::string(reinterpret_cast<const char*>(p), n));
}

} // namespace

void Komunikacja::exchangeAck(int seconds, const char* okId, const char* failId, bool errorBeepOnFail)
{
    const int a = waitAck(link_, seconds);
    if (a == 1) {
        say(okId);
        observer_.beep(Beep::Information);
    } else {
        if (failId)
            say(failId);
        if (errorBeepOnFail)
            observer_.beep(Beep::Error);
    }
}

void Komunikacja::exchangeVoiceFile()
{
    observer_.activity(Activity::Sending, true);
    const size_t size = std::min<size_t>(buffers_.voiceFileSize, buffers_.voiceFile.size());
    size_t pos = 0;
    bool ok = true;
    for (size_t i = 0; i < size / 1024; ++i) {
        if (sendBlock(link_, buffers_.voiceFile.data() + pos, 1024) < 0) {
            ok = false;
            break;
        }
        pos += 1024;
        sleep(100);
    }
    // After a failed piece the rest would land at the wrong place: it is not sent.
    if (ok && size % 1024 && sendBlock(link_, buffers_.voiceFile.data() + pos, size % 1024) < 0)
        ok = false;
    observer_.activity(Activity::Idle, true);
    if (ok) {
        say("IDS_190");
    } else {
        observer_.beep(Beep::Error);
        say("IDS_148");
    }
}

void Komunikacja::exchangeSelfTest()
{
    observer_.busy(true);
    observer_.activity(Activity::Testing, true);
    sleep(4000);
    std::array<uint8_t, 1025> report{};
    const int n = receiveBlock(link_, report.data(), 1024);
    if (n < 1) {
        observer_.beep(Beep::Error);
    } else {
        const std::string text = zeroText(report.data(), static_cast<size_t>(n));
        buffers_.selfTestReport = text;
        buffers_.netMonitorText = text;
        observer_.netMonitorLine(text);
        if (text.find("blad") != std::string::npos) {
            observer_.beep(Beep::Error);
            const std::string msg = tr("selftest.failed");
            observer_.netMonitorLine(msg);
            sayText("selftest.failed", msg);
        } else {
            observer_.beep(Beep::Information);
            say("selftest.ok");
        }
    }
    observer_.activity(Activity::Idle, true);
    observer_.busy(false);
}

void Komunikacja::exchangeVirtualSms()
{
    std::array<uint8_t, 1025> reply{};
    for (int i = 0; i < 3; ++i) {
        const int n = receiveBlock(link_, reply.data(), 1024);
        if (n >= 0) {
            observer_.virtualSmsReply(zeroText(reply.data(), static_cast<size_t>(n)));
            observer_.beep(Beep::Information);
            break;
        }
    }
    observer_.progressOff();
}

} // namespace arvel
