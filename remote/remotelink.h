// An accepted bridge connection handed over to a link: what the window's remote connection,
// arvelctl's --bridge and the modules of a job do alike once the bridge paired them with the
// module. The link's port faults are the socket's, and its frames go enciphered with the key.
#pragma once

#include "bridgeclient.h"

#include "formats/scramble.h"

namespace arvel {

class Komunikacja;

// Starts `comm` in remote mode over `client`'s connection (what is waiting in it is dropped
// first). False when the link runs already.
bool startRemoteLink(TCPBridgeClient& client, Komunikacja& comm, const ScrambleKey& linkKey);

} // namespace arvel
