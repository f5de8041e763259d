#pragma once
// What the system's loopback does that Windows and Linux do but Wine does not, found out by
// trying it, so that a test can skip what this system cannot show and say why.

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace netquirks {

#ifdef _WIN32
using Sock = SOCKET;
constexpr Sock kNone = INVALID_SOCKET;
inline void CloseSock(Sock s) { ::closesocket(s); }
inline bool WaitReadable(Sock s, int ms) {
    WSAPOLLFD p{s, POLLRDNORM, 0};
    return ::WSAPoll(&p, 1, ms) > 0;
}
inline bool LastWasReset() { return ::WSAGetLastError() == WSAECONNRESET; }
using Len = int;
struct Startup {
    Startup() {
        WSADATA d;
        ::WSAStartup(MAKEWORD(2, 2), &d);
    }
    ~Startup() { ::WSACleanup(); }
};
#else
using Sock = int;
constexpr Sock kNone = -1;
inline void CloseSock(Sock s) { ::close(s); }
inline bool WaitReadable(Sock s, int ms) {
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}
inline bool LastWasReset() { return errno == ECONNRESET; }
using Len = socklen_t;
struct Startup {};
#endif

inline sockaddr_in Address(const std::string& ip, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    a.sin_port = htons(port);
    return a;
}

struct Closer {
    Sock s;
    ~Closer() {
        if (s != kNone) CloseSock(s);
    }
};

// Whether a datagram from a socket bound to ip (on loopback) arrives from ip. Wine sends from
// 127.0.0.1 whatever loopback address the socket is bound to.
inline bool LoopbackSourceKept(const std::string& ip) {
    [[maybe_unused]] Startup startup;
    Closer to{::socket(AF_INET, SOCK_DGRAM, 0)};
    Closer from{::socket(AF_INET, SOCK_DGRAM, 0)};
    sockaddr_in a = Address("127.0.0.1", 0);
    sockaddr_in b = Address(ip, 0);
    Len len = sizeof a;
    if (::bind(to.s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(to.s, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::bind(from.s, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0)
        return false;
    if (::sendto(from.s, "?", 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) != 1 || !WaitReadable(to.s, 1000))
        return false;
    char buf[8];
    sockaddr_in seen{};
    len = sizeof seen;
    if (::recvfrom(to.s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&seen), &len) != 1) return false;
    return seen.sin_addr.s_addr == b.sin_addr.s_addr;
}

// Whether a connection that the peer resets reads as reset rather than as closed. Wine reports
// a reset as an orderly close.
inline bool ResetIsReported() {
    [[maybe_unused]] Startup startup;
    Closer listener{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in a = Address("127.0.0.1", 0);
    Len len = sizeof a;
    if (::bind(listener.s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener.s, 1) != 0 ||
        ::getsockname(listener.s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
    Closer client{::socket(AF_INET, SOCK_STREAM, 0)};
    if (::connect(client.s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    Closer served{::accept(listener.s, nullptr, nullptr)};
    if (served.s == kNone) return false;
    linger l{1, 0};
    ::setsockopt(served.s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
    CloseSock(served.s);
    served.s = kNone;
    if (!WaitReadable(client.s, 1000)) return false;
    char buf[8];
    return ::recv(client.s, buf, sizeof buf, 0) < 0 && LastWasReset();
}

}  // namespace netquirks
