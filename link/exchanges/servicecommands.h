// The module's service commands: the clock, the PIN, test messages, remote SMS commands,
// self-tests, the modem restart, the module ID, the codes reset and voice messages.
#pragma once

#include "exchangecontext.h"

namespace arvel {

class ServiceCommands {
public:
    explicit ServiceCommands(ExchangeContext& context) : ctx_(context) {}

    // The exchange after a sent frame of one of the service commands; false for other codes.
    bool run(int code);

private:
    void setClock();
    void modemRestart();
    void writeId();
    void resetCodes();
    void voiceFile();
    void selfTest();
    void virtualSms();

    ExchangeContext& ctx_;
};

} // namespace arvel
