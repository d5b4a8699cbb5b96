#include "pages.h"

namespace arvel {

void installEventPages(Tokno&) {}

} // namespace arvel
