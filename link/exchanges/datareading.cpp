/*
 * Carries out the event, measurement log and user list commands over the link, with run choosing
 * the exchange from the command code. The readers take a count first and then the data in blocks,
 * storing what arrives in the shared link buffers. Buffer contents and counts must be settled
 * before the observer hears of success, because its handlers read them. User lists also pass
 * through a text form, built from the configuration when writing and parsed back into it when
 * reading.
 */
#include "datareading.h"

#include "link/blocktransfer.h"
#include "link/commands.h"
#include "link/commobserver.h"
#include "link/linkbuffers.h"

#include "model/configuration.h"
#include "translation/translations.h"
#include "formats/userlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace arvel {

namespace {

// Copies the bytes instead of casting the pointer, so p needs no alignment; the value is taken in
// the host's byte order.
int32_t readI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// True means the code belongs here, not that the exchange succeeded; failures are told through
// messages and beeps.
bool DataReading::run(int code)
{
    switch (code) {
    case CMD_READ_EVENTS: readEvents(); return true;
    case CMD_CLEAR_EVENTS: ctx_.ackOutcome(5, "IDS_600", "IDS_601", true); return true;
    case CMD_READ_LOG: readLog(); return true;
    case CMD_DELETE_LOG: deleteLog(); return true;
    case CMD_WRITE_USERS: writeUsers(); return true;
    case CMD_READ_USERS: readUsers(); return true;
    default: return false;
    }
}

// Clears the buffer and its count first, so an aborted read leaves no records of an earlier one
// counted. If the count itself does not arrive, the progress window closes without a message or
// beep from here.
void DataReading::readEvents()
{
    CommObserver& observer = ctx_.observer;
    LinkBuffers& buffers = ctx_.buffers;
    std::fill(buffers.events.begin(), buffers.events.end(), 0);
    buffers.eventCount = 0;
    observer.progressWindow(true, 0);
    uint8_t c[5] = {};
    int32_t count = 0;
    bool ok = false;
    if (receiveBlock(ctx_.link, c, 4) == 4) {
        count = readI32(c);
        ctx_.sayText("IDS_560", tr("link.events.count", {std::to_string(count)}));
        ctx_.sleep(200);
        ok = true;
        // A page holds 100 records: a count of 250 gives last page 2, so three pages are read. A
        // count of zero or below still reads page 0, and a count beyond the buffer stops at its
        // last page.
        const int lastPage = std::clamp(count / 100, 0, static_cast<int>(LinkBuffers::kEventRecords / 100) - 1);
        for (int i = 0; i <= lastPage; ++i) {
            const int r = receiveBlock(ctx_.link, buffers.events.data() + LinkBuffers::kEventPage * static_cast<size_t>(i),
                                       LinkBuffers::kEventPage);
            // Every page must arrive in full; one short page discards the whole read by setting
            // the count to 0, which also keeps eventsRead from being called.
            if (r != static_cast<int>(LinkBuffers::kEventPage)) {
                ctx_.say("IDS_561");
                count = 0;
                ok = false;
                break;
            }
            const double pages = count / 100.0;
            // With 250 records the bar steps through 0, 40 and 80 percent. A count below 1 goes
            // straight to 100, which also avoids using the result of a division by zero.
            observer.progressWindow(true, count < 1 ? 100 : std::clamp(static_cast<int>(100.0 * i / pages), 0, 100));
        }
        // The count is in place before the outcome is told: whoever acts on the
        // message reads the buffer.
        buffers.eventCount = std::clamp<int32_t>(count, 0, static_cast<int32_t>(LinkBuffers::kEventRecords));
        if (ok) {
            observer.beep(Beep::Information);
            ctx_.say("IDS_563");
        } else {
            observer.beep(Beep::Error);
        }
    }
    observer.progressWindow(false, 100);
    if (count > 0)
        observer.eventsRead(buffers.eventCount);
    observer.progressOff();
    observer.busy(false);
}

// Unlike the event read, a count of zero or below asks for no page and still ends as a success,
// with logCount 0 and no logsRead call.
void DataReading::readLog()
{
    CommObserver& observer = ctx_.observer;
    LinkBuffers& buffers = ctx_.buffers;
    observer.activity(Activity::Receiving, true);
    std::fill(buffers.log.begin(), buffers.log.end(), 0);
    buffers.logCount = 0;
    buffers.logReported = 0;
    observer.progressWindow(true, 0);
    uint8_t c[5] = {};
    int32_t count = 0;
    bool failed = true;
    if (receiveBlock(ctx_.link, c, 4) == 4) {
        count = readI32(c);
        // Keeps the module's own figure apart from logCount, so that a log larger than the buffer
        // can be recognised at the end.
        buffers.logReported = std::max<int32_t>(count, 0);
        failed = false;
        ctx_.sayText("IDS_142", tr("link.log.count", {std::to_string(count)}));
        ctx_.sleep(200);
        if (count > 0) {
            // Pages that would not fit whole in the array are not asked for (no module sends
            // them): at most 48 pages of 350 records, so a whole log brings 16,800 at most.
            constexpr int kRecordsPerPage = static_cast<int>(LinkBuffers::kLogPage / LinkBuffers::kLogRecord);
            constexpr int kPages = static_cast<int>(LinkBuffers::kLogBytes / LinkBuffers::kLogPage);
            // 800 records at 350 a page give last page 2, so three pages are read. A count of
            // 20,000 would need page 57 but is held to page 47, and the record count is then cut
            // to 16,800.
            const int lastPage = std::min(count / kRecordsPerPage, kPages - 1);
            for (int i = 0; i <= lastPage; ++i) {
                const int r = receiveBlock(ctx_.link, buffers.log.data() + LinkBuffers::kLogPage * static_cast<size_t>(i),
                                           LinkBuffers::kLogPage);
                if (r < 0) {
                    ctx_.say("IDS_143");
                    count = 0;
                    failed = true;
                    break;
                }
                observer.progressWindow(true, 100 * (i + 1) / (lastPage + 1));
            }
            if (!failed)
                count = std::min(count, (lastPage + 1) * kRecordsPerPage);
        }
        buffers.logCount = failed ? 0 : std::max<int32_t>(count, 0);
        if (!failed) {
            observer.beep(Beep::Information);
            ctx_.say("IDS_145");
            // Reached only after a successful read: with 20,000 reported and 16,800 kept, the user
            // is told both figures.
            if (buffers.logReported > buffers.logCount)
                ctx_.sayText("IDS_LOG_NOT_ALL", tr("IDS_LOG_NOT_ALL", {std::to_string(buffers.logCount),
                                                                  std::to_string(buffers.logReported)}));
        } else {
            observer.beep(Beep::Error);
        }
    }
    observer.progressWindow(false, 100);
    if (!failed && count > 0)
        observer.logsRead(buffers.logCount);
    observer.progressOff();
    observer.activity(Activity::Idle, true);
    observer.busy(false);
}

// Success needs an acknowledgement of exactly 1. The busy cursor and test colour stay on through
// the sleep after it, then both outcomes share the same reset.
void DataReading::deleteLog()
{
    CommObserver& observer = ctx_.observer;
    observer.activity(Activity::Testing, true);
    observer.busy(true);
    if (waitAck(ctx_.link, 10) == 1) {
        ctx_.say("IDS_173");
        observer.beep(Beep::Information);
        ctx_.sleep(2000);
    } else {
        observer.beep(Beep::Error);
    }
    observer.busy(false);
    observer.activity(Activity::Idle, true);
}

// Sends the list block by block and then waits for one acknowledgement covering the whole list. A
// failed block ends the loop and skips that wait.
void DataReading::writeUsers()
{
    CommObserver& observer = ctx_.observer;
    LinkBuffers& buffers = ctx_.buffers;
    Configuration& config = ctx_.config;
    observer.busy(true);
    observer.activity(Activity::Sending, true);
    ctx_.say("IDS_150");
    const int count = std::clamp(config.userCount, 0, PLEXA_MAX_USERS);
    const auto blocks = UserListToText(std::span<const PlexaUser>(config.plexaUsers.data(), config.plexaUsers.size()), count);
    bool ok = true;
    for (size_t i = 0; i < blocks.size() && ok; ++i) {
        const std::string& b = blocks[i];
        // The copy in the link buffer is cut to the buffer's size, while the block itself is sent
        // whole from b. Each block overwrites the one before it in the buffer.
        const size_t keep = std::min(b.size(), buffers.userListText.size());
        std::memcpy(buffers.userListText.data(), b.data(), keep);
        if (sendBlock(ctx_.link, reinterpret_cast<const uint8_t*>(b.data()), b.size()) < 0)
            ok = false;
        else if (b.back() != '\0')
            ctx_.sleep(500);  // after every full block; the last one (with the end line) is answered at once
    }
    if (ok) {
        if (ctx_.link.remoteMode)
            ctx_.sleep(1000);
        ok = waitAck(ctx_.link, 5) > 0;
    }
    if (ok) {
        ctx_.say("IDS_153");
        observer.beep(Beep::Information);
    } else {
        ctx_.say("IDS_156");
        observer.beep(Beep::Error);
    }
    ctx_.done();
}

// The 52-byte header carries three 16-byte service numbers followed by a 4-byte user count at
// offset 48. The text comes after it in blocks, each led by its own 4-byte length.
void DataReading::readUsers()
{
    CommObserver& observer = ctx_.observer;
    LinkBuffers& buffers = ctx_.buffers;
    Configuration& config = ctx_.config;
    observer.busy(true);
    observer.progressOn(ProgressColour::Receiving);
    observer.activity(Activity::Receiving, true);
    uint8_t header[53] = {};
    const int r = receiveBlock(ctx_.link, header, 52);
    bool ok = false;
    if (r < 0) {
        ctx_.say("IDS_170");
    } else {
        uint32_t count = 0;
        std::memcpy(&count, header + 48, 4);
        ctx_.sayText("IDS_157", tr("link.users.count", {std::to_string(count)}));
        bool received = false;
        size_t textLength = 0;
        // The count is unsigned, so a value that would read as negative is refused here as too
        // large. Zero users is a valid answer: no text is awaited, and the table is then replaced
        // from an empty text.
        if (r >= 1 && count <= static_cast<uint32_t>(PLEXA_MAX_USERS)) {
            if (count == 0) {
                received = true;
            } else {
                std::vector<uint8_t> chunk(11001);
                for (;;) {
                    const int n = receiveBlock(ctx_.link, chunk.data(), 11000);
                    if (n < 4)
                        break;
                    uint32_t b = 0;
                    std::memcpy(&b, chunk.data(), 4);
                    if (b > 11000)
                        break;
                    received = true;
                    // Takes the smallest of the declared length, the bytes that came after the
                    // 4-byte prefix and the room left, so neither the chunk nor the text buffer is
                    // overrun.
                    const size_t take = std::min<size_t>({b, static_cast<size_t>(n) - 4, buffers.userListText.size() - textLength});
                    std::memcpy(buffers.userListText.data() + textLength, chunk.data() + 4, take);
                    textLength += take;
                    // A declared length of 9999 or less marks the last block; 10000 to 11000 means
                    // another one follows.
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
            // The buffer is not cleared beforehand, so the view is bounded by textLength and then
            // cut at the first zero byte, if there is one.
            const std::string_view text(buffers.userListText.data(), textLength);
            UserListFromText(text.substr(0, text.find('\0')), users);
            // The module's list replaces the whole table: nothing of the list held before
            // stays behind its end.
            std::copy(users.begin(), users.end(), config.plexaUsers.begin());
            config.userCount = static_cast<int>(count);
            for (size_t i = 0; i < 3; ++i)
                std::memcpy(config.users.plexa.entries[i].phone, header + 16 * i, 16);
            observer.userListRead();
            ctx_.say("IDS_167");
            observer.beep(Beep::Information);
            ok = true;
        } else {
            ctx_.say("IDS_170");
        }
    }
    if (!ok)
        observer.beep(Beep::Error);
    ctx_.done();
}

} // namespace arvel
