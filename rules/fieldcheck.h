// Whether a value can go into its field as it is: e-mail addresses, the monitoring
// station's addresses and ports, the access passwords and the SIM PIN. The window marks
// a field as it is typed and asks before it saves or writes a configuration that still
// holds a refused value; arvelctl reports the same list. Files and modules that already
// hold such a value load as they are.
#pragma once

#include "model/configuration.h"

#include <string>
#include <string_view>
#include <vector>

namespace arvel {

// Why a value is refused: a translation key (empty when the value is fine) and the
// number the reason names (%1), such as the characters a password needs.
struct FieldVerdict {
    std::string reason;
    int count = 0;
    bool ok() const { return reason.empty(); }
    // The reason in the active language (empty when fine).
    std::string text() const;
};

// Empty values are fine in all of these: the field is not used.
FieldVerdict checkEmail(std::string_view address);
// A dotted IPv4 address (parts 0-255, leading zeros allowed) or a host name.
FieldVerdict checkHost(std::string_view host);
// A TCP port, 1 to 65535 (0 means "not set").
FieldVerdict checkPort(std::string_view port);
// Exactly `length` characters, as the module compares them; `emptyAllowed` for a
// field that may be left unset (the SIM PIN).
FieldVerdict checkLength(std::string_view value, int length, bool emptyAllowed = false);

struct InvalidField {
    std::string path;    // the field as the record schema names it: "CommStruct.userPassword"
    std::string value;   // as it is stored (secrets masked)
    FieldVerdict verdict;
};

// Every refused value the configuration holds, in record order.
std::vector<InvalidField> invalidFields(const Configuration& config);

} // namespace arvel
