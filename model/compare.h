// Field-by-field differences between two configurations, named and decoded as the
// record schema names and decodes them (the same paths `arvelctl tvk dump` prints).
#pragma once

#include "configuration.h"
#include "schema.h"

#include <string>
#include <vector>

namespace arvel {

struct ConfigDifference {
    std::string record;    // top-level name: "InputStruct", "users", "notes", "boardType"
    std::string path;      // "InputStruct.inputs[2].name"
    std::string oldValue;  // decoded as a dump line shows it; empty when `inOld` is false
    std::string newValue;
    bool inOld = true;     // false: the field exists only in the new configuration (a longer user list)
    bool inNew = true;
    bool secret = false;   // a masked secret: the values shown are not the values compared
    // The value each side's value is read with (valueContext: the object code's protocol).
    std::string oldContext;
    std::string newContext;
};

struct CompareOptions {
    // Secrets are compared in full but shown masked unless asked for.
    bool showSecrets = false;
    // A module holds neither notes nor (in its configuration image) the Plexa user list.
    bool notes = true;
    bool users = true;
};

// The section records, the board type and, as asked, the notes and the user list.
// The image header and directory are left out: they follow from the records.
std::vector<ConfigDifference> compareConfigurations(const Configuration& oldConfig, const Configuration& newConfig,
                                                    CompareOptions options = {});

// Every field of a configuration as a comparison sees it (the tiles' types in the
// module's numbering), with its value as a dump line shows it; secrets masked unless
// `options.showSecrets`.
std::vector<std::pair<std::string, std::string>> configurationFields(const Configuration& config,
                                                                     CompareOptions options = {});

// A leaf of a dump as one line shows it: numbers plain, texts quoted with \\, \r, \n escaped.
std::string formatDumpLeaf(const DumpValue& v);

} // namespace arvel
