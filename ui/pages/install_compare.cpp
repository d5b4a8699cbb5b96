#include "pages.h"

namespace arvel {

void installCompareTools(Tokno&) {}

} // namespace arvel
