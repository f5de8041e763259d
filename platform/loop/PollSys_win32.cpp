/*
 * Waits on sockets with WSAPoll and lets another thread end the wait through a loopback UDP
 * socket. PollSockets translates the loop's event bits to those of WSAPoll and back. The wake
 * socket is polled for reading beside the others: Signal sends it a one-byte datagram, and Drain
 * removes what has arrived.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "platform/loop/PollSys.h"
#include "platform/net/SocketInit.h"

void PollSockets(std::vector<PollEntry>& entries, int timeoutMs) {
    std::vector<WSAPOLLFD> fds(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fds[i].fd = static_cast<SOCKET>(entries[i].socket);
        fds[i].events = static_cast<SHORT>(((entries[i].events & EventLoop::Readable) ? POLLRDNORM : 0) |
                                           ((entries[i].events & EventLoop::Writable) ? POLLWRNORM : 0));
        fds[i].revents = 0;
    }
    int n = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        unsigned r = 0;
        // After a timeout or a failed call every entry is marked as not ready.
        if (n > 0) {
            if (fds[i].revents & (POLLRDNORM | POLLRDBAND)) r |= EventLoop::Readable;
            if (fds[i].revents & POLLWRNORM) r |= EventLoop::Writable;
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) r |= entries[i].events;
        }
        entries[i].ready = r;
    }
}

// Windows has no pipe that WSAPoll can wait on, so the wake channel is a UDP socket that
// sends to itself on the loopback address.
WakeChannel::WakeChannel() {
    // Winsock has to be started in the process before the first socket can be created.
    EnsureSocketsStarted();
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) throw std::runtime_error("cannot create the event loop's wake socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int len = sizeof a;
    // Port 0 lets the system choose a free port. getsockname reads the choice back into a, and
    // connect then makes that same address the target, so that a plain send arrives at this very
    // socket.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::closesocket(s);
        throw std::runtime_error("cannot set up the event loop's wake socket");
    }
    // Drain reads until nothing is left; on a blocking socket its last recv would hang the loop.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    readEnd_ = writeEnd_ = static_cast<NativeSocket>(s);
}

// Both ends are the same socket, so it is closed once.
WakeChannel::~WakeChannel() { ::closesocket(static_cast<SOCKET>(readEnd_)); }

void WakeChannel::Signal() {
    char c = 1;
    ::send(static_cast<SOCKET>(writeEnd_), &c, 1, 0);
}

void WakeChannel::Drain() {
    char buf[64];
    // Each recv takes one datagram, that is one signal; with none left it fails at once and ends
    // the loop.
    while (::recv(static_cast<SOCKET>(readEnd_), buf, sizeof buf, 0) > 0) {
    }
}
