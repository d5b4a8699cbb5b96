#include "simvoice.h"

#include "storage/settingsfile_io.h"
#include "storage/fileio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace arvel::sim {

SimVoice::SimVoice(SimContext& sim, std::string folder) : sim_(sim), folder_(std::move(folder)) {}

void SimVoice::receive(const uint8_t* cmd)
{
    const size_t size = readU16(cmd + 1);
    char name[10] = {};
    std::memcpy(name, cmd + 3, 9);
    std::vector<uint8_t> file;
    std::vector<uint8_t> piece(1025);
    sim_.faults.armDrop();
    while (file.size() < size) {
        const size_t want = std::min<size_t>(1024, size - file.size());
        const int n = sim_.receiveData(piece.data(), want);
        if (n != static_cast<int>(want))
            return;
        file.insert(file.end(), piece.begin(), piece.begin() + n);
    }
    const int slot = std::atoi(name);
    if (slot >= 1 && slot <= 8 && !folder_.empty()) {
        std::string err;
        if (writeFileReplacing(std::filesystem::path(folder_) / (std::to_string(slot) + ".amr"), file, &err))
            sim_.say("voice message " + std::to_string(slot) + ".amr kept (" + std::to_string(file.size()) + " bytes)");
        else
            sim_.say("voice message " + std::to_string(slot) + ".amr not kept: " + err);
    }
    std::lock_guard<std::mutex> g(sim_.m);
    files_[slot] = std::move(file);
    ++sim_.stats.voiceFiles;
}

std::vector<uint8_t> SimVoice::file(int slot) const
{
    std::lock_guard<std::mutex> g(sim_.m);
    auto it = files_.find(slot);
    return it == files_.end() ? std::vector<uint8_t>{} : it->second;
}

} // namespace arvel::sim
