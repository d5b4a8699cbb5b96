// Text put into a report's HTML: what HTML would read as markup is written as entities, so
// that a site's name or a field's value shows as it is typed.
#pragma once

#include <string>
#include <string_view>

namespace arvel {

inline std::string escapeHtml(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace arvel
