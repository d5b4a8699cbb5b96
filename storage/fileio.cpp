#include "fileio.h"

#include "translation/translations.h"

namespace arvel {

std::optional<std::vector<uint8_t>> readInputFile(const FilePath& pathName, size_t maxBytes,
                                                  std::string* error)
{
    const std::filesystem::path& path = pathName.path;
    size_t size = 0;
    // One byte past the limit tells a file that is too large even when its size is not
    // known in advance (files of /proc report 0).
    auto bytes = readFilePrefix(path, maxBytes + 1, size, error);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > maxBytes || size > maxBytes) {
        if (error)
            *error = tr("file.toolarge", {std::to_string(maxBytes)});
        return std::nullopt;
    }
    return bytes;
}

bool writeFileReplacing(const FilePath& pathName, const std::vector<uint8_t>& bytes, std::string* error,
                        NewFileAccess access)
{
    const std::filesystem::path& path = pathName.path;
    return writeFileReplacingWith(
        path, [&bytes](const std::filesystem::path&, int fd, std::string* why) { return writeAllTo(fd, bytes, why); },
        error, access);
}

} // namespace arvel
