#include "pages.h"

namespace arvel {

void installToolWindows(Tokno&) {}

} // namespace arvel
