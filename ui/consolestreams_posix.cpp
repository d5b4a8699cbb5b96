#include "consolestreams.h"

namespace arvel {

bool standardStreamsReachSomeone() { return true; }

} // namespace arvel
