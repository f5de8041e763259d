// The echo check over the system's ICMP sockets. An unprivileged ping socket (Linux: allowed
// for the groups in net.ipv4.ping_group_range) comes first; the kernel gives it its own
// identifier and hands it only the replies to it, and error reports through the socket's
// error queue. When the system refuses it, a raw socket (needs CAP_NET_RAW) sees every ICMP
// message of the host and the answer to our request is picked out by address, identifier and
// sequence. The wait runs on the event loop: nothing blocks.

#include "platform/net/IcmpEcho_posix.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/loop/EventLoop.h"
#include "platform/net/DottedAddress.h"
#include "platform/net/IcmpEchoPacket.h"

namespace {

std::string ProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("PROGRAM");
}

}  // namespace

std::string IcmpSocketsRefusedText(int pingError, int rawError) {
    return "ICMP echo needs a ping socket or a raw socket, and the system allows neither to this program "
           "(ping socket: " + std::string(std::strerror(pingError)) + "; raw socket: " + std::strerror(rawError) +
           "). Either allow ping sockets for your group: sudo sysctl net.ipv4.ping_group_range=\"0 2147483647\"; "
           "or give the program the capabilities (the TFTP server's port 69 needs the other one): "
           "sudo setcap cap_net_bind_service,cap_net_raw+ep " + ProgramPath();
}

IcmpMatch JudgeErrorQueueRecord(const msghdr& msg, std::size_t length, std::uint16_t seq, int& type) {
    // The quoted request: the kernel puts its own identifier in it, so the sequence tells ours.
    const auto* quoted = msg.msg_iovlen > 0 ? static_cast<const std::uint8_t*>(msg.msg_iov[0].iov_base) : nullptr;
    if (!quoted || length < 8 || ((quoted[6] << 8) | quoted[7]) != seq) return IcmpMatch::Ignore;
    for (const cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(const_cast<msghdr*>(&msg), const_cast<cmsghdr*>(c))) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        if (c->cmsg_len < CMSG_LEN(sizeof(sock_extended_err))) continue;
        sock_extended_err err;
        std::memcpy(&err, CMSG_DATA(c), sizeof err);
        if (err.ee_origin != SO_EE_ORIGIN_ICMP) continue;
        type = err.ee_type;
        switch (err.ee_type) {
            case 3: return IcmpMatch::Unreachable;
            case 5: return IcmpMatch::Redirect;
            case 11: return IcmpMatch::TimeExceeded;
            default: return IcmpMatch::OtherType;
        }
    }
    return IcmpMatch::Ignore;
}

namespace {

bool Refused(int e) { return e == EACCES || e == EPERM || e == EPROTONOSUPPORT || e == EAFNOSUPPORT; }

class PosixIcmpEcho : public IcmpEcho {
public:
    PosixIcmpEcho(EventLoop& loop, IcmpSocketKind kind) : loop_(loop), kind_(kind) {
        std::random_device rd;
        nextId_ = static_cast<std::uint16_t>(rd());
        nextSeq_ = static_cast<std::uint16_t>(rd());
    }
    ~PosixIcmpEcho() override { Cancel(); }

    void Send(const std::string& address, int timeoutMs, std::function<void(const EchoResult&)> done) override {
        Cancel();
        done_ = std::move(done);
        request_ = EchoRequestId{};
        if (!ParseDottedDecimal(address, request_.target)) {
            FinishLater({EchoOutcome::Error, "Not an IPv4 address: " + address});
            return;
        }
        std::string error;
        if (!OpenSocket(error)) {
            FinishLater({EchoOutcome::Error, error});
            return;
        }
        request_.id = raw_ ? nextId_++ : 0;  // a ping socket's identifier is the kernel's
        request_.seq = nextSeq_++;
        const std::string packet = BuildEchoRequest(request_.id, request_.seq);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(request_.target);
        if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
            const int e = errno;
            if (e == ENETUNREACH || e == EHOSTUNREACH)
                FinishLater({EchoOutcome::Unreachable, std::strerror(e)});
            else
                FinishLater({EchoOutcome::Error, std::strerror(e)});
            return;
        }
        if (!raw_) {
            sockaddr_in local{};
            socklen_t len = sizeof local;
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len);
            request_.id = ntohs(local.sin_port);
        }
        watch_ = loop_.Watch(fd_, EventLoop::Readable, [this](unsigned) { Readable(); });
        timer_ = loop_.AddTimer(loop_.Now() + (timeoutMs < 0 ? 0 : timeoutMs), [this] {
            timer_ = 0;
            Finish({EchoOutcome::TimedOut, ""});
        });
    }

    void Cancel() override {
        if (timer_) loop_.CancelTimer(timer_);
        timer_ = 0;
        if (watch_) loop_.Unwatch(watch_);
        watch_ = 0;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        done_ = nullptr;
    }

private:
    bool OpenSocket(std::string& error) {
        int pingError = EPERM;
        if (kind_ != IcmpSocketKind::Raw) {
            fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (fd_ >= 0) {
                raw_ = false;
                int on = 1;  // unreachable and time-exceeded reports come through the error queue
                ::setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
                return true;
            }
            pingError = errno;
            if (!Refused(pingError) || kind_ == IcmpSocketKind::Ping) {
                error = std::string("Cannot open a ping socket: ") + std::strerror(pingError);
                return false;
            }
        }
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) {
            raw_ = true;
            return true;
        }
        const int rawError = errno;
        if (kind_ == IcmpSocketKind::Raw)
            error = std::string("Cannot open a raw socket: ") + std::strerror(rawError);
        else
            error = Refused(rawError) ? IcmpSocketsRefusedText(pingError, rawError)
                                      : std::string("Cannot open a raw socket: ") + std::strerror(rawError);
        return false;
    }

    void Readable() {
        // Every handler below may end the request; stop once it has.
        if (!raw_ && ReadErrorQueue()) return;
        std::uint8_t buf[1500];
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) {
                const int e = errno;
                if (e == EAGAIN || e == EWOULDBLOCK || e == EINTR) return;
                if (!raw_ && ReadErrorQueue()) return;
                if (e == EHOSTUNREACH || e == ENETUNREACH)
                    Finish({EchoOutcome::Unreachable, std::strerror(e)});
                else
                    Finish({EchoOutcome::Error, std::strerror(e)});
                return;
            }
            int type = -1;
            const IcmpMatch m = MatchIcmp(buf, static_cast<std::size_t>(n), raw_, ntohl(from.sin_addr.s_addr),
                                          request_, type);
            if (Judged(m, type)) return;
        }
    }

    // A ping socket's error reports: the ICMP type and code with our request quoted. True
    // when the request has been answered so.
    bool ReadErrorQueue() {
        for (;;) {
            std::uint8_t data[1500];
            char control[512];
            sockaddr_in offender{};
            iovec iov{data, sizeof data};
            msghdr msg{};
            msg.msg_name = &offender;
            msg.msg_namelen = sizeof offender;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &msg, MSG_ERRQUEUE);
            if (n < 0) return false;
            int type = -1;
            if (Judged(JudgeErrorQueueRecord(msg, static_cast<std::size_t>(n), request_.seq, type), type))
                return true;
        }
    }

    // Ends the request for every outcome but Ignore; true when it did.
    bool Judged(IcmpMatch m, int type) {
        switch (m) {
            case IcmpMatch::Ignore: return false;
            case IcmpMatch::Reply: Finish({EchoOutcome::Reply, ""}); return true;
            case IcmpMatch::Redirect: Finish({EchoOutcome::Redirect, ""}); return true;
            case IcmpMatch::Unreachable: Finish({EchoOutcome::Unreachable, ""}); return true;
            case IcmpMatch::TimeExceeded: Finish({EchoOutcome::TimeExceeded, ""}); return true;
            case IcmpMatch::OtherType:
                Finish({EchoOutcome::Error, "Unexpected ICMP message of type " + std::to_string(type)});
                return true;
            case IcmpMatch::TooShort:
                Finish({EchoOutcome::Error, "ICMP reply too short to hold a header"});
                return true;
        }
        return false;
    }

    // Closes the request and calls its handler last, which may send the next one.
    void Finish(const EchoResult& result) {
        auto done = std::move(done_);
        Cancel();
        if (done) done(result);
    }

    // A failure known at once is still reported from the loop, after Send has returned.
    void FinishLater(EchoResult result) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        timer_ = loop_.AddTimer(loop_.Now(), [this, result] {
            timer_ = 0;
            Finish(result);
        });
    }

    EventLoop& loop_;
    IcmpSocketKind kind_;
    int fd_ = -1;
    bool raw_ = false;
    EchoRequestId request_;
    std::uint16_t nextId_ = 0;
    std::uint16_t nextSeq_ = 0;
    EventLoop::Id watch_ = 0;
    EventLoop::Id timer_ = 0;
    std::function<void(const EchoResult&)> done_;
};

}  // namespace

std::unique_ptr<IcmpEcho> CreatePosixIcmpEcho(EventLoop& loop, IcmpSocketKind kind) {
    return std::make_unique<PosixIcmpEcho>(loop, kind);
}

std::unique_ptr<IcmpEcho> CreateSystemIcmpEcho(EventLoop& loop) {
    return CreatePosixIcmpEcho(loop, IcmpSocketKind::Any);
}
