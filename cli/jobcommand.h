// The verbs of `arvelctl job` that other files of this folder bring (the runs of a job): each
// registers itself with a static JobVerb, as the commands do with Registrar, and `job` hands
// it the words after its own, its line in `job --help` from its synopsis and key.
#pragma once

#include "command.h"

namespace arvelctl {

struct JobVerb {
    JobVerb(const char* word, const char* synopsis, const char* helpKey, CommandFn fn);
};

} // namespace arvelctl
