/*
 * Makes up event and measurement records with times counted back from now, oldest first, and sends
 * them as a count followed by fixed-size pages. makeEvents() and makeLog() take no lock, so make()
 * belongs before commands are served. After that, records are copied or changed under sim_.m, and
 * the link is used once the lock is released.
 */
#include "simeventlog.h"

#include "platform/localtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace arvel::sim {

namespace {

// Writes six bytes: year since 2000, month from 1, day, hour, minute, second. A tm_year of 127 is
// stored as 27.
void putTime(uint8_t* p, std::tm tm)
{
    p[0] = static_cast<uint8_t>(tm.tm_year + 1900 - 2000);
    p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    p[2] = static_cast<uint8_t>(tm.tm_mday);
    p[3] = static_cast<uint8_t>(tm.tm_hour);
    p[4] = static_cast<uint8_t>(tm.tm_min);
    p[5] = static_cast<uint8_t>(tm.tm_sec);
}

} // namespace

SimEventLog::SimEventLog(SimContext& sim) : sim_(sim) {}

void SimEventLog::make(int eventCount, int logCount)
{
    makeEvents(eventCount);
    makeLog(logCount);
}

void SimEventLog::makeEvents(int count)
{
    // Every code of the event table in turn (1..89, with 38 and 57 that have no
    // entry), then code 0 and three unknown codes; one record every 7 minutes back
    // from now, the parameters varying from record to record.
    static const int8_t extra[] = {0, 95, 127, -3};
    // The entries are one byte each, so sizeof gives their number and the cycle is 93 records
    // long.
    const int cycle = 89 + static_cast<int>(sizeof extra);
    const int n = std::clamp(count, 0, 1200);
    events_.assign(static_cast<size_t>(n), {});
    const std::time_t now = std::time(nullptr);
    const char* phones[] = {"+48600100200", "+48501234567", "+420602111222"};
    for (int i = 0; i < n; ++i) {
        auto& r = events_[static_cast<size_t>(i)];
        r[0] = i == 0 ? 0xFF : 0;
        // Record 0 is the oldest, n times 420 seconds back; the last one is seven minutes old.
        std::time_t t = now - static_cast<std::time_t>(n - i) * 420;
        std::tm tm{};
        localTime(t, tm);
        putTime(r.data() + 1, tm);
        // The position in the cycle picks the code, and the round varies the parameters between
        // repeats. Record 100 has k = 7 and round 1, so code 8; record 90 has k = 90 and takes
        // extra[1], which is 95.
        const int k = i % cycle;
        const int round = i / cycle;
        const int8_t code = k < 89 ? static_cast<int8_t>(k + 1) : extra[k - 89];
        r[7] = static_cast<uint8_t>(code);
        // Defaults for codes without a case of their own; the cases below may overwrite these two
        // bytes.
        r[9] = static_cast<uint8_t>((i + round) % 8);
        r[10] = static_cast<uint8_t>((i + 2 * round) % 4);
        const char* phone = phones[(i + round) % 3];
        // Stores a float in bytes 10 to 13, replacing the default in byte 10 and leaving byte 9 to
        // the case.
        auto value = [&](float f) { std::memcpy(r.data() + 10, &f, 4); };
        switch (code) {
        case 78:
            // The limit is what remains of the 64-byte record after the text's offset, terminator
            // included: 9 + 55 here, 12 + 52 and 11 + 53 for the phone numbers below.
            std::snprintf(reinterpret_cast<char*>(r.data() + 9), 55, "Zdarzenie użytkownika %d", i);
            break;
        case 3: case 4:
            r[9] = static_cast<uint8_t>(std::array<int, 5>{0, 1, 2, 4, 7}[static_cast<size_t>(round % 5)]);
            std::snprintf(reinterpret_cast<char*>(r.data() + 12), 52, "%s", phone);
            break;
        case 10: case 11:
            r[9] = static_cast<uint8_t>(std::array<int, 5>{0, 1, 2, 4, 5}[static_cast<size_t>(round % 5)]);
            std::snprintf(reinterpret_cast<char*>(r.data() + 11), 53, "%s", phone);
            break;
        case 14: case 40: case 43: case 44: case 46: case 47: case 48: case 49: case 81: case 82: case 83: case 84:
            if (round % 3 == 2 && code != 82)
                r[9] = 9;  // unknown number
            std::snprintf(reinterpret_cast<char*>(r.data() + 11), 53, "%s", phone);
            break;
        case 20: case 21:
            r[9] = static_cast<uint8_t>(code == 20 ? 105 : 71);
            break;
        case 26:
            r[9] = static_cast<uint8_t>(1 + round % 7);
            break;
        case 61: case 62: case 63: case 64: case 65: case 66:
            // Every fourth round carries -999; the others run from 18.5 to 26.9 in steps of 0.7.
            value(round % 4 == 3 ? -999.0f : 18.5f + static_cast<float>(i % 13) * 0.7f);
            break;
        case 67: case 68: case 69: case 70: case 71: case 72:
            r[9] = static_cast<uint8_t>(1 + i % 2);
            value(4.0f + static_cast<float>(i % 17) * 0.9f);
            break;
        case 77:
            r[9] = static_cast<uint8_t>((i + round) % 20);  // 19: outside the error table
            r[10] = static_cast<uint8_t>(10 + i % 40);
            break;
        case 79:
            r[9] = static_cast<uint8_t>(std::array<int, 4>{0, 1, 3, 4}[static_cast<size_t>(round % 4)]);
            r[11] = 20, r[12] = 1, r[13] = 168, r[14] = 192;
            break;
        case 85: case 86: case 87: case 88: case 89:
            r[9] = static_cast<uint8_t>(round % 4 == 3 ? 101 : 0);
            // Runs from 40.0 to 77.7 in steps of 1.3, while byte 9 becomes 101 in every fourth
            // round.
            value(40.0f + static_cast<float>(i % 30) * 1.3f);
            break;
        default:
            break;
        }
    }
}

// Bytes not set below stay zero from the assign.
void SimEventLog::makeLog(int count)
{
    const int n = std::clamp(count, 0, 16990);
    log_.assign(static_cast<size_t>(n), {});
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < n; ++i) {
        auto& r = log_[static_cast<size_t>(i)];
        // Records are ten minutes apart, the newest ten minutes old.
        std::time_t t = now - static_cast<std::time_t>(n - i) * 600;
        std::tm tm{};
        localTime(t, tm);
        putTime(r.data() + 1, tm);
        // Swings between 18 and 24, one full wave taking about 126 records, or roughly 21 hours.
        const float temp = 21.0f + 3.0f * std::sin(static_cast<float>(i) / 20.0f);
        const float ai1 = 4.0f + static_cast<float>(i % 50) / 10.0f;
        const float ai2 = 12.0f - static_cast<float>(i % 30) / 10.0f;
        std::memcpy(r.data() + 8, &temp, 4);
        // Bit 0 follows the temperature, bit 1 is set in every 97th record, and 0x10 is set in all
        // of them. Record 0, at 21.0, gives 0x12.
        r[12] = static_cast<uint8_t>((temp > 23.5f ? 1 : 0) | (i % 97 == 0 ? 2 : 0) | 0x10);
        std::memcpy(r.data() + 16, &ai1, 4);
        std::memcpy(r.data() + 20, &ai2, 4);
        r[28] = static_cast<uint8_t>(i & 0xFF);
        // Ranges from -60 to -89, stored as a signed byte: -60 becomes 0xC4.
        r[29] = static_cast<uint8_t>(static_cast<int8_t>(-60 - i % 30));
        r[30] = static_cast<uint8_t>(i % 100);
    }
}

// Event memory and the measurement log go out the same way: the count, then fixed
// pages holding the newest `lastN` records (or all of them).
template <size_t N>
void SimEventLog::sendPaged(const std::vector<std::array<uint8_t, N>>& records, bool all, size_t lastN,
                            int recordsPerPage, int maxPage, bool nothingAfterZero)
{
    std::vector<uint8_t> data;
    int32_t count;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        const size_t total = records.size();
        // The newest records are at the end, so the start moves forward: of 1200 events the last
        // 100 begin at 1100, while a store of 30 is sent from 0.
        const size_t first = all ? 0 : total - std::min<size_t>(total, lastN);
        count = static_cast<int32_t>(total - first);
        for (size_t i = first; i < total; ++i)
            data.insert(data.end(), records[i].begin(), records[i].end());
    }
    uint8_t c[4];
    std::memcpy(c, &count, 4);
    // With a count of zero the log stops here, but event memory still sends one page of zeros.
    if (sendBlock(sim_.link, c, 4) <= 0 || (nothingAfterZero && count == 0))
        return;
    // Armed after the count has gone out, so the drop falls within the pages.
    sim_.faults.armDrop();
    const size_t pageBytes = N * static_cast<size_t>(recordsPerPage);
    // A count that fills its pages exactly gets one more, empty page unless maxPage stops it: 100
    // events make two pages, 1200 make twelve. The last 1000 log records make three.
    const int lastPage = std::min(count / recordsPerPage, maxPage);
    // Pads the last page with zeros, or cuts off the records that maxPage leaves no room for.
    data.resize(static_cast<size_t>(lastPage + 1) * pageBytes, 0);
    for (int i = 0; i <= lastPage; ++i)
        if (sendBlock(sim_.link, data.data() + pageBytes * static_cast<size_t>(i), pageBytes) <= 0)
            return;
}

void SimEventLog::readEvents(bool all)
{
    sendPaged(events_, all, 100, 100, 11, false);  // pages of 6400 bytes
}

void SimEventLog::readLog(bool all)
{
    // Pages of 11200 bytes, as many as fit whole in the manager's log array (48): a full
    // log of 16,990 records sends its first 16,800.
    sendPaged(log_, all, 1000, 350, 47, true);
}

void SimEventLog::clearEvents()
{
    {
        std::lock_guard<std::mutex> g(sim_.m);
        events_.clear();
    }
    // Sent after the lock is released: a drop during the send would take sim_.m again in PtyLine
    // and block.
    sim_.ack(1);
}

void SimEventLog::deleteLog()
{
    {
        std::lock_guard<std::mutex> g(sim_.m);
        log_.clear();
    }
    sim_.ack(1);
}

// Replaces the whole event memory, so empty input clears it. An incomplete record at the end is
// dropped: 130 bytes give two records.
void SimEventLog::setEvents(const std::vector<uint8_t>& records)
{
    std::lock_guard<std::mutex> g(sim_.m);
    const size_t n = std::min<size_t>(records.size() / 64, 1200);
    events_.assign(n, {});
    for (size_t i = 0; i < n; ++i)
        std::memcpy(events_[i].data(), records.data() + i * 64, 64);
}

} // namespace arvel::sim
