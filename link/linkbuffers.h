// Buffers that the exchanges fill and the display calls read.
#pragma once

#include "commobserver.h"
#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arvel {

struct LinkBuffers {
    static constexpr size_t kEventRecord = 64;
    static constexpr size_t kEventRecords = 1200;
    static constexpr size_t kEventPage = 6400;
    static constexpr size_t kLogRecord = 32;
    static constexpr size_t kLogBytes = 543680;
    static constexpr size_t kLogPage = 11200;
    static constexpr size_t kUserListText = 100000;
    static constexpr size_t kVoiceFileMax = 65534;

    StatusRecord statusRecord{};
    std::string netMonitorText;
    std::vector<uint8_t> events = std::vector<uint8_t>(kEventRecords * kEventRecord);
    int32_t eventCount = 0;
    std::vector<uint8_t> log = std::vector<uint8_t>(kLogBytes);
    int32_t logCount = 0;           // records in `log`
    int32_t logReported = 0;        // records the module said it holds (more than a read brings when full)
    std::vector<char> userListText = std::vector<char>(kUserListText);
    std::vector<uint8_t> voiceFile = std::vector<uint8_t>(kVoiceFileMax);
    uint16_t voiceFileSize = 0;
    std::string voiceFileName;       // "1.amr" … "8.amr"
    std::string selfTestReport;      // last self-test or resistance report
    ModuleIdentity identity;
};

} // namespace arvel
