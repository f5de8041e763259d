#pragma once
// Which of this PC's addresses a peer reaches it at. A PC with several networks (Wi-Fi and a
// cable to the router, say) has several addresses, and only the one on the peer's network is
// of use to the peer: the system's routing knows it.

#include <cstdint>

// The local address the system would send from to reach `to` (host byte order), found by
// connecting a UDP socket and asking for its local address: nothing is sent. 0 when there is
// no route or the system refuses.
std::uint32_t LocalAddressTowards(std::uint32_t to);
