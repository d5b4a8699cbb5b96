#include "pages.h"

namespace arvel {

void installServicePages(Tokno&) {}

} // namespace arvel
