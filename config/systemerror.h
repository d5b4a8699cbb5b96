// Reasons given by the operating system (errno values, name look-ups) as texts in the
// program's language, for the messages of files, ports and connections.
#pragma once

#include <string>
#include <system_error>

namespace arvel {

// The reason for `err` (an errno value): the common ones from the translation table, any
// other one numbered with the system's own text.
std::string systemErrorText(int err);
// The same for an error code of the standard library (its value is an errno value when it
// is of the system or generic category).
std::string systemErrorText(const std::error_code& ec);
// A failed host-name look-up (`rc` from getaddrinfo; `err` is errno for EAI_SYSTEM).
std::string lookupErrorText(int rc, int err);

} // namespace arvel
