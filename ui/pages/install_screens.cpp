#include "pages.h"

namespace arvel {

void installScreenWindows(Tokno&) {}

} // namespace arvel
