#include "pages.h"

namespace arvel {

void installSettingsPages(Tokno&) {}

} // namespace arvel
