#include "modulesim_impl.h"

#include "config/settingsfile_io.h"

namespace arvel::sim {

void ModuleSimulator::Impl::voiceFile(const uint8_t* cmd)
{
    const size_t size = readU16(cmd + 1);
    char name[10] = {};
    std::memcpy(name, cmd + 3, 9);
    std::vector<uint8_t> file;
    std::vector<uint8_t> piece(1025);
    armDrop();
    while (file.size() < size) {
        const size_t want = std::min<size_t>(1024, size - file.size());
        const int n = receiveBlock(link, piece.data(), want, dataReceive());
        if (n != static_cast<int>(want))
            return;
        file.insert(file.end(), piece.begin(), piece.begin() + n);
    }
    const int slot = std::atoi(name);
    if (slot >= 1 && slot <= 8 && !o.voiceDir.empty()) {
        std::string err;
        if (writeFileReplacing(std::filesystem::path(o.voiceDir) / (std::to_string(slot) + ".amr"), file, &err))
            say("voice message " + std::to_string(slot) + ".amr kept (" + std::to_string(file.size()) + " bytes)");
        else
            say("voice message " + std::to_string(slot) + ".amr not kept: " + err);
    }
    std::lock_guard<std::mutex> g(m);
    voice[slot] = std::move(file);
    ++stats.voiceFiles;
}

} // namespace arvel::sim
