// Files on disk: a bounded reader that reads only regular files, and a writer that never
// leaves a damaged file behind (the bytes go to a temporary file that then replaces it).
// One source per platform does what the system does differently.
#pragma once

#include "filepath.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace arvel {

// Reads at most `maxBytes` bytes of a file; `fileSize` receives its whole size.
// Returns nullopt (with a readable reason in `error`) when it cannot be read.
std::optional<std::vector<uint8_t>> readFilePrefix(const FilePath& path, size_t maxBytes,
                                                   size_t& fileSize, std::string* error = nullptr);

// Reads a whole input file of at most `maxBytes` bytes. Only a regular file is read
// (a FIFO or a device would block or never end; it is opened without blocking and
// checked before the first read); a larger file is refused, never read in part.
std::optional<std::vector<uint8_t>> readInputFile(const FilePath& path, size_t maxBytes,
                                                  std::string* error = nullptr);

// Who may read the file written.
enum class NewFileAccess {
    Shared,   // a new file 0666 less the umask, as any program creates files; a replaced
              // file keeps its mode (and its owner where allowed)
    Private,  // the file holds passwords or personal data: 0600 and the writer's, whether
              // new or replaced (a replaced file readable by others would leak them)
};

// Writes a file so that a crash or a full disk never leaves the previous file
// damaged: the bytes go to a temporary file beside it, which then replaces it.
// A symbolic link is followed and its target replaced; a path that exists and is
// not a regular file is refused; the mode follows `access`. The temporary file is readable by its owner alone until it has its final
// mode, just before the rename.
bool writeFileReplacing(const FilePath& path, const std::vector<uint8_t>& bytes,
                        std::string* error = nullptr, NewFileAccess access = NewFileAccess::Shared);

// The same for content made by a writer that needs a file of its own (a library that
// opens a path): `fill` gets the temporary file's path and its open descriptor and
// writes the content through either; false (with a reason) abandons the write.
using FileFiller = std::function<bool(const std::filesystem::path& tmpPath, int fd, std::string* error)>;
bool writeFileReplacingWith(const FilePath& path, const FileFiller& fill, std::string* error = nullptr,
                            NewFileAccess access = NewFileAccess::Shared);

// For a writer that opens its file itself (the print system): makes `path` a regular
// file of mode 0600, new or existing, before it is written. False when it cannot be,
// or when the path names something other than a regular file.
bool makePrivateFile(const FilePath& path);

// Creates an empty file that only its owner may read (a database that will hold keys);
// true also when it exists already. False with the reason.
bool createPrivateFile(const FilePath& path, std::string* error);

// Writes all bytes to the descriptor a filler was given; false with the reason.
bool writeAllTo(int fd, const std::vector<uint8_t>& bytes, std::string* why);

} // namespace arvel
