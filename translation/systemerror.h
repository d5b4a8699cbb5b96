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
// The reason for a Windows error number (GetLastError, WSAGetLastError): the common ones
// with the same words as their errno counterparts, any other one numbered with the
// system's own text (Windows only).
std::string windowsErrorText(unsigned long code);

// The translation key of an errno value that only one platform has (nullptr otherwise).
const char* platformReasonKey(int err);

} // namespace arvel
