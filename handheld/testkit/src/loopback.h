#pragma once
// Plain TCP sockets on the loopback address, for the kit's network hops.
#include <QtGlobal>

namespace simtest {

// A socket listening on a free loopback port (given in *port); -1 when none could be made.
int listenOnLoopback(quint16* port);
// A socket connected to the loopback port, or -1.
int connectToLoopback(quint16 port);

}  // namespace simtest
