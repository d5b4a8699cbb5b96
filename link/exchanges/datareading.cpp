#include "link/komunikacja.h"

#include "link/blocktransfer.h"

#include "config/configuration.h"
#include "config/translations.h"
#include "config/userlist.h"

#include <algorithm>
#include <cstring>

namespace arvel {

namespace {

int32_t readI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

void Komunikacja::exchangeReadEvents()
{
    std::fill(buffers_.events.begin(), buffers_.events.end(), 0);
    buffers_.eventCount = 0;
    observer_.progressWindow(true, 0);
    uint8_t c[5] = {};
    int32_t count = 0;
    bool ok = false;
    if (receiveBlock(link_, c, 4) == 4) {
        count = readI32(c);
        sayText("IDS_560", tr("IDS_560") + std::to_string(count));
        sleep(200);
        ok = true;
        const int lastPage = std::clamp(count / 100, 0, static_cast<int>(LinkBuffers::kEventRecords / 100) - 1);
        for (int i = 0; i <= lastPage; ++i) {
            const int r = receiveBlock(link_, buffers_.events.data() + LinkBuffers::kEventPage * static_cast<size_t>(i),
                                       LinkBuffers::kEventPage);
            if (r != static_cast<int>(LinkBuffers::kEventPage)) {
                say("IDS_561");
                count = 0;
                ok = false;
                break;
            }
            const double pages = count / 100.0;
            observer_.progressWindow(true, count < 1 ? 100 : std::clamp(static_cast<int>(100.0 * i / pages), 0, 100));
        }
        // The count is in place before the outcome is told: whoever acts on the
        // message reads the buffer.
        buffers_.eventCount = std::clamp<int32_t>(count, 0, static_cast<int32_t>(LinkBuffers::kEventRecords));
        if (ok) {
            observer_.beep(Beep::Information);
            say("IDS_563");
        } else {
            observer_.beep(Beep::Error);
        }
    }
    observer_.progressWindow(false, 100);
    if (count > 0)
        observer_.eventsRead(buffers_.eventCount);
    observer_.progressOff();
    observer_.busy(false);
}

void Komunikacja::exchangeReadLog()
{
    observer_.activity(Activity::Receiving, true);
    std::fill(buffers_.log.begin(), buffers_.log.end(), 0);
    buffers_.logCount = 0;
    buffers_.logReported = 0;
    observer_.progressWindow(true, 0);
    uint8_t c[5] = {};
    int32_t count = 0;
    bool failed = true;
    if (receiveBlock(link_, c, 4) == 4) {
        count = readI32(c);
        buffers_.logReported = std::max<int32_t>(count, 0);
        failed = false;
        sayText("IDS_142", tr("IDS_142") + std::to_string(count));
        sleep(200);
        if (count > 0) {
            // Pages that would not fit whole in the array are not asked for (no module sends
            // them): at most 48 pages of 350 records, so a whole log brings 16,800 at most.
            constexpr int kRecordsPerPage = static_cast<int>(LinkBuffers::kLogPage / LinkBuffers::kLogRecord);
            constexpr int kPages = static_cast<int>(LinkBuffers::kLogBytes / LinkBuffers::kLogPage);
            const int lastPage = std::min(count / kRecordsPerPage, kPages - 1);
            for (int i = 0; i <= lastPage; ++i) {
                const int r = receiveBlock(link_, buffers_.log.data() + LinkBuffers::kLogPage * static_cast<size_t>(i),
                                           LinkBuffers::kLogPage);
                if (r < 0) {
                    say("IDS_143");
                    count = 0;
                    failed = true;
                    break;
                }
                observer_.progressWindow(true, 100 * (i + 1) / (lastPage + 1));
            }
            if (!failed)
                count = std::min(count, (lastPage + 1) * kRecordsPerPage);
        }
        buffers_.logCount = failed ? 0 : std::max<int32_t>(count, 0);
        if (!failed) {
            observer_.beep(Beep::Information);
            say("IDS_145");
            if (buffers_.logReported > buffers_.logCount)
                sayText("IDS_LOG_NOT_ALL", tr("IDS_LOG_NOT_ALL", {std::to_string(buffers_.logCount),
                                                                  std::to_string(buffers_.logReported)}));
        } else {
            observer_.beep(Beep::Error);
        }
    }
    observer_.progressWindow(false, 100);
    if (!failed && count > 0)
        observer_.logsRead(buffers_.logCount);
    observer_.progressOff();
    observer_.activity(Activity::Idle, true);
    observer_.busy(false);
}

void Komunikacja::exchangeWriteUsers()
{
    observer_.busy(true);
    observer_.activity(Activity::Sending, true);
    say("IDS_150");
    const int count = std::clamp(config_.userCount, 0, PLEXA_MAX_USERS);
    const auto blocks = UserListToText(std::span<const PlexaUser>(config_.plexaUsers.data(), config_.plexaUsers.size()), count);
    bool ok = true;
    for (size_t i = 0; i < blocks.size() && ok; ++i) {
        const std::string& b = blocks[i];
        const size_t keep = std::min(b.size(), buffers_.userListText.size());
        std::memcpy(buffers_.userListText.data(), b.data(), keep);
        if (sendBlock(link_, reinterpret_cast<const uint8_t*>(b.data()), b.size()) < 0)
            ok = false;
        else if (b.back() != '\0')
            sleep(500);  // after every full block; the last one (with the end line) is answered at once
    }
    if (ok) {
        if (link_.remoteMode)
            sleep(1000);
        ok = waitAck(link_, 5) > 0;
    }
    if (ok) {
        say("IDS_153");
        observer_.beep(Beep::Information);
    } else {
        say("IDS_156");
        observer_.beep(Beep::Error);
    }
    observer_.progressOff();
    observer_.busy(false);
    observer_.activity(Activity::Idle, true);
}

void Komunikacja::exchangeReadUsers()
{
    observer_.busy(true);
    observer_.progressOn(ProgressColour::Receiving);
    observer_.activity(Activity::Receiving, true);
    uint8_t header[53] = {};
    const int r = receiveBlock(link_, header, 52);
    bool ok = false;
    if (r < 0) {
        say("IDS_170");
    } else {
        uint32_t count = 0;
        std::memcpy(&count, header + 48, 4);
        sayText("IDS_157", tr("IDS_157") + std::to_string(count));
        bool received = false;
        size_t textLength = 0;
        if (r >= 1 && count <= static_cast<uint32_t>(PLEXA_MAX_USERS)) {
            if (count == 0) {
                received = true;
            } else {
                std::vector<uint8_t> chunk(11001);
                for (;;) {
                    const int n = receiveBlock(link_, chunk.data(), 11000);
                    if (n < 4)
                        break;
                    uint32_t b = 0;
                    std::memcpy(&b, chunk.data(), 4);
                    if (b > 11000)
                        break;
                    received = true;
                    const size_t take = std::min<size_t>({b, static_cast<size_t>(n) - 4, buffers_.userListText.size() - textLength});
                    std::memcpy(buffers_.userListText.data() + textLength, chunk.data() + 4, take);
                    textLength += take;
                    if (b <= 9999)
                        break;
                }
            }
        }
        if (received) {
            // Parsed aside, so a failed read leaves the page's list alone. The
            // header's count is the number of users; the text may go on
            // with the end line "1001,,,a,", which parses as one more entry.
            std::vector<PlexaUser> users(PLEXA_MAX_USERS);
            const std::string_view text(buffers_.userListText.data(), textLength);
            const int filled = UserListFromText(text.substr(0, text.find('\0')), users);
            std::copy(users.begin(), users.begin() + filled, config_.plexaUsers.begin());
            config_.userCount = static_cast<int>(count);
            for (size_t i = 0; i < 3; ++i)
                std::memcpy(config_.users.plexa.entries[i].phone, header + 16 * i, 16);
            observer_.userListRead();
            say("IDS_167");
            observer_.beep(Beep::Information);
            ok = true;
        } else {
            say("IDS_170");
        }
    }
    if (!ok)
        observer_.beep(Beep::Error);
    observer_.progressOff();
    observer_.busy(false);
    observer_.activity(Activity::Idle, true);
}

} // namespace arvel
