// File names between the program's texts and std::filesystem. Every text of the program is
// UTF-8 on every platform, but a std::filesystem::path made from a std::string takes the
// bytes in the system's narrow encoding, which on Windows is not UTF-8: names with Polish
// letters would be mangled there. These two say the encoding.
#pragma once

#include <filesystem>
#include <string>

namespace arvel {

// A file name as the file functions take it: a text is UTF-8, a path is taken as it is.
struct FilePath {
    FilePath(const std::filesystem::path& p) : path(p) {}
    FilePath(const std::string& utf8) : path(std::u8string(utf8.begin(), utf8.end())) {}
    FilePath(const char* utf8) : FilePath(std::string(utf8)) {}
    operator const std::filesystem::path&() const { return path; }
    std::filesystem::path path;
};

// The name of a path as UTF-8 text (for messages, Qt and libraries that take UTF-8).
inline std::string utf8Name(const std::filesystem::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

} // namespace arvel
