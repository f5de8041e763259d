// The serial device over termios. Where termios has no word for a setting of the other platform:
// - 4 data bits are refused (EINVAL), as UART drivers there refuse them too;
// - 1.5 stop bits are written as two, which a UART sends as 1.5 at 5 data bits, the only size
//   at which 1.5 exist;
// - mark and space parity use CMSPAR;
// - DSR output flow control: writes wait until DSR is on (lines without modem lines never wait);
//   DTR cannot follow the input queue and is held on instead;
// - the XON and XOFF thresholds are the kernel's own; the values given are kept for GetState;
// - the driver's queue sizes are the kernel's own;
// - line events besides received characters are found by looking at the modem lines, the
//   kernel's line error counters and the output queue every 20 ms while they are watched;
//   the event character, parity error and 80%-full events are never raised;
// - a hang-up (the far end of a pseudo-terminal closing) fails the wait for line events.
// The device opens exclusively with TIOCEXCL plus flock (TIOCEXCL does not stop a
// privileged process) and reports a port that another program holds, by either of them, as
// EBUSY.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/sysmacros.h>
#endif

#include "platform/serial/SerialDevice.h"
#include "platform/serial/SerialSpeed.h"
#include "platform/serial/SerialTermios.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;
// Conditions that no descriptor signals (modem lines, an output queue that ran empty, bytes
// nobody has taken yet) are looked at again this often while they are watched.
constexpr int kSliceMs = 20;

// strerror_r comes in two flavours; both end up here.
[[maybe_unused]] std::string ErrorTextOf(int result, const char* buffer) {
    return result == 0 ? std::string(buffer) : std::string();
}
[[maybe_unused]] std::string ErrorTextOf(const char* text, const char*) { return text ? text : ""; }

struct LineCounters {
    int breaks = 0;
    int errors = 0;
};

class PosixSerialDevice final : public SerialDevice {
public:
    ~PosixSerialDevice() override { Close(); }

    int Open(const std::string& name) override;
    int SetCommMask(std::uint32_t events) override;
    int SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override;
    int Purge() override;
    int SetTimeouts(const CommTimeouts& timeouts) override;
    int GetState(CommState& state) override;
    int SetState(const CommState& state) override;
    int PrepareIo() override;
    int WaitEvent(std::uint32_t& events) override;
    int ClearError(std::uint32_t* inQueue, std::uint32_t* outQueue) override;
    int Read(void* buffer, std::uint32_t count, std::uint32_t& done) override;
    int ReadWaiting(void* buffer, std::uint32_t count, std::uint32_t& done) override;
    int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) override;
    int ModemStatus(std::uint32_t& lines) override;
    void Close() override;

private:
    // A blocking call in progress. A purge or a change of the watched events after its start
    // aborts it: closing a descriptor would not wake a poll on it, so a wake pipe does.
    class PendingCall {
    public:
        explicit PendingCall(PosixSerialDevice& device) : device_(device) {
            std::lock_guard<std::mutex> lock(device_.mutex_);
            ++device_.pending_;
            epoch_ = device_.epoch_;
        }
        ~PendingCall() {
            std::lock_guard<std::mutex> lock(device_.mutex_);
            if (--device_.pending_ == 0 && device_.signalled_) {
                char buf[16];
                while (::read(device_.wakeRead_, buf, sizeof buf) > 0) {
                }
                device_.signalled_ = false;
            }
        }
        bool Aborted() const {
            std::lock_guard<std::mutex> lock(device_.mutex_);
            return epoch_ != device_.epoch_;
        }

    private:
        PosixSerialDevice& device_;
        std::uint64_t epoch_ = 0;
    };

    // Waits until the port shows one of events (0: only hang-ups), timeoutMs passes (-1: no
    // limit; revents stays 0) or the call is aborted (kAborted).
    int Wait(PendingCall& call, short events, int timeoutMs, short& revents);
    void Wake();
    int WriteTermios(const termios& t);
    int InputWaiting() const;
    std::uint32_t ModemEventsLocked();
    LineCounters CountersLocked() const;

    int fd_ = -1;
    bool pseudoTerminal_ = false;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;

    mutable std::mutex mutex_;  // guards everything below but the atomics
    std::uint32_t mask_ = 0;
    CommTimeouts timeouts_{};
    CommState applied_{};  // what termios cannot hold: limits, DTR and DSR use, 1.5 stop bits
    std::uint64_t epoch_ = 0;
    int pending_ = 0;
    bool signalled_ = false;
    int lastLines_ = 0;
    LineCounters lastCounters_{};

    std::atomic<int> rxSeen_{0};  // input bytes already reported by WaitEvent
    std::atomic<bool> txBusy_{false};
};

int PosixSerialDevice::Open(const std::string& name) {
    const std::string path = SerialDevicePath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return kNotCharDevice;
    }
    // TIOCEXCL keeps out other opens but not one by a privileged process; the lock keeps out
    // every program that locks the device as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return e;
    }
#ifdef TIOCGEXCL
    // A program that holds the port with the exclusive flag alone does not keep out a
    // privileged open: refuse it here as every other open is refused.
    int held = 0;
    if (::ioctl(fd, TIOCGEXCL, &held) == 0 && held) {
        ::close(fd);
        return EBUSY;
    }
#endif
    if (::ioctl(fd, TIOCEXCL) != 0) {
        int e = errno;
        ::close(fd);
        return e;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
#ifdef __linux__
    // The slaves of pseudo-terminals have majors 136 to 143.
    pseudoTerminal_ = major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
#endif
    mask_ = 0;
    timeouts_ = CommTimeouts{};
    applied_ = CommState{};
    applied_.Flags = commflag::Binary | commflag::DtrEnable | commflag::RtsEnable;
    rxSeen_ = 0;
    txBusy_ = false;
    return 0;
}

int PosixSerialDevice::SetCommMask(std::uint32_t events) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mask_ = events;
        int lines = 0;
        lastLines_ = ::ioctl(fd_, TIOCMGET, &lines) == 0 ? lines : 0;
        lastCounters_ = CountersLocked();
    }
    Wake();
    return 0;
}

int PosixSerialDevice::SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) {
    // The kernel sizes its own queues; the sizes matter to the caller's flow limits only.
    return inQueue == 0 || outQueue == 0 ? EINVAL : 0;
}

int PosixSerialDevice::Purge() {
    Wake();
    if (::tcflush(fd_, TCIOFLUSH) != 0) return errno;
    rxSeen_ = 0;
    txBusy_ = false;
    return 0;
}

int PosixSerialDevice::SetTimeouts(const CommTimeouts& timeouts) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeouts_ = timeouts;
    return 0;
}

int PosixSerialDevice::GetState(CommState& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    termios t;
    if (::tcgetattr(fd_, &t) != 0) return errno;
    state = applied_;
    TermiosToCommState(t, state);
    std::uint32_t speed = 0;
    if (GetLineSpeed(fd_, speed) != 0) speed = TermiosSpeed(t);
    state.BaudRate = speed;
    return 0;
}

int PosixSerialDevice::SetState(const CommState& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    termios t;
    if (::tcgetattr(fd_, &t) != 0) return errno;
    bool standard = false;
    if (int e = CommStateToTermios(state, t, standard)) return e;
    if (int e = WriteTermios(t)) return e;
    if (!standard) {
        if (int e = SetLineSpeed(fd_, state.BaudRate)) return e;
    }
    // DTR cannot follow the input queue here; it is held on for the handshake as well. A line
    // without modem lines (a pseudo-terminal, some adapters) refuses these calls: that is fine.
    int dtr = TIOCM_DTR;
    ::ioctl(fd_, (state.Flags & commflag::DtrControlMask) ? TIOCMBIS : TIOCMBIC, &dtr);
    int rts = TIOCM_RTS;
    switch (state.Flags & commflag::RtsControlMask) {
        case 0: ::ioctl(fd_, TIOCMBIC, &rts); break;
        case commflag::RtsEnable: ::ioctl(fd_, TIOCMBIS, &rts); break;
        default: break;  // the kernel drives RTS under CRTSCTS
    }
    applied_ = state;
    return 0;
}

int PosixSerialDevice::WriteTermios(const termios& t) {
    int e = ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
    if (e != 0 && e != EINVAL) return e;
    // A driver may silently keep its own data bits or parity; the C library notices that only
    // at times. Look for it every time: on a serial line it is a refusal, while a
    // pseudo-terminal carries bytes without any framing and always keeps 8 bits, no parity.
    termios back;
    if (::tcgetattr(fd_, &back) != 0) return e;
    const tcflag_t framing = PARENB | CSIZE;
    if ((back.c_cflag & framing) != (t.c_cflag & framing)) return pseudoTerminal_ ? 0 : EINVAL;
    return e;
}

int PosixSerialDevice::PrepareIo() {
    int fds[2];
    if (::pipe(fds) != 0) return errno;
    for (int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    return 0;
}

void PosixSerialDevice::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++epoch_;
    if (pending_ > 0 && !signalled_ && wakeWrite_ >= 0) {
        char c = 1;
        if (::write(wakeWrite_, &c, 1) == 1) signalled_ = true;
    }
}

int PosixSerialDevice::Wait(PendingCall& call, short events, int timeoutMs, short& revents) {
    revents = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    bool skipWake = false;
    for (;;) {
        if (call.Aborted()) return kAborted;
        int slice = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            slice = left < 0 ? 0 : static_cast<int>(left);
        }
        // A wake byte meant for an older call may still sit in the pipe until that call has
        // gone; look past it for a short while instead of spinning on it.
        if (skipWake && (slice < 0 || slice > 10)) slice = 10;
        pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
        int n = ::poll(fds, skipWake || wakeRead_ < 0 ? 1 : 2, slice);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (fds[0].revents) {
            revents = fds[0].revents;
            return 0;
        }
        if (!skipWake && fds[1].revents) {
            if (call.Aborted()) return kAborted;
            skipWake = true;
            continue;
        }
        skipWake = false;
        if (timeoutMs >= 0 && Clock::now() >= deadline) return 0;
    }
}

int PosixSerialDevice::InputWaiting() const {
    int n = 0;
    return ::ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
}

LineCounters PosixSerialDevice::CountersLocked() const {
    LineCounters c;
#ifdef TIOCGICOUNT
    serial_icounter_struct icount{};
    if (::ioctl(fd_, TIOCGICOUNT, &icount) == 0) {
        c.breaks = icount.brk;
        c.errors = icount.frame + icount.overrun + icount.parity + icount.buf_overrun;
    }
#endif
    return c;
}

std::uint32_t PosixSerialDevice::ModemEventsLocked() {
    std::uint32_t found = 0;
    if (mask_ & (commevent::Cts | commevent::Dsr | commevent::Rlsd | commevent::Ring)) {
        int lines = 0;
        if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
            int changed = lines ^ lastLines_;
            lastLines_ = lines;
            if (changed & TIOCM_CTS) found |= commevent::Cts;
            if (changed & TIOCM_DSR) found |= commevent::Dsr;
            if (changed & TIOCM_CD) found |= commevent::Rlsd;
            if ((changed & TIOCM_RI) && (lines & TIOCM_RI)) found |= commevent::Ring;
        }
    }
    if (mask_ & (commevent::Break | commevent::Err)) {
        LineCounters now = CountersLocked();
        if (now.breaks != lastCounters_.breaks) found |= commevent::Break;
        if (now.errors != lastCounters_.errors) found |= commevent::Err;
        lastCounters_ = now;
    }
    return found & mask_;
}

int PosixSerialDevice::WaitEvent(std::uint32_t& events) {
    events = 0;
    PendingCall call(*this);
    for (;;) {
        std::uint32_t found = 0;
        std::uint32_t mask;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            mask = mask_;
            found = ModemEventsLocked();
        }
        if (mask == 0) return 0;
        int waiting = InputWaiting();
        bool unconsumed = false;
        if (mask & commevent::RxChar) {
            if (waiting > rxSeen_) found |= commevent::RxChar;
            rxSeen_ = waiting;
            unconsumed = waiting > 0;
        }
        if ((mask & commevent::TxEmpty) && txBusy_) {
            int out = 0;
            if (::ioctl(fd_, TIOCOUTQ, &out) == 0 && out == 0) {
                txBusy_ = false;
                found |= commevent::TxEmpty;
            }
        }
        if (found) {
            events = found;
            return 0;
        }

        // New input wakes the poll; everything else is looked at in slices.
        const bool slices = unconsumed || (mask & ~commevent::RxChar) != 0;
        const short pollFor = (mask & commevent::RxChar) && !unconsumed ? POLLIN : 0;
        short revents = 0;
        int r = Wait(call, pollFor, slices ? kSliceMs : -1, revents);
        if (r == kAborted) return 0;  // the watched events changed or the port is purged
        if (r != 0) return r;
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) && InputWaiting() <= rxSeen_) {
            return EIO;  // the line is gone (the other end of a pseudo-terminal closed)
        }
    }
}

int PosixSerialDevice::ClearError(std::uint32_t* inQueue, std::uint32_t* outQueue) {
    // Line errors are not latched by the kernel; there is no state to clear.
    if (inQueue) {
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0) {
            *inQueue = 0;
            if (outQueue) *outQueue = 0;
            return errno;
        }
        *inQueue = static_cast<std::uint32_t>(n);
    }
    if (outQueue) {
        int n = 0;
        if (::ioctl(fd_, TIOCOUTQ, &n) != 0) {
            *outQueue = 0;
            return errno;
        }
        *outQueue = static_cast<std::uint32_t>(n);
    }
    return 0;
}

int PosixSerialDevice::Read(void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    if (count == 0) return 0;
    CommTimeouts t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        t = timeouts_;
    }
    PendingCall call(*this);
    const bool returnOnAny = t.ReadIntervalTimeout == kNoLimit;
    const std::uint64_t total =
        std::uint64_t(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
    // Without any total limit, a read that returns on any byte returns at once; otherwise it
    // waits as long as it takes.
    const bool unlimited = total == 0 && !returnOnAny;
    const auto deadline = Clock::now() + std::chrono::milliseconds(total);
    auto* out = static_cast<char*>(buffer);
    for (;;) {
        ssize_t n = ::read(fd_, out + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            rxSeen_ = 0;
            if (done == count || returnOnAny) return 0;
            continue;
        }
        if (n == 0) return EIO;  // a hang-up on a terminal in raw mode
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        int timeout = -1;
        if (!unlimited) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return 0;
            timeout = static_cast<int>(left);
        }
        short revents = 0;
        int r = Wait(call, POLLIN, timeout, revents);
        if (r != 0) return r;
        if (revents == 0) return 0;  // timed out
    }
}

int PosixSerialDevice::ReadWaiting(void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    auto* out = static_cast<char*>(buffer);
    // The descriptor never blocks; one read may return less than waits, so read on until the
    // buffer is full or nothing is left.
    while (done < count) {
        ssize_t n = ::read(fd_, out + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            rxSeen_ = 0;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A hang-up (end of file, or EIO from a pseudo-terminal whose far end closed) leaves
        // nothing to take: the wait for line events reports it, once.
        if (n == 0 || errno == EIO || done > 0) break;
        return errno;
    }
    return 0;
}

int PosixSerialDevice::Write(const void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    if (count == 0) return 0;
    CommTimeouts t;
    bool dsrFlow;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        t = timeouts_;
        dsrFlow = (applied_.Flags & commflag::OutxDsrFlow) != 0;
    }
    PendingCall call(*this);
    const std::uint64_t total =
        std::uint64_t(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(total);
    auto timeLeft = [&]() -> int {
        if (total == 0) return -1;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left <= 0 ? 0 : static_cast<int>(left);
    };
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        // The kernel has no DSR flow control; output waits for DSR here instead. A line
        // without modem lines never holds it.
        int lines = 0;
        while (dsrFlow && ::ioctl(fd_, TIOCMGET, &lines) == 0 && !(lines & TIOCM_DSR)) {
            int left = timeLeft();
            if (left == 0) return 0;
            short revents = 0;
            int r = Wait(call, 0, left < 0 || left > kSliceMs ? kSliceMs : left, revents);
            if (r != 0) return r;
            if (revents) return EIO;
        }
        ssize_t n = ::write(fd_, in + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            txBusy_ = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        int left = timeLeft();
        if (left == 0) return 0;  // the time-out ends the write with what went out
        short revents = 0;
        int r = Wait(call, POLLOUT, left, revents);
        if (r != 0) return r;
        if (revents == 0) return 0;
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) && !(revents & POLLOUT)) return EIO;
    }
    return 0;
}

int PosixSerialDevice::ModemStatus(std::uint32_t& lines) {
    lines = 0;
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) return errno;
    if (bits & TIOCM_CTS) lines |= modemline::Cts;
    if (bits & TIOCM_DSR) lines |= modemline::Dsr;
    if (bits & TIOCM_RI) lines |= modemline::Ring;
    if (bits & TIOCM_CD) lines |= modemline::Rlsd;
    return 0;
}

void PosixSerialDevice::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) {
        // The exclusive flag belongs to the terminal, not to this descriptor: a pseudo-terminal
        // outlives the close, and would refuse the next open without this.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    pending_ = 0;
    signalled_ = false;
}
}  // namespace

std::unique_ptr<SerialDevice> CreateSerialDevice() { return std::make_unique<PosixSerialDevice>(); }

std::string SerialErrorText(int code) {
    if (code == SerialDevice::kAborted) return SerialErrorText(ECANCELED);
    char buffer[256] = {0};
    return ErrorTextOf(strerror_r(code, buffer, sizeof buffer), buffer);
}

std::string SerialDevicePath(const std::string& name) {
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm')) {
        unsigned long n = 0;
        bool digits = true;
        for (std::size_t i = 3; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9' || n > 100000) {
                digits = false;
                break;
            }
            n = n * 10 + static_cast<unsigned long>(name[i] - '0');
        }
        if (digits && n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    }
    return name;
}
