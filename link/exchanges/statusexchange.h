// The live status: the status request polled after every command, its answer kept
// in the link's buffers and shown through the observer, and the NetMonitor switch.
#pragma once

#include "exchangecontext.h"

namespace arvel {

class StatusExchange {
public:
    explicit StatusExchange(ExchangeContext& context) : ctx_(context) {}

    // The exchange after a sent frame of CMD_STATUS, CMD_NETMONITOR_ON or
    // CMD_NETMONITOR_OFF; false for other codes.
    bool run(int code);

private:
    void exchangeStatus();

    ExchangeContext& ctx_;
};

} // namespace arvel
