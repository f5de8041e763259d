/*
 * Opens a pseudo-terminal pair, keeps both ends, and publishes the slave's device name as a
 * symbolic link. The event loop watches the master: incoming bytes go to OnReceive, and outgoing
 * bytes wait in out_ until the master takes them. Before Open, Write drops its bytes; what a
 * failed Open had already acquired is released by the destructor.
 */
#include "PtyConsole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kMaxPending = 64 * 1024;
}

PtyConsole::PtyConsole(EventLoop& loop) : loop_(loop) {}

PtyConsole::~PtyConsole() {
    if (watch_) loop_.Unwatch(watch_);
    if (!linkPath_.empty()) {
        char buf[256];
        ssize_t n = ::readlink(linkPath_.c_str(), buf, sizeof buf - 1);
        // Removed only while it still points at this slave; another instance may have put its own
        // link at the same path.
        if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == slaveName_) ::unlink(linkPath_.c_str());
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

bool PtyConsole::Open(const std::string& linkPath, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = what + ": " + std::strerror(errno);
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return fail("cannot open a pseudo-terminal");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("cannot unlock the pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) return fail("cannot name the pseudo-terminal");
    slaveName_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) return fail("cannot open " + slaveName_);
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        // Raw, so that the line discipline neither echoes nor rewrites line ends: the router
        // does both itself.
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);

    struct stat st{};
    // lstat looks at the link itself, so one left dangling by an earlier run is found and replaced
    // too.
    if (::lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a symbolic link; not replacing it";
            return false;
        }
        if (::unlink(linkPath.c_str()) != 0) return fail("cannot remove the old link " + linkPath);
    }
    if (::symlink(slaveName_.c_str(), linkPath.c_str()) != 0) return fail("cannot link " + linkPath);
    // Set only once the link exists, so the destructor does not touch a path that a failed Open
    // left alone.
    linkPath_ = linkPath;
    watch_ = loop_.Watch(master_, EventLoop::Readable, [this](unsigned ready) {
        if (ready & EventLoop::Writable) Flush();
        if (ready & EventLoop::Readable) Readable();
    });
    return true;
}

void PtyConsole::Readable() {
    char buf[1024];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        bytesIn_ += static_cast<std::uint64_t>(n);
        if (OnReceive) OnReceive(std::string_view(buf, static_cast<std::size_t>(n)));
        // A short read means that the master is drained for now; a full buffer may have more
        // behind it.
        if (static_cast<std::size_t>(n) < sizeof buf) return;
    }
}

void PtyConsole::Write(std::string_view bytes) {
    if (master_ < 0) return;
    // A block is taken whole or dropped whole: with 65000 bytes waiting, 536 more fit and 537 do
    // not.
    if (out_.size() + bytes.size() > kMaxPending) return;
    out_.append(bytes);
    Flush();
}

void PtyConsole::Flush() {
    while (!out_.empty()) {
        ssize_t n = ::write(master_, out_.data(), out_.size());
        if (n <= 0) break;
        bytesOut_ += static_cast<std::uint64_t>(n);
        out_.erase(0, static_cast<std::size_t>(n));
    }
    // Writable is asked for only while bytes wait, so that an idle line does not keep waking the
    // loop.
    if (watch_) loop_.SetWatchEvents(watch_, EventLoop::Readable | (out_.empty() ? 0u : unsigned(EventLoop::Writable)));
}
