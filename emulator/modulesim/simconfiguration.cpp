/*
 * Keeps the emulated module's identity and its configuration image, and serves the commands that
 * read or change them. load() has to come first, since the commands work on a buffer of
 * DB_IMAGE_SIZE bytes. Commands take what they need under sim_.m, release it, and then send or
 * receive; this matters because a line drop over PtyLine takes the same non-recursive mutex. An
 * accepted write or a code reset is also passed to save(), while setImage() changes memory alone.
 */
#include "simconfiguration.h"

#include "link/commands.h"
#include "link/status.h"

#include "model/configuration.h"
#include "model/image.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "model/recordtext.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace arvel::sim {

namespace {

// A factory-fresh module's configuration; the board decides its default start screen.
std::vector<uint8_t> defaultImage(uint8_t firmware, uint8_t hardware, uint8_t board)
{
    Configuration c;
    c.boardType = board;
    c.NewConfiguration();
    // Set after NewConfiguration, so the versions from the options stand whatever defaults it
    // filled in.
    c.moduleFirmwareVersion = firmware;
    c.moduleHardwareVersion = hardware;
    c.ClearImage();
    c.InitDatabaseHeader();
    c.StructsToDatabase();
    return std::vector<uint8_t>(c.image.bytes(), c.image.bytes() + DB_IMAGE_SIZE);
}

} // namespace

// The options are held by reference and must outlive this object. The password, module ID, board
// byte and structure version are copied because later calls change them without touching the
// options.
SimConfiguration::SimConfiguration(SimContext& sim, const ModuleSimOptions& options)
    : sim_(sim), o_(options), password_(options.password), moduleId_(options.moduleId),
      boardByte_(options.boardByte), structVersion_(options.structVersion)
{
}

// The factory image is built first, so a file that cannot be read or yields another size leaves a
// complete image in place.
void SimConfiguration::load()
{
    image_ = defaultImage(o_.firmwareVersion, o_.hardwareVersion, o_.boardByte == 3 ? BoardPlexa : BoardArvel);
    if (!o_.imageFile.empty()) {
        size_t size = 0;
        auto bytes = readFilePrefix(o_.imageFile, DB_IMAGE_SIZE, size);
        if (bytes && bytes->size() == DB_IMAGE_SIZE)
            image_ = *bytes;
    }
}

// With no image file configured this does nothing. A failed write is only logged: the image in
// memory stays in force and the caller carries on.
void SimConfiguration::save()
{
    if (!o_.imageFile.empty()) {
        std::string err;
        if (!writeFileReplacing(o_.imageFile, image_, &err))
            sim_.say("cannot keep the image: " + err);
    }
}

void SimConfiguration::identify()
{
    // Zeroed at the start, so an ID or text shorter than its field is followed by zeros.
    IdentityRecord r{};
    {
        std::lock_guard<std::mutex> g(sim_.m);
        ++sim_.stats.identifies;
        r.board = static_cast<uint8_t>(boardByte_);
        r.structVersion = structVersion_;
        std::memcpy(r.moduleId, moduleId_.data(), std::min<size_t>(16, moduleId_.size()));
    }
    r.firmwareVersion = o_.firmwareVersion;
    r.hardwareVersion = o_.hardwareVersion;
    std::memcpy(r.text1, o_.text1.data(), std::min(o_.text1.size(), sizeof r.text1));
    // A text from the options wins; otherwise it follows the board byte just copied, so
    // setIdentity() changes this answer too.
    const std::string software = !o_.text2.empty() ? o_.text2
                                 : r.board == 3    ? "PlexaLTE/PS emulator"
                                                   : "ArvelLTE/PS emulator";
    // Copying one byte less than the field leaves its last zero as the terminator.
    std::strncpy(r.text2, software.c_str(), sizeof r.text2 - 1);
    sendBlock(sim_.link, reinterpret_cast<const uint8_t*>(&r), sizeof r);
}

// The frame must hold at least seven bytes: the command, then six of password. Both sides are
// compared as six bytes, so a shorter password has to arrive padded with zeros: "ab" matches 'a',
// 'b' and four zeros.
void SimConfiguration::read(const uint8_t* cmd)
{
    char given[7] = {};
    std::memcpy(given, cmd + 1, 6);
    char want[7] = {};
    std::strncpy(want, password_.c_str(), 6);
    // Through the bridge the password is not answered: a wrong one gets no image.
    if (std::memcmp(given, want, 6) != 0) {
        {
            std::lock_guard<std::mutex> g(sim_.m);
            ++sim_.stats.readsRefused;
        }
        if (!sim_.link.remoteMode)
            sendAck(sim_.link, 2);
        return;
    }
    if (!sim_.link.remoteMode && !sim_.ack(1))
        return;
    // The copy lets the transfer run without the lock, and a write arriving in another thread
    // cannot alter the image halfway through.
    std::vector<uint8_t> copy;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        copy = image_;
        ++sim_.stats.reads;
    }
    // Armed after the acknowledgement, so that answer does not use up the drop countdown meant for
    // the image.
    sim_.faults.armDrop();
    sendBlock(sim_.link, copy.data(), copy.size());
}

// Builds the new image aside, checks it against the frame's CRC and only then replaces the stored
// one, so a failed transfer or a wrong list leaves the old image untouched.
void SimConfiguration::write(const uint8_t* cmd, bool diff)
{
    const uint16_t length = readU16(cmd + 1);
    const uint16_t crc = readU16(cmd + 3);
    sim_.faults.armDrop();
    std::vector<uint8_t> buf(DB_IMAGE_SIZE + 1);
    // A whole image ignores the frame's length. A difference list must have a nonzero multiple of
    // three up to DB_DIFF_SIZE: 0 and 7 are refused, 6 carries two entries.
    const size_t want = diff ? length : DB_IMAGE_SIZE;
    const int r = sim_.receiveData(buf.data(), diff ? DB_DIFF_SIZE : DB_IMAGE_SIZE);
    // Blocks arrive padded to whole packets: the frame's length says how much counts.
    if (r < static_cast<int>(want) || (diff && (length < 3 || length > DB_DIFF_SIZE || length % 3))) {
        sim_.say("configuration write: block not received (" + std::to_string(r) + " of " + std::to_string(want) +
                 " bytes)");
        sim_.ack(0);
        return;
    }
    std::vector<uint8_t> next;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        next = image_;
    }
    if (diff) {
        // Each entry is a 16-bit offset into the data area, low byte first, then the new value: 05
        // 01 7F puts 0x7F at offset 261. Offsets beyond the area are skipped.
        for (size_t i = 0; i + 2 < want; i += 3) {
            const size_t off = readU16(buf.data() + i);
            if (off < DB_DATA_SIZE)
                next[DB_DATA_START + off] = buf[i + 2];
        }
        // The list's offsets start at the data area, so the CRC field is set from the frame;
        // otherwise it would still describe the old image.
        std::memcpy(next.data() + offsetof(DatabaseImage, crc), &crc, 2);
    } else {
        std::memcpy(next.data(), buf.data(), DB_IMAGE_SIZE);
    }
    // The frame's CRC covers the complete new image: a list applied to another base fails here.
    const bool good = DatabaseCrc(next.data(), DB_IMAGE_SIZE - 4) == crc;
    {
        std::lock_guard<std::mutex> g(sim_.m);
        if (good) {
            image_ = next;
            ++(diff ? sim_.stats.diffWrites : sim_.stats.wholeWrites);
        } else if (diff) {
            ++sim_.stats.diffRejected;
        }
    }
    // Done outside the lock and before the acknowledgement. A failed save does not turn the answer
    // into a refusal.
    if (good)
        save();
    sim_.say(std::string(diff ? "difference list of " + std::to_string(want / 3) + " bytes" : "whole image") +
             (good ? " stored" : " refused: CRC of the frame does not match the resulting image"));
    sim_.ack(good ? 1 : 0);
}

void SimConfiguration::writeId(const uint8_t* cmd)
{
    // The seventeenth byte stays zero and ends a full 16-character ID; a shorter one ends at its
    // first zero.
    char id[17] = {};
    std::memcpy(id, cmd + 1, 16);
    {
        std::lock_guard<std::mutex> g(sim_.m);
        moduleId_ = id;
    }
    sim_.ack(1);
}

// The access codes go back to the factory's: the communication password (which a read
// then has to give) and the user password of SMS control and the mobile application.
// Everything else of the configuration stays as it was.
void SimConfiguration::resetCodes()
{
    const NewConfigurationSettings factory;
    auto c = std::make_unique<Configuration>();
    {
        std::lock_guard<std::mutex> g(sim_.m);
        std::memcpy(c->image.bytes(), image_.data(), DB_IMAGE_SIZE);
        if (c->GetStruct("COMM", &c->comm)) {
            // Checked before the codes change: the CRC is recomputed only if it was valid, so a
            // damaged image does not come out looking sound.
            const bool sound = ImageCrcValid(c->image);
            putAnsi(c->comm.commPassword, factory.commPassword, 6);
            putAnsi(c->comm.userPassword, factory.userPassword, 4);
            c->PutStruct("COMM", &c->comm);
            if (sound)
                c->image.crc = DatabaseCrc(c->image.bytes(), c->image.imageSize - 4);
            std::memcpy(image_.data(), c->image.bytes(), DB_IMAGE_SIZE);
        }
        // Happens even when the image has no COMM record. The read password is separate from the
        // one in the image, so storing a new image does not change it.
        password_ = factory.commPassword;
        ++sim_.stats.codeResets;
    }
    save();
    sim_.say("access codes back to the factory's");
}

// Returns a copy and takes sim_.m itself, so the caller must not already hold that lock.
std::vector<uint8_t> SimConfiguration::image() const
{
    std::lock_guard<std::mutex> g(sim_.m);
    return image_;
}

// An image of any other size is ignored without notice. The file is not updated here; the next
// save() writes whatever is then in memory.
void SimConfiguration::setImage(const std::vector<uint8_t>& image)
{
    std::lock_guard<std::mutex> g(sim_.m);
    if (image.size() == DB_IMAGE_SIZE)
        image_ = image;
}

std::string SimConfiguration::moduleId() const
{
    std::lock_guard<std::mutex> g(sim_.m);
    return moduleId_;
}

int SimConfiguration::boardByte() const
{
    std::lock_guard<std::mutex> g(sim_.m);
    return boardByte_;
}

// Both values change under one lock, so identify() cannot report the new board with the old
// structure version.
void SimConfiguration::setIdentity(int boardByte, uint8_t structVersion)
{
    std::lock_guard<std::mutex> g(sim_.m);
    boardByte_ = boardByte;
    structVersion_ = structVersion;
}

std::string SimConfiguration::linkKeyText() const
{
    // Decoding works on a private copy, which keeps it outside the lock; the size limit also
    // covers an image not yet loaded.
    auto c = std::make_unique<Configuration>();
    {
        std::lock_guard<std::mutex> g(sim_.m);
        std::memcpy(c->image.bytes(), image_.data(), std::min<size_t>(image_.size(), DB_IMAGE_SIZE));
    }
    c->DatabaseToStructs();
    return fieldBytes(c->comm.tcpipPassword);
}

} // namespace arvel::sim
