// The module's data: the event memory and the measurement log (read and cleared) and
// the Plexa user list (written and read), into the link's buffers and the configuration.
#pragma once

#include "exchangecontext.h"

namespace arvel {

class DataReading {
public:
    explicit DataReading(ExchangeContext& context) : ctx_(context) {}

    // The exchange after a sent frame of an event, log or user-list command; false for other codes.
    bool run(int code);

private:
    void readEvents();
    void readLog();
    void deleteLog();
    void writeUsers();
    void readUsers();

    ExchangeContext& ctx_;
};

} // namespace arvel
