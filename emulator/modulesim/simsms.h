// SMS control as the module answers it: "CODE command [arguments]", the code being the
// user password of the configuration it holds. The manager sends such a text as a
// virtual SMS and shows the reply.
#pragma once

#include "simconfiguration.h"
#include "simcontext.h"
#include "simstatus.h"

#include <cstdint>
#include <string>

namespace arvel::sim {

class SimSms {
public:
    SimSms(SimContext& sim, const SimConfiguration& configuration, SimStatus& status);

    // The command: the text it carries is answered on the link.
    void answer(const uint8_t* cmd, int length);

private:
    // The module's reply to a text, in plain ASCII as it sends it by SMS.
    std::string reply(const std::string& text);

    SimContext& sim_;
    const SimConfiguration& configuration_;
    SimStatus& status_;
};

} // namespace arvel::sim
