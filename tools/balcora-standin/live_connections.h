#pragma once

namespace quorvel::standin {

// Shuts down (without closing) every connected socket of this process whose local end is
// 127.0.0.1:<port>: the connections a server on that port accepted. Their owners see the peer
// leave and close them. Used after the listening socket is gone, so no new ones appear meanwhile.
void ShutDownConnectionsTo(int port);

}  // namespace quorvel::standin
