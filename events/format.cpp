/*
 * Scans the format text once from left to right, copying plain characters and replacing
 * conversions with the arguments in the order given. The type held by each variant is compared
 * with the conversion letter, so a mismatch or a missing argument becomes a question mark and the
 * rest of the text still comes out.
 */
#include "format.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <vector>

namespace arvel::events {

std::string formatText(std::string_view f, std::initializer_list<FormatArg> argList)
{
    const std::vector<FormatArg> args(argList);
    size_t next = 0;
    std::string out;
    out.reserve(f.size() + 16);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Optional width and precision, then the conversion letter.
        size_t j = i + 1;
        // The width digits are skipped and add no padding: %5i prints 7 as "7".
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])))
            ++j;
        int precision = -1;
        if (j < f.size() && f[j] == '.') {
            ++j;
            precision = 0;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])))
                precision = precision * 10 + (f[j++] - '0');
        }
        // Only the '%' is copied and i stays put, so what follows is read as plain text: "%n"
        // stays "%n" and uses no argument.
        if (j >= f.size() || std::string_view("idufcs").find(f[j]) == std::string_view::npos) {
            out += '%';
            continue;
        }
        const char conv = f[j];
        i = j;
        if (next >= args.size()) {
            out += '?';
            continue;
        }
        // The argument is used up even if its type does not fit: "%s %i" with one integer gives "?
        // ?".
        const FormatArg& a = args[next++];
        // The largest double has 309 digits before the point; sign, point and the 20 decimals
        // allowed below make 331 characters.
        char buf[400];
        switch (conv) {
        case 'i':
        case 'd':
        case 'u':
            if (auto* v = std::get_if<long long>(&a))
                out += std::to_string(*v);
            else
                out += '?';
            break;
        case 'f':
            if (auto* v = std::get_if<double>(&a)) {
                // to_chars ignores the process locale: always a point.
                const auto r = std::to_chars(buf, buf + sizeof buf, *v, std::chars_format::fixed,
                                             precision < 0 ? 6 : std::min(precision, 20));
                out.append(buf, r.ec == std::errc() ? r.ptr : buf);
            } else {
                out += '?';
            }
            break;
        case 'c':
            if (auto* v = std::get_if<char>(&a))
                out += *v;
            else
                out += '?';
            break;
        case 's':
            if (auto* v = std::get_if<std::string_view>(&a))
                out += *v;
            else
                out += '?';
            break;
        }
    }
    return out;
}

} // namespace arvel::events
