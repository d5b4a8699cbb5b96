// The texts of the virtual SMS window: the SMS commands a module understands
// and the SMS texts its buttons compose from the access code.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace arvel {

// The commands offered in the window's list, in order.
const std::vector<std::string>& virtualSmsCommands();

// A picked command: access code, a blank, the command and a blank (the user types the rest).
std::string smsCommandText(const std::string& accessCode, const std::string& command);

// Arm and disarm: access code, a blank and the command word.
std::string smsWordText(const std::string& accessCode, const std::string& word);

// Prepaid balance: access code, a blank, the command word and the USSD code right
// behind it; nothing when no USSD code is set.
std::optional<std::string> smsPrepaidText(const std::string& accessCode, const std::string& word,
                                          const std::string& ussdCode);

// The longest SMS text the command frame carries.
constexpr size_t kVirtualSmsMaxBytes = 159;

} // namespace arvel
