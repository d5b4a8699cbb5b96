#include "link/komunikacja.h"

#include "link/blocktransfer.h"

#include "config/configuration.h"

#include <cstring>

namespace arvel {

void Komunikacja::exchangeStatus()
{
    if (link_.remoteMode)
        say("IDS_583");
    else
        observer_.progressOff();
    std::array<uint8_t, kStatusAnswerCapacity + 1> answer{};
    const int n = receiveBlock(link_, answer.data(), kStatusAnswerCapacity);
    if (n < 1) {
        ++errorCount_;
        link_.linkDrain();
        return;
    }
    std::memcpy(&buffers_.statusRecord, answer.data(), sizeof(StatusRecord));
    if (buffers_.statusRecord.networkFlags & 0x80) {
        const size_t avail = n > static_cast<int>(kNetMonitorOffset) ? static_cast<size_t>(n) - kNetMonitorOffset : 0;
        buffers_.netMonitorText = netMonitorText(answer.data() + kNetMonitorOffset, avail, netMonitorTimestamp());
    } else {
        buffers_.netMonitorText.clear();
    }
    std::array<uint8_t, 8> hardTypes{};
    for (size_t i = 0; i < 8; ++i)
        hardTypes[i] = config_.input.inputs[i].hardType;
    try {
        const StatusView view = decodeStatus(buffers_.statusRecord, hardTypes);
        observer_.statusUpdated(buffers_.statusRecord, view, buffers_.netMonitorText);
    } catch (...) {
        say("IDS_171");
    }
    if (link_.remoteMode)
        say("IDS_584");
}

} // namespace arvel
