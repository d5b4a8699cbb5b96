#include "pages.h"

namespace arvel {

void installLogicPage(Tokno&) {}

} // namespace arvel
