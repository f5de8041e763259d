/*
 * Carries out the same sys socket calls over Winsock and evens out where it differs from POSIX:
 * process-wide start-up, modes set after a socket is created, its own error numbers, and the
 * reporting of cut datagrams and unreachable ports. Winsock has to be started through
 * EnsureSocketsStarted or StartSockets before the other calls work. The started flag is the only
 * state kept here; errors are read through WSAGetLastError, directly after the call that failed.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <mutex>

#include "platform/net/SocketInit.h"
#include "platform/net/SocketSys.h"
#include "platform/text/WinText.h"

namespace {
// Turns host byte order into network order, so port 23 (0x0017) is stored as the bytes 00 17.
sockaddr_in ToNative(const SocketAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.ip);
    s.sin_port = htons(a.port);
    return s;
}
SocketAddress FromNative(const sockaddr_in& s) { return SocketAddress{ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)}; }
SOCKET Native(NativeSocket s) { return static_cast<SOCKET>(s); }
// SIO_UDP_CONNRESET, which not every SDK's headers define.
constexpr DWORD kUdpConnReset = _WSAIOW(IOC_VENDOR, 12);
}  // namespace

int EnsureSocketsStarted() {
    // Started once and never cleaned up: every socket of the process lives until its end.
    static std::mutex mutex;
    // Guarded by the mutex and set only after a complete success, so a failed start leaves it
    // false and the next call goes through WSAStartup again.
    static bool started = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (started) return 0;
    WSADATA data;
    // WSAStartup returns its error itself; WSAGetLastError needs a started Winsock.
    const int err = ::WSAStartup(MAKEWORD(2, 2), &data);
    if (err != 0) return err;
    // WSAStartup also succeeds when the library supports only a lower version, and then reports
    // that one in wVersion. Version 2.2 has 2 in both bytes; anything else is given back with
    // WSACleanup, since the start itself did succeed.
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        ::WSACleanup();
        return WSAVERNOTSUPPORTED;
    }
    started = true;
    return 0;
}

int SocketErrorAddressInUse() { return WSAEADDRINUSE; }
int SocketErrorConnectionRefused() { return WSAECONNREFUSED; }
int SocketErrorMessageSize() { return WSAEMSGSIZE; }

// Winsock's numbers are Windows system error numbers, which the C library's strerror does not
// cover.
std::string SocketErrorText(int code) { return SystemErrorText(static_cast<unsigned long>(code)); }

namespace sys {
// The result is dropped here; if the start failed, the next socket call fails and LastError gives
// the reason.
void StartSockets() { (void)EnsureSocketsStarted(); }

NativeSocket OpenSocket(bool udp) {
    SOCKET s = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kInvalidSocket;
    // Winsock's socket call takes no flags like SOCK_NONBLOCK or SOCK_CLOEXEC, so non-blocking
    // mode and keeping the handle from child processes are separate steps.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    if (udp) {
        // Winsock turns an ICMP port-unreachable for an earlier send into WSAECONNRESET on
        // the next receive, which a server on one socket would take for its own failure.
        // POSIX reports nothing on an unconnected socket; make both behave alike.
        BOOL off = FALSE;
        // WSAIoctl requires this pointer when no OVERLAPPED is passed, though the count is not
        // used.
        DWORD returned = 0;
        ::WSAIoctl(s, kUdpConnReset, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr);
    } else {
        BOOL one = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    }
    return static_cast<NativeSocket>(s);
}

// A SOCKET is not a C runtime file descriptor, so it needs closesocket.
void CloseSocket(NativeSocket s) { ::closesocket(Native(s)); }
int LastError() { return ::WSAGetLastError(); }
bool WouldBlock(int err) { return err == WSAEWOULDBLOCK; }
// A non-blocking connect that has just begun reports WSAEWOULDBLOCK here, where POSIX gives
// EINPROGRESS. The same number thus means "not ready" after a send or receive and "under way"
// after a connect.
bool InProgress(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }

bool Bind(NativeSocket s, const SocketAddress& a, bool reuse) {
    // Reuse selects a different option than on POSIX: with Winsock's SO_REUSEADDR a second socket
    // could bind a port that is still in use. The option has to be set before bind.
    if (reuse) {
        // SO_EXCLUSIVEADDRUSE keeps another program from taking over the port.
        BOOL one = TRUE;
        ::setsockopt(Native(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
    }
    sockaddr_in n = ToNative(a);
    return ::bind(Native(s), reinterpret_cast<sockaddr*>(&n), sizeof n) == 0;
}

bool ConnectTo(NativeSocket s, const SocketAddress& a) {
    sockaddr_in n = ToNative(a);
    return ::connect(Native(s), reinterpret_cast<sockaddr*>(&n), sizeof n) == 0;
}

bool ListenOn(NativeSocket s) { return ::listen(Native(s), 16) == 0; }

NativeSocket AcceptFrom(NativeSocket s) {
    SOCKET c = ::accept(Native(s), nullptr, nullptr);
    if (c == INVALID_SOCKET) return kInvalidSocket;
    // Sets the mode explicitly, so the accepted socket never depends on what it takes over from
    // the listener.
    u_long nonBlocking = 1;
    ::ioctlsocket(c, FIONBIO, &nonBlocking);
    BOOL one = TRUE;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return static_cast<NativeSocket>(c);
}

int ReceiveBuffer(NativeSocket s, int wanted) {
    // With 0 or less the size is left alone and only read back.
    if (wanted > 0)
        ::setsockopt(Native(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&wanted), sizeof wanted);
    int size = 0;
    int len = sizeof size;
    return ::getsockopt(Native(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &len) == 0 ? size : -1;
}

int PendingError(NativeSocket s) {
    // SO_ERROR is cleared by reading it. If getsockopt itself fails, the number of that failure is
    // returned instead.
    int err = 0;
    int len = sizeof err;
    if (::getsockopt(Native(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
        return ::WSAGetLastError();
    return err;
}

SocketAddress LocalOf(NativeSocket s) {
    // Stays zero if the call fails, for instance on a socket not yet bound, and then gives address
    // 0 and port 0.
    sockaddr_in n{};
    int len = sizeof n;
    ::getsockname(Native(s), reinterpret_cast<sockaddr*>(&n), &len);
    return FromNative(n);
}

SocketAddress PeerOf(NativeSocket s) {
    sockaddr_in n{};
    int len = sizeof n;
    ::getpeername(Native(s), reinterpret_cast<sockaddr*>(&n), &len);
    return FromNative(n);
}

// Winsock takes lengths as int, so len must not exceed INT_MAX. A failure returns SOCKET_ERROR,
// which is -1 as on POSIX.
long SendBytes(NativeSocket s, const void* data, std::size_t len) {
    return ::send(Native(s), static_cast<const char*>(data), static_cast<int>(len), 0);
}
// For a TCP socket and a non-zero len, 0 means that the peer has closed its sending side.
long RecvBytes(NativeSocket s, void* buf, std::size_t len) {
    return ::recv(Native(s), static_cast<char*>(buf), static_cast<int>(len), 0);
}

long SendDatagram(NativeSocket s, const void* data, std::size_t len, const SocketAddress& to) {
    sockaddr_in n = ToNative(to);
    return ::sendto(Native(s), static_cast<const char*>(data), static_cast<int>(len), 0,
                    reinterpret_cast<sockaddr*>(&n), sizeof n);
}

long RecvDatagram(NativeSocket s, void* buf, std::size_t len, SocketAddress& from) {
    sockaddr_in n{};
    int l = sizeof n;
    int r = ::recvfrom(Native(s), static_cast<char*>(buf), static_cast<int>(len), 0, reinterpret_cast<sockaddr*>(&n), &l);
    if (r == SOCKET_ERROR) {
        // A datagram longer than the buffer is cut, as on POSIX.
        if (::WSAGetLastError() == WSAEMSGSIZE) {
            // The buffer and the sender are filled in despite the error. A 2000-byte datagram read
            // into 1500 bytes returns 1500, and the remaining 500 are lost.
            from = FromNative(n);
            return static_cast<long>(len);
        }
        // The sender address is left as it was; WSAGetLastError still holds the reason for
        // LastError.
        return -1;
    }
    from = FromNative(n);
    return r;
}
}  // namespace sys
