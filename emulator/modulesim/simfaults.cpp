/*
 * Sends acknowledgements, replacing 1 with 0 while refusals are on, and starts an armed drop's
 * countdown.
 */
#include "modulesim_impl.h"

namespace arvel::sim {

bool ModuleSimulator::Impl::ack(int32_t value)
{
    if (refuseAcks && value == 1)
        value = 0;
    return sendAck(link, value) > 0;
}

void ModuleSimulator::Impl::armDrop()
{
    const long d = dropAfter.exchange(-1);
    dropCountdown = d;
}

} // namespace arvel::sim
