/*
 * Treats the streams as always reachable and leaves their bytes alone.
 */
#include "consolestreams.h"

namespace arvel {

bool standardStreamsReachSomeone() { return true; }

void writeStreamsAsWritten() {}

} // namespace arvel
