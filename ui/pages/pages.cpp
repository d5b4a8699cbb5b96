#include "pages.h"

namespace arvel {

void installPages(Tokno& w)
{
    installServicePages(w);
    installSettingsPages(w);
    installCommPages(w);
    installLogicPage(w);
    installEventPages(w);
    installToolWindows(w);
    installScreenWindows(w);
    installCompareTools(w);
    installBackupTools(w);
    installFileHabits(w);
}

} // namespace arvel
