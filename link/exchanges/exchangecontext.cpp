/*
 * Carries out the steps the exchanges share on the communication thread: messages handed to the
 * observer under their text id, pauses that notice a stop request, and the display changes and
 * beeps that close an exchange.
 */
#include "exchangecontext.h"

#include "link/blocktransfer.h"
#include "link/commobserver.h"

#include "translation/translations.h"

#include <algorithm>

namespace arvel {

void ExchangeContext::say(const std::string& id)
{
    observer.showMessage(id, tr(id));
}

void ExchangeContext::sayText(const std::string& id, const std::string& text)
{
    observer.showMessage(id, text);
}

void ExchangeContext::sleep(int ms)
{
    Clock& clock = link.clock();
    const int64_t end = clock.nowMs() + ms;
    for (;;) {
        if (stop_)
            return;
        const int64_t left = end - clock.nowMs();
        if (left <= 0)
            return;
        // Sleeps at most 50 ms at a time so that the stop flag is looked at in between: 120 ms
        // goes as 50, 50 and 20.
        clock.sleepMs(std::min<int64_t>(left, 50));
    }
}

void ExchangeContext::done()
{
    observer.progressOff();
    observer.busy(false);
    observer.activity(Activity::Idle, true);
}

void ExchangeContext::ackOutcome(int seconds, const char* okId, const char* failId, bool errorBeepOnFail)
{
    const int a = waitAck(link, seconds);
    if (a == 1) {
        say(okId);
        observer.beep(Beep::Information);
    } else {
        if (failId)
            say(failId);
        if (errorBeepOnFail)
            observer.beep(Beep::Error);
    }
}

} // namespace arvel
