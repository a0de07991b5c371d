#pragma once

#include <QtGlobal>

// The kernel's word on who is at the other end of a local socket.
namespace PeerCredentials {

// True when the peer of the connected Unix socket runs as this process's
// user; false when it does not or the kernel cannot tell.
bool sameUser(qintptr socketDescriptor);

} // namespace PeerCredentials
