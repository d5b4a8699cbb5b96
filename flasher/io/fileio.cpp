#include "fileio.h"

#include <fstream>
#include <iterator>

namespace arvel::flash {

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > maxBytes)
        return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string content(static_cast<std::size_t>(size), '\0');
    if (!in.read(content.data(), size))
        return std::nullopt;
    return content;
}

} // namespace arvel::flash
