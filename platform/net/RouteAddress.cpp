#include "platform/net/RouteAddress.h"

#include "platform/net/SocketSys.h"

std::uint32_t LocalAddressTowards(std::uint32_t to) {
    if (to == 0) return 0;
    sys::StartSockets();
    const NativeSocket s = sys::OpenSocket(true);
    if (s == kInvalidSocket) return 0;
    // Connecting a datagram socket only fixes its peer and, with it, the route and the local
    // address; no packet leaves the PC. The port is any non-zero one.
    std::uint32_t local = 0;
    if (sys::ConnectTo(s, SocketAddress{to, 9})) local = sys::LocalOf(s).ip;
    sys::CloseSocket(s);
    return local;
}
