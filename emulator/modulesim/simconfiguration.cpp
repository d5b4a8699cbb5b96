#include "modulesim_impl.h"

#include "config/settingsfile_io.h"

namespace arvel::sim {

namespace {

// A factory-fresh module's configuration; the board decides its default start screen.
std::vector<uint8_t> defaultImage(uint8_t firmware, uint8_t hardware, uint8_t board)
{
    Configuration c;
    c.boardType = board;
    c.NewConfiguration();
    c.moduleFirmwareVersion = firmware;
    c.moduleHardwareVersion = hardware;
    c.ClearImage();
    c.InitDatabaseHeader();
    c.StructsToDatabase();
    return std::vector<uint8_t>(c.image.bytes(), c.image.bytes() + DB_IMAGE_SIZE);
}

} // namespace

void ModuleSimulator::Impl::loadImage()
{
    image = defaultImage(o.firmwareVersion, o.hardwareVersion, o.boardByte == 3 ? BoardPlexa : BoardArvel);
    if (!o.imageFile.empty()) {
        size_t size = 0;
        auto bytes = readFilePrefix(o.imageFile, DB_IMAGE_SIZE, size);
        if (bytes && bytes->size() == DB_IMAGE_SIZE)
            image = *bytes;
    }
}

void ModuleSimulator::Impl::saveImage()
{
    if (!o.imageFile.empty()) {
        std::string err;
        if (!writeFileReplacing(o.imageFile, image, &err))
            say("cannot keep the image: " + err);
    }
}

std::string ModuleSimulator::Impl::keyFromImage() const
{
    auto c = std::make_unique<Configuration>();
    {
        std::lock_guard<std::mutex> g(m);
        std::memcpy(c->image.bytes(), image.data(), std::min<size_t>(image.size(), DB_IMAGE_SIZE));
    }
    c->DatabaseToStructs();
    return fieldBytes(c->comm.tcpipPassword);
}

// The access codes go back to the factory's: the communication password (which a read
// then has to give) and the user password of SMS control and the mobile application.
// Everything else of the configuration stays as it was.
void ModuleSimulator::Impl::resetCodes()
{
    const NewConfigurationSettings factory;
    auto c = std::make_unique<Configuration>();
    {
        std::lock_guard<std::mutex> g(m);
        std::memcpy(c->image.bytes(), image.data(), DB_IMAGE_SIZE);
        if (c->GetStruct("COMM", &c->comm)) {
            const bool sound = ImageCrcValid(c->image);
            putAnsi(c->comm.commPassword, factory.commPassword, 6);
            putAnsi(c->comm.userPassword, factory.userPassword, 4);
            c->PutStruct("COMM", &c->comm);
            if (sound)
                c->image.crc = DatabaseCrc(c->image.bytes(), c->image.imageSize - 4);
            std::memcpy(image.data(), c->image.bytes(), DB_IMAGE_SIZE);
        }
        o.password = factory.commPassword;
        ++stats.codeResets;
    }
    saveImage();
    say("access codes back to the factory's");
}

void ModuleSimulator::Impl::writeConfig(const uint8_t* cmd, bool diff)
{
    const uint16_t length = readU16(cmd + 1);
    const uint16_t crc = readU16(cmd + 3);
    armDrop();
    std::vector<uint8_t> buf(DB_IMAGE_SIZE + 1);
    const size_t want = diff ? length : DB_IMAGE_SIZE;
    const int r = receiveBlock(link, buf.data(), diff ? DB_DIFF_SIZE : DB_IMAGE_SIZE, dataReceive());
    // Blocks arrive padded to whole packets: the frame's length says how much counts.
    if (r < static_cast<int>(want) || (diff && (length < 3 || length > DB_DIFF_SIZE || length % 3))) {
        say("configuration write: block not received (" + std::to_string(r) + " of " + std::to_string(want) + " bytes)");
        ack(0);
        return;
    }
    std::vector<uint8_t> next;
    {
        std::lock_guard<std::mutex> g(m);
        next = image;
    }
    if (diff) {
        for (size_t i = 0; i + 2 < want; i += 3) {
            const size_t off = readU16(buf.data() + i);
            if (off < DB_DATA_SIZE)
                next[DB_DATA_START + off] = buf[i + 2];
        }
        std::memcpy(next.data() + offsetof(DatabaseImage, crc), &crc, 2);
    } else {
        std::memcpy(next.data(), buf.data(), DB_IMAGE_SIZE);
    }
    // The frame's CRC covers the complete new image: a list applied to another base fails here.
    const bool good = DatabaseCrc(next.data(), DB_IMAGE_SIZE - 4) == crc;
    {
        std::lock_guard<std::mutex> g(m);
        if (good) {
            image = next;
            ++(diff ? stats.diffWrites : stats.wholeWrites);
        } else if (diff) {
            ++stats.diffRejected;
        }
    }
    if (good)
        saveImage();
    say(std::string(diff ? "difference list of " + std::to_string(want / 3) + " bytes" : "whole image") +
        (good ? " stored" : " refused: CRC of the frame does not match the resulting image"));
    ack(good ? 1 : 0);
}

} // namespace arvel::sim
