/*
 * Converts the Plexa user table to and from its comma-separated transfer text. Sending builds one
 * line per user with UserListLine and gathers the lines into blocks; receiving walks the text line
 * by line and fills the table from its start. Nothing is quoted or escaped in either direction, so
 * the parser finds a name by counting fields from the end of the line.
 */
#include "userlist.h"

#include "model/recordtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace arvel {

std::string UserListLine(const PlexaUser& user, int index)
{
    // A missing group would put a NUL into the text and cut the transfer short.
    const char group = user.group ? user.group : 'a';
    char keyFob[16];
    std::snprintf(keyFob, sizeof keyFob, "%x", static_cast<unsigned>(user.keyFob));
    return std::to_string(index + 1) + "," + fieldBytes(user.name) + "," + fieldBytes(user.phone) + "," +
           group + "," + keyFob + "\n";
}

std::vector<std::string> UserListToText(std::span<const PlexaUser> users, int count)
{
    std::vector<std::string> blocks;
    std::string buffer;
    // Clamped to the table, so a count that is too large cannot read past it; zero or less gives
    // no block.
    const int n = std::min<int>(count, static_cast<int>(users.size()));
    for (int i = 0; i < n; ++i) {
        buffer += UserListLine(users[i], i);
        if (buffer.size() > USERLIST_BLOCK_THRESHOLD) {
            blocks.push_back(std::move(buffer));
            // A moved-from string has unspecified content, so it is emptied before the next block
            // is gathered.
            buffer.clear();
        }
    }
    if (!buffer.empty()) {
        buffer += USERLIST_END_LINE;
        buffer += '\0';
        blocks.push_back(std::move(buffer));
    }
    return blocks;
}

int UserListFromText(std::string_view text, std::span<PlexaUser> users)
{
    int filled = 0;
    while (!text.empty() && filled < static_cast<int>(users.size())) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.size() > 79)
            break;
        std::vector<std::string_view> fields;
        size_t start = 0;
        while (true) {
            const size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        if (fields.size() < 5)
            break;
        // Phone, group and key fob never hold commas, so a name that does keeps them all.
        const size_t last = fields.size() - 1;
        std::string_view name = line.substr(fields[0].size() + 1);
        // Cuts the last three fields and their three commas. For "7,Kowalski, Jan,1,b,2" the rest
        // after the position has 19 characters; 1 + 1 + 1 + 3 come off and "Kowalski, Jan"
        // remains.
        name = name.substr(0, name.size() - fields[last].size() - fields[last - 1].size() - fields[last - 2].size() - 3);

        // Entries fill in order of arrival. The position in the first field is not read, so a lone
        // line numbered 7 lands in entry 0.
        PlexaUser& u = users[filled];
        u = PlexaUser{};
        putUtf8(u.name, name, 30);
        putFieldBytes(u.phone, sizeof u.phone, fields[last - 2], 16);
        u.group = fields[last - 1].empty() ? 0 : fields[last - 1][0];
        // strtoul needs a terminating zero, which a view into the line does not have.
        const std::string fob(fields[last]);
        char* end = nullptr;
        const unsigned long v = std::strtoul(fob.c_str(), &end, 16);
        // The whole field must be hexadecimal: for "zz" or "12g" end stops before the terminator
        // and the key fob becomes 0.
        u.keyFob = (end && *end == '\0' && !fob.empty()) ? static_cast<uint32_t>(v & 0xFFFFFFFFu) : 0;
        ++filled;
    }
    return filled;
}

} // namespace arvel
