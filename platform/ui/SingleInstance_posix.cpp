/*
 * Keeps one instance per user with a lock on a file and passes raise requests over a Unix-domain
 * socket beside it. The lock alone decides who is first; the socket only carries the request line
 * and its acknowledgement. Acquire must succeed before Listen, which hooks the socket to the event
 * loop: Accept registers each peer, Read collects its line, runs the callback and answers, and
 * Drop releases the peer. A later start calls RequestRaise, which blocks without a loop until it
 * is answered or its time is up.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/loop/EventLoop.h"
#include "platform/ui/SingleInstance.h"

namespace {

// Both messages end in a newline, which is how the reader knows that a message is whole. They are
// sent without the terminating zero, hence sizeof minus 1.
constexpr char kRequest[] = "raise\n";
constexpr char kAck[] = "raised\n";

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder of this user's alone, so that nobody else can take the lock or pose as the
// running instance: the runtime folder when the session has one, else a private folder
// under /tmp that must be ours and closed to others.
std::string PrivateFolder(const std::string& name, std::string& error) {
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt == '/') {
        struct stat st {};
        // The mask 077 covers all group and other rights: mode 0700 passes, while 0750 leaves 050
        // and sends us on to /tmp.
        if (::stat(rt, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
            return rt;
    }
    std::string dir = "/tmp/" + name + "-" + std::to_string(::getuid());
    // A folder that exists already is no error here, but it may be anyone's, so the checks below
    // decide.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrnoText("cannot create " + dir);
        return {};
    }
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link placed under this name fails the directory
    // test instead of being followed.
    if (::lstat(dir.c_str(), &st) != 0) {
        error = ErrnoText("cannot inspect " + dir);
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        error = dir + " is not a private folder of this user";
        return {};
    }
    return dir;
}

bool PeerIsSameUser(int fd) {
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0) return false;
    return uid == ::getuid();
#endif
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating zero: with a sun_path of 108 bytes, 107 characters
    // fit and 108 are refused.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

struct SingleInstance::Impl {
    std::string folder;
    // The lock lasts as long as this descriptor stays open; -1 means not held.
    int lockFd = -1;
    int listenFd = -1;
    // Set only while listening; Drop and Accept rely on it.
    EventLoop* loop = nullptr;
    EventLoop::Id listenWatch = 0;
    std::function<void()> onRaise;
    struct Conn {
        EventLoop::Id watch = 0;
        EventLoop::Id timer = 0;
        std::string received;
    };
    // Keyed by the peer's descriptor, which Drop closes as it removes the entry.
    std::map<int, Conn> conns;

    std::string LockPath(const std::string& name) const { return folder + "/" + name + ".lock"; }
    std::string SocketPath(const std::string& name) const { return folder + "/" + name + ".sock"; }

    void Drop(int fd) {
        auto it = conns.find(fd);
        if (it == conns.end()) return;
        // The watch goes before the descriptor is closed, since the system may give the same
        // number to the next file opened.
        loop->Unwatch(it->second.watch);
        if (it->second.timer) loop->CancelTimer(it->second.timer);
        conns.erase(it);
        ::close(fd);
    }

    void Accept() {
        for (;;) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // The listening socket does not block, so accept fails once no peer is waiting, and
            // that ends the round.
            if (fd < 0) return;
            // At most eight peers are held at a time; a further one is closed at once and reads
            // this as no acknowledgement.
            if (!PeerIsSameUser(fd) || conns.size() >= 8) {
                ::close(fd);
                continue;
            }
            Conn& c = conns[fd];
            c.watch = loop->Watch(fd, EventLoop::Readable, [this, fd](unsigned) { Read(fd); });
            // A peer that connects and says nothing is not kept waiting for.
            c.timer = loop->AddTimer(loop->Now() + 5000, [this, fd] {
                // This timer has just fired, so its id is cleared to keep Drop from cancelling it.
                conns[fd].timer = 0;
                Drop(fd);
            });
        }
    }

    void Read(int fd) {
        char buf[64];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            Drop(fd);
            return;
        }
        // A stream may deliver the line in pieces, such as "rai" and then "se\n", so the bytes
        // gather here until a newline comes.
        std::string& got = conns[fd].received;
        got.append(buf, static_cast<std::size_t>(n));
        if (got.find('\n') == std::string::npos) {
            if (got.size() > 64) Drop(fd);
            return;
        }
        // Searching backwards from position 0 can match only at the start, so this is a "begins
        // with" test.
        bool isRaise = got.rfind(kRequest, 0) == 0;
        if (isRaise && onRaise) onRaise();
        // Sent after onRaise has returned, so the later start learns that the work is done.
        // MSG_NOSIGNAL turns a peer that has left into an error instead of a SIGPIPE, which would
        // end the program by default.
        if (isRaise) ::send(fd, kAck, sizeof kAck - 1, MSG_NOSIGNAL);
        Drop(fd);
    }
};

SingleInstance::SingleInstance(std::string name, std::string windowClass)
    : name_(std::move(name)), windowClass_(std::move(windowClass)), impl_(std::make_unique<Impl>()) {}

SingleInstance::~SingleInstance() {
    StopListening();
    // The lock file stays: removing it while a later start opens it would let two
    // instances hold locks on different files.
    if (impl_->lockFd >= 0) ::close(impl_->lockFd);
}

void SingleInstance::StopListening() {
    // Peers are dropped while the loop pointer is still set, because Drop needs it to remove their
    // watches and timers.
    if (impl_->loop) {
        while (!impl_->conns.empty()) impl_->Drop(impl_->conns.begin()->first);
        if (impl_->listenWatch) impl_->loop->Unwatch(impl_->listenWatch);
        impl_->listenWatch = 0;
        impl_->loop = nullptr;
    }
    if (impl_->listenFd >= 0) {
        ::close(impl_->listenFd);
        impl_->listenFd = -1;
        ::unlink(impl_->SocketPath(name_).c_str());
    }
    // Frees whatever the callback had captured.
    impl_->onRaise = nullptr;
}

std::string SingleInstance::Folder() const { return impl_->folder; }

bool SingleInstance::Acquire() {
    error_.clear();
    if (impl_->lockFd >= 0) return true;
    impl_->folder = PrivateFolder(name_, error_);
    if (impl_->folder.empty()) return false;
    std::string path = impl_->LockPath(name_);
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and keep the lock held after this instance ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = ErrnoText("cannot open " + path);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another instance holds the lock, which is an ordinary answer; Error()
        // stays empty so the caller can tell it from a real failure.
        if (errno != EWOULDBLOCK) error_ = ErrnoText("cannot lock " + path);
        ::close(fd);
        return false;
    }
    impl_->lockFd = fd;
    return true;
}

bool SingleInstance::Listen(EventLoop& loop, std::function<void()> onRaise) {
    error_.clear();
    // Without the lock, the unlink below could remove the socket of an instance that is still
    // running.
    if (impl_->lockFd < 0) {
        error_ = "the lock is not held";
        return false;
    }
    // Listening again replaces the earlier socket and callback.
    StopListening();
    std::string path = impl_->SocketPath(name_);
    sockaddr_un addr;
    if (!FillAddress(path, addr)) {
        error_ = "socket path too long: " + path;
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = ErrnoText("cannot create a socket");
        return false;
    }
    // The lock is ours, so a socket file left there belongs to an instance that is gone.
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        error_ = ErrnoText("cannot listen on " + path);
        ::close(fd);
        return false;
    }
    impl_->listenFd = fd;
    impl_->loop = &loop;
    impl_->onRaise = std::move(onRaise);
    // The callback keeps this pointer, so StopListening must remove the watch before the object
    // goes; the destructor calls it.
    impl_->listenWatch = loop.Watch(fd, EventLoop::Readable, [this](unsigned) { impl_->Accept(); });
    return true;
}

bool SingleInstance::RequestRaise(int waitMs) {
    error_.clear();
    // Acquire has normally set the folder already; it is worked out here when Acquire was not
    // called.
    if (impl_->folder.empty()) impl_->folder = PrivateFolder(name_, error_);
    if (impl_->folder.empty()) return false;
    sockaddr_un addr;
    if (!FillAddress(impl_->SocketPath(name_), addr)) {
        error_ = "socket path too long";
        return false;
    }
    using clock = std::chrono::steady_clock;
    // One deadline covers both the attempts to connect and the wait for the answer.
    const auto deadline = clock::now() + std::chrono::milliseconds(waitMs);
    // The running instance may have taken the lock and not be listening yet.
    for (;;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error_ = ErrnoText("cannot create a socket");
            return false;
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            bool acked = false;
            if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRequest - 1)) {
                std::string got;
                while (got.find('\n') == std::string::npos && got.size() < 64) {
                    // Worked out anew each round, so an answer in pieces cannot stretch the wait:
                    // with 3000 ms and 800 already spent, poll gets about 2200.
                    int left = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count());
                    if (left <= 0) break;
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, left) <= 0) break;
                    char buf[64];
                    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    got.append(buf, static_cast<std::size_t>(n));
                }
                acked = got == kAck;
            }
            ::close(fd);
            if (!acked) error_ = "the running instance did not acknowledge";
            return acked;
        }
        // Saved at once, as close may overwrite errno.
        int err = errno;
        ::close(fd);
        // ENOENT means no socket file yet, and ECONNREFUSED a file nobody listens on. Both may
        // pass while the first instance starts, so they are tried again every 20 ms until the
        // deadline; other errors end the attempt.
        if ((err != ECONNREFUSED && err != ENOENT) || clock::now() >= deadline) {
            errno = err;
            error_ = ErrnoText("cannot reach the running instance");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
