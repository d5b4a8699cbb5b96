// The two mobile-app windows of the main window: the start-screen editor and the
// object data (pairing) screen, created once and found by object name.
#pragma once

#include "screens/pairing.h"

namespace arvel {

class Tokno;
class Twinscreen;
class Tandroidscreen;

// The windows' one instance each (created on first use, children of the main window).
Twinscreen* screenEditor(Tokno& w);
Tandroidscreen* pairingScreen(Tokno& w);

// The codes as the main window's fields hold them now: `userpassword`, `tcpippassword`,
// `nrmodemu`, `boardID`, and the telephone (Plexa: `servicenumber1`; Arvel: the first
// row of `telefony`). A field the window does not have gives the configuration's value.
screens::PairingData pairingDataOf(Tokno& w);

// What the two buttons of the mobile-access group do.
void openScreenEditor(Tokno& w);
void openPairingScreen(Tokno& w);

} // namespace arvel
