/*
 * Asks the kernel for a socket peer's credentials and compares its user id with this process's
 * effective one.
 */
#include "shell/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace PeerCredentials {

bool sameUser(qintptr socketDescriptor)
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    // A shorter result would leave part of peer unfilled, so it counts as no answer.
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof(peer))
        return false;
    return peer.uid == geteuid();
}

} // namespace PeerCredentials
