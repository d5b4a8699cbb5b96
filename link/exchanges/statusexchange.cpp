/*
 * Reads the module's answer to a status request, keeps its record and NetMonitor text in the
 * link's buffers, and passes both with the decoded view to the observer. Without an answer it
 * raises the shared error count and leaves the last record in place. The NetMonitor switch
 * commands only wait for an acknowledgement.
 */
#include "statusexchange.h"

#include "link/blocktransfer.h"
#include "link/commands.h"
#include "link/commobserver.h"
#include "link/linkbuffers.h"

#include "model/configuration.h"

#include <array>
#include <cstring>

namespace arvel {

bool StatusExchange::run(int code)
{
    switch (code) {
    case CMD_STATUS: exchangeStatus(); return true;
    case CMD_NETMONITOR_ON: ctx_.ackOutcome(3, "IDS_585", nullptr, false); return true;
    case CMD_NETMONITOR_OFF: ctx_.ackOutcome(3, "IDS_586", nullptr, false); return true;
    default: return false;
    }
}

void StatusExchange::exchangeStatus()
{
    Link& link = ctx_.link;
    LinkBuffers& buffers = ctx_.buffers;
    if (link.remoteMode)
        ctx_.say("IDS_583");
    else
        ctx_.observer.progressOff();
    // Zeroed so that a short answer leaves zeros in the record fields it does not reach.
    std::array<uint8_t, kStatusAnswerCapacity + 1> answer{};
    const int n = receiveBlock(link, answer.data(), kStatusAnswerCapacity);
    if (n < 1) {
        ++ctx_.errorCount;
        link.linkDrain();
        return;
    }
    std::memcpy(&buffers.statusRecord, answer.data(), sizeof(StatusRecord));
    if (buffers.statusRecord.networkFlags & 0x80) {
        // An answer ending at or before the offset gives 0 rather than a wrapped unsigned
        // difference; one ending 10 bytes past it gives 10.
        const size_t avail = n > static_cast<int>(kNetMonitorOffset) ? static_cast<size_t>(n) - kNetMonitorOffset : 0;
        buffers.netMonitorText = netMonitorText(answer.data() + kNetMonitorOffset, avail, netMonitorTimestamp());
    } else {
        buffers.netMonitorText.clear();
    }
    std::array<uint8_t, 8> hardTypes{};
    for (size_t i = 0; i < 8; ++i)
        hardTypes[i] = ctx_.config.input.inputs[i].hardType;
    try {
        const StatusView view = decodeStatus(buffers.statusRecord, hardTypes);
        ctx_.observer.statusUpdated(buffers.statusRecord, view, buffers.netMonitorText);
    } catch (...) {
        // A failure in decoding or in the observer's handling ends this update only; the record
        // stays stored.
        ctx_.say("IDS_171");
    }
    if (link.remoteMode)
        ctx_.say("IDS_584");
}

} // namespace arvel
