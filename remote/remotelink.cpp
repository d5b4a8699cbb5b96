/*
 * Puts a link onto a paired bridge connection, checking first that it is idle so a running session
 * stays undisturbed.
 */
#include "remotelink.h"

#include "link/komunikacja.h"

namespace arvel {

bool startRemoteLink(TCPBridgeClient& client, Komunikacja& comm, const ScrambleKey& linkKey)
{
    if (comm.linkRunning())
        return false;
    client.socket().drain();
    client.socket().setFaultFlag(&comm.link().portFault);
    return comm.startRemote(client.socket(), linkKey);
}

} // namespace arvel
