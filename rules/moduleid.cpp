#include "moduleid.h"

namespace arvel {

bool validModuleId(std::string_view id)
{
    if (id.empty() || id.size() > 16 || id.front() == ' ' || id.back() == ' ')
        return false;
    for (unsigned char c : id)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

std::string cleanModuleId(std::string_view raw)
{
    if (const size_t nul = raw.find('\0'); nul != std::string_view::npos)
        raw = raw.substr(0, nul);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\xFF'))
        raw.remove_suffix(1);
    return std::string(raw);
}

} // namespace arvel
