#include "pages.h"

namespace arvel {

void installCommPages(Tokno&) {}

} // namespace arvel
