// Automatic backups of what a module holds, taken before its configuration is
// overwritten (module write, firmware update): ordinary settings files in one
// folder, named "<module ID>_<YYYYMMDD>-<HHMMSS>[-N].tvk", the newest few per module kept.
#pragma once

#include "model/configuration.h"
#include "formats/scramble.h"
#include "filepath.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace arvel {

struct BackupEntry {
    std::filesystem::path path;
    std::string moduleId;   // as the file name carries it
    std::string stamp;      // "YYYY-MM-DD HH:MM:SS", local time of the backup
    int sequence = 1;       // more than one backup in the same second: 2, 3, …
    uintmax_t size = 0;
};

struct BackupResult {
    bool ok = false;
    std::filesystem::path path;
    std::string detail;     // why it failed, in English
};

class BackupStore {
public:
    static constexpr size_t kKeepPerModule = 50;

    explicit BackupStore(const FilePath& dir, size_t keepPerModule = kKeepPerModule);

    // Writes `image` as a settings file of board `board` and identity `moduleId`
    // with `note` as its notes, then drops this module's oldest backups beyond the
    // number kept. The folder is made (readable by the user only) when missing.
    BackupResult save(const DatabaseImage& image, uint8_t board, const std::string& moduleId,
                      const std::tm& localTime, const std::string& note,
                      const ScrambleKey& key = defaultSettingsFileKey()) const;

    // Every backup in the folder, newest first; `moduleId` non-empty: that module's only.
    std::vector<BackupEntry> list(const std::string& moduleId = {}) const;

    const std::filesystem::path& dir() const { return dir_; }

    // The module ID as it may stand in a file name: letters, digits, '-' and '.'
    // kept, anything else '_', never empty and never starting with a dot.
    static std::string fileNameId(const std::string& moduleId);

private:
    std::filesystem::path dir_;
    size_t keep_;
};

} // namespace arvel
