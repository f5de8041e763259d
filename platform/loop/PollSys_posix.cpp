/*
 * Waits on sockets with poll(2) and lets another thread end the wait through a pipe. PollSockets
 * translates the loop's event bits to those of poll and back. The read end of the pipe is polled
 * like a socket: Signal writes a byte into the other end, and Drain empties the pipe after the
 * wake-up.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/loop/PollSys.h"

void PollSockets(std::vector<PollEntry>& entries, int timeoutMs) {
    std::vector<pollfd> fds(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fds[i].fd = entries[i].socket;
        fds[i].events = static_cast<short>(((entries[i].events & EventLoop::Readable) ? POLLIN : 0) |
                                           ((entries[i].events & EventLoop::Writable) ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    int n;
    // An interrupted wait is repeated only for timeout 0; a longer one returns with nothing ready,
    // so that the caller can work out its timeout anew.
    do {
        n = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (n < 0 && errno == EINTR && timeoutMs == 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        unsigned r = 0;
        if (n > 0) {
            if (fds[i].revents & (POLLIN | POLLPRI)) r |= EventLoop::Readable;
            if (fds[i].revents & POLLOUT) r |= EventLoop::Writable;
            // poll reports these even when not asked for; they turn into the requested events, so
            // that the watching handler gets called.
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) r |= entries[i].events;
        }
        entries[i].ready = r;
    }
}

WakeChannel::WakeChannel() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot create the event loop's wake pipe");
    for (int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
}

WakeChannel::~WakeChannel() {
    ::close(readEnd_);
    ::close(writeEnd_);
}

void WakeChannel::Signal() {
    char c = 1;
    // A full pipe already guarantees a wake-up.
    [[maybe_unused]] auto r = ::write(writeEnd_, &c, 1);
}

void WakeChannel::Drain() {
    char buf[64];
    // Many signals make one wake-up. The read end does not block, so an empty pipe ends the loop.
    while (::read(readEnd_, buf, sizeof buf) > 0) {
    }
}
