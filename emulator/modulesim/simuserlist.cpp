#include "simuserlist.h"

#include "model/recordtext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace arvel::sim {

SimUserList::SimUserList(SimContext& sim) : sim_(sim) {}

void SimUserList::make(int count)
{
    users_.assign(PLEXA_MAX_USERS, PlexaUser{});
    count_ = std::clamp(count, 0, PLEXA_MAX_USERS);
    for (int i = 0; i < count_; ++i) {
        PlexaUser& u = users_[static_cast<size_t>(i)];
        putUtf8(u.name, "Użytkownik " + std::to_string(i + 1));
        char phone[20];
        std::snprintf(phone, sizeof phone, "+48600%06d", i + 1);
        putFieldBytes(u.phone, sizeof u.phone, phone, 16);
        u.group = static_cast<char>('a' + i % 8);
        u.keyFob = i % 3 == 0 ? 0x100000u + static_cast<uint32_t>(i) : 0;
    }
    const char* service[3] = {"+48111222333", "+48444555666", ""};
    for (size_t i = 0; i < 3; ++i)
        std::strncpy(serviceNumbers_[i].data(), service[i], 16);
}

void SimUserList::write(const uint8_t* cmd)
{
    const int count = readU16(cmd + 1);
    std::array<std::array<char, 16>, 3> header{};
    for (size_t i = 0; i < 3; ++i)
        std::memcpy(header[i].data(), cmd + 3 + 16 * i, 16);
    std::string text;
    if (count > 0) {
        sim_.faults.armDrop();
        std::vector<uint8_t> block(12001);
        // Blocks follow until the list is complete: the user count or the end line says so.
        for (;;) {
            const int n = sim_.receiveData(block.data(), 12000);
            if (n <= 0)
                return;  // no acknowledgement: the manager reports the failure
            // A block ends at the packet padding (0x1A); the last one also carries a zero byte.
            const auto* begin = reinterpret_cast<const char*>(block.data());
            const auto* end = begin + n;
            const auto* stop = std::find_if(begin, end, [](char c) { return c == '\0' || c == '\x1A'; });
            text.append(begin, stop);
            if (stop != end && *stop == '\0')
                break;
            if (std::count(text.begin(), text.end(), '\n') >= count)
                break;
        }
    }
    std::vector<PlexaUser> parsed(PLEXA_MAX_USERS);
    const int filled = UserListFromText(text, parsed);
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        start = nl == std::string::npos ? text.size() : nl + 1;
    }
    {
        std::lock_guard<std::mutex> g(sim_.m);
        const int keep = std::min(filled, count);
        std::fill(users_.begin(), users_.end(), PlexaUser{});
        std::copy(parsed.begin(), parsed.begin() + keep, users_.begin());
        count_ = keep;
        serviceNumbers_ = header;
        lastLines_ = lines;
        ++sim_.stats.userListWrites;
    }
    sim_.ack(1);
}

void SimUserList::read()
{
    std::string text;
    uint8_t header[52] = {};
    int32_t count;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        count = count_;
        for (size_t i = 0; i < 3; ++i)
            std::memcpy(header + 16 * i, serviceNumbers_[i].data(), 16);
        for (int i = 0; i < count; ++i)
            text += UserListLine(users_[static_cast<size_t>(i)], i);
    }
    // The sending side ends the list with the end line and a zero byte.
    text += USERLIST_END_LINE;
    text += '\0';
    std::memcpy(header + 48, &count, 4);
    if (sendBlock(sim_.link, header, sizeof header) <= 0 || count == 0)
        return;
    sim_.faults.armDrop();
    // Chunks of 10000 bytes and more say "more follows"; the last one is shorter.
    size_t pos = 0;
    for (;;) {
        const size_t rest = text.size() - pos;
        const size_t b = rest >= 10000 ? 10000 : rest;
        std::vector<uint8_t> chunk(4 + b);
        const uint32_t b32 = static_cast<uint32_t>(b);
        std::memcpy(chunk.data(), &b32, 4);
        std::memcpy(chunk.data() + 4, text.data() + pos, b);
        if (sendBlock(sim_.link, chunk.data(), chunk.size()) <= 0)
            return;
        pos += b;
        if (b <= 9999)
            break;
    }
}

void SimUserList::clear()
{
    std::lock_guard<std::mutex> g(sim_.m);
    count_ = 0;
}

std::vector<std::string> SimUserList::lastLines() const
{
    std::lock_guard<std::mutex> g(sim_.m);
    return lastLines_;
}

} // namespace arvel::sim
