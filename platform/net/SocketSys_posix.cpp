/*
 * Carries out the sys socket calls over BSD sockets, for IPv4 only. The functions keep no state of
 * their own; a failure shows in the return value and its reason in errno, so LastError has to be
 * read before another system call overwrites it. WouldBlock and InProgress then sort that number
 * into "try later" and real failure.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/SocketSys.h"

namespace {
sockaddr_in ToNative(const SocketAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.ip);
    s.sin_port = htons(a.port);
    return s;
}
SocketAddress FromNative(const sockaddr_in& s) { return SocketAddress{ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)}; }
}  // namespace

int SocketErrorAddressInUse() { return EADDRINUSE; }
int SocketErrorConnectionRefused() { return ECONNREFUSED; }
int SocketErrorMessageSize() { return EMSGSIZE; }
std::string SocketErrorText(int code) { return std::strerror(code); }

namespace sys {
void StartSockets() {}

NativeSocket OpenSocket(bool udp) {
    int s = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Without TCP_NODELAY a small write could be held back until earlier data is acknowledged.
    if (s >= 0 && !udp) {
        int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return s < 0 ? kInvalidSocket : s;
}

void CloseSocket(NativeSocket s) { ::close(s); }
int LastError() { return errno; }
// A call interrupted by a signal before moving any data can simply be repeated, so EINTR counts as
// not ready.
bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }
// An interrupted connect carries on in the background, just as after EINPROGRESS.
bool InProgress(int err) { return err == EINPROGRESS || err == EINTR; }

bool Bind(NativeSocket s, const SocketAddress& a, bool reuse) {
    // Has to be set before bind, which otherwise fails while old connections on the port linger in
    // TIME_WAIT.
    if (reuse) {
        int one = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    sockaddr_in n = ToNative(a);
    return ::bind(s, reinterpret_cast<sockaddr*>(&n), sizeof n) == 0;
}

bool ConnectTo(NativeSocket s, const SocketAddress& a) {
    sockaddr_in n = ToNative(a);
    return ::connect(s, reinterpret_cast<sockaddr*>(&n), sizeof n) == 0;
}

int ReceiveBuffer(NativeSocket s, int wanted) {
    if (wanted > 0) {
        // Beyond the system's cap (net.core.rmem_max on Linux) only with CAP_NET_ADMIN; without
        // it the plain option gives as much as the cap allows.
#ifdef SO_RCVBUFFORCE
        if (::setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
#endif
            ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    }
    // Linux doubles the size asked for: 65536 reads back as 131072 if the cap allows it.
    int size = 0;
    socklen_t len = sizeof size;
    return ::getsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, &len) == 0 ? size : -1;
}

bool ListenOn(NativeSocket s) { return ::listen(s, 16) == 0; }

NativeSocket AcceptFrom(NativeSocket s) {
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are given again.
    int c = ::accept4(s, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c >= 0) {
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return c < 0 ? kInvalidSocket : c;
}

// Reading SO_ERROR also clears it, so the result must be kept by the caller.
int PendingError(NativeSocket s) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

SocketAddress LocalOf(NativeSocket s) {
    // Zeroed so that a failed getsockname yields address 0 and port 0.
    sockaddr_in n{};
    socklen_t len = sizeof n;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&n), &len);
    return FromNative(n);
}

SocketAddress PeerOf(NativeSocket s) {
    sockaddr_in n{};
    socklen_t len = sizeof n;
    ::getpeername(s, reinterpret_cast<sockaddr*>(&n), &len);
    return FromNative(n);
}

// MSG_NOSIGNAL makes a send on a broken connection fail with EPIPE; the default SIGPIPE would end
// the process.
long SendBytes(NativeSocket s, const void* data, std::size_t len) { return ::send(s, data, len, MSG_NOSIGNAL); }
long RecvBytes(NativeSocket s, void* buf, std::size_t len) { return ::recv(s, buf, len, 0); }

long SendDatagram(NativeSocket s, const void* data, std::size_t len, const SocketAddress& to) {
    sockaddr_in n = ToNative(to);
    return ::sendto(s, data, len, 0, reinterpret_cast<sockaddr*>(&n), sizeof n);
}

long RecvDatagram(NativeSocket s, void* buf, std::size_t len, SocketAddress& from) {
    sockaddr_in n{};
    socklen_t l = sizeof n;
    long r = ::recvfrom(s, buf, len, 0, reinterpret_cast<sockaddr*>(&n), &l);
    // On failure the caller's address stays untouched; 0 bytes is a valid, empty datagram.
    if (r >= 0) from = FromNative(n);
    return r;
}
}  // namespace sys
