// The Plexa user list as the module sends and receives it: one line per user,
// "position,name,phone,group,keyfob\n".
#pragma once

#include "model/records.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

constexpr size_t USERLIST_BLOCK_THRESHOLD = 10000;  // a block is sent once the text exceeds this
constexpr std::string_view USERLIST_END_LINE = "1001,,,a,\n";

// One transfer line of a user at 0-based table position `index`.
std::string UserListLine(const PlexaUser& user, int index);

// The transfer text of the first `count` users, cut into the blocks that are sent one
// after another: a block is closed as soon as it holds more than 10000 bytes; the last
// unsent text gets the end line and a zero byte. An empty list gives no block at all.
std::vector<std::string> UserListToText(std::span<const PlexaUser> users, int count);

// Parses received transfer text into `users` (entries are cleared before they are
// filled). Returns the number of entries filled. Parsing stops at a line longer than
// 79 characters, a line with fewer than five fields, or when the table is full.
int UserListFromText(std::string_view text, std::span<PlexaUser> users);

} // namespace arvel
