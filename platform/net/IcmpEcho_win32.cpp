// The echo check through the system's ICMP echo call. The call blocks until the answer or the
// time-out, so it runs on a thread of its own per request and the outcome is posted to the
// event loop; the window never stops answering. A cancelled request's thread finishes on its
// own and posts nothing.

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/loop/EventLoop.h"
#include "platform/net/DottedAddress.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/IcmpEchoPacket.h"
#include "platform/net/IcmpEchoStatus.h"
#include "platform/net/SocketInit.h"
#include "platform/text/WinText.h"

namespace {

// What a request's thread and the window share: whether anyone still wants the answer.
struct Pending {
    std::mutex mutex;
    bool wanted = true;
};

static_assert(ipstatus::kSuccess == IP_SUCCESS && ipstatus::kBufTooSmall == IP_BUF_TOO_SMALL &&
              ipstatus::kDestNetUnreachable == IP_DEST_NET_UNREACHABLE &&
              ipstatus::kDestHostUnreachable == IP_DEST_HOST_UNREACHABLE &&
              ipstatus::kDestProtUnreachable == IP_DEST_PROT_UNREACHABLE &&
              ipstatus::kDestPortUnreachable == IP_DEST_PORT_UNREACHABLE &&
              ipstatus::kNoResources == IP_NO_RESOURCES && ipstatus::kBadOption == IP_BAD_OPTION &&
              ipstatus::kHwError == IP_HW_ERROR && ipstatus::kPacketTooBig == IP_PACKET_TOO_BIG &&
              ipstatus::kReqTimedOut == IP_REQ_TIMED_OUT && ipstatus::kBadReq == IP_BAD_REQ &&
              ipstatus::kBadRoute == IP_BAD_ROUTE && ipstatus::kTtlExpiredTransit == IP_TTL_EXPIRED_TRANSIT &&
              ipstatus::kTtlExpiredReassem == IP_TTL_EXPIRED_REASSEM &&
              ipstatus::kParamProblem == IP_PARAM_PROBLEM && ipstatus::kSourceQuench == IP_SOURCE_QUENCH &&
              ipstatus::kOptionTooBig == IP_OPTION_TOO_BIG && ipstatus::kBadDestination == IP_BAD_DESTINATION &&
              ipstatus::kGeneralFailure == IP_GENERAL_FAILURE,
              "the IP status values differ from the system's");

// The system's text for an IP status or a Win32 error.
std::string StatusText(unsigned long code) {
    wchar_t text[256];
    DWORD size = 256;
    if (::GetIpErrorString(code, text, &size) == NO_ERROR) return WideToUtf8(text, -1);
    return SystemErrorText(code);
}

EchoResult EchoOnce(std::uint32_t target, int timeoutMs) {
    HANDLE icmp = ::IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) return {EchoOutcome::Error, SystemErrorText(::GetLastError())};
    std::vector<char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof kEchoPayload + 8 + 64);
    IPAddr to = htonl(target);
    const DWORD n =
        ::IcmpSendEcho(icmp, to, const_cast<char*>(kEchoPayload), sizeof kEchoPayload - 1, nullptr,
                       reply.data(), static_cast<DWORD>(reply.size()), static_cast<DWORD>(timeoutMs));
    const DWORD lastError = n == 0 ? ::GetLastError() : 0;
    const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
    unsigned long errorCode = 0;
    const EchoOutcome outcome =
        JudgeSystemEcho(n, lastError, n ? r->Status : 0, n ? ntohl(r->Address) : 0, target, errorCode);
    ::IcmpCloseHandle(icmp);
    if (outcome != EchoOutcome::Error) return {outcome, ""};
    return {outcome, errorCode ? StatusText(errorCode) : std::string("Echo reply from another address")};
}

class WinIcmpEcho : public IcmpEcho {
public:
    explicit WinIcmpEcho(EventLoop& loop) : loop_(loop) { EnsureSocketsStarted(); }
    ~WinIcmpEcho() override {
        Cancel();
        *alive_ = false;
    }

    void Send(const std::string& address, int timeoutMs, std::function<void(const EchoResult&)> done) override {
        Cancel();
        auto pending = std::make_shared<Pending>();
        pending_ = pending;
        done_ = std::move(done);
        std::uint32_t target = 0;
        if (!ParseDottedDecimal(address, target)) {
            Post(pending, {EchoOutcome::Error, "Not an IPv4 address: " + address});
            return;
        }
        std::thread([this, pending, target, timeoutMs] { Post(pending, EchoOnce(target, timeoutMs)); }).detach();
    }

    void Cancel() override {
        if (pending_) {
            std::lock_guard<std::mutex> lock(pending_->mutex);
            pending_->wanted = false;
        }
        pending_.reset();
        done_ = nullptr;
    }

private:
    // Hands the outcome to the loop unless the request has been dropped meanwhile. Under the
    // lock, so that the window cannot go away between the check and the post.
    void Post(const std::shared_ptr<Pending>& pending, EchoResult result) {
        std::lock_guard<std::mutex> lock(pending->mutex);
        if (!pending->wanted) return;
        loop_.Post([this, alive = alive_, pending, result] {
            if (!*alive || pending != pending_) return;  // dropped, or another request since
            auto done = std::move(done_);
            pending_.reset();
            if (done) done(result);
        });
    }

    EventLoop& loop_;
    std::shared_ptr<Pending> pending_;
    std::function<void(const EchoResult&)> done_;
    // Read on the loop's thread only: a post that was under way as the window went is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<IcmpEcho> CreateSystemIcmpEcho(EventLoop& loop) { return std::make_unique<WinIcmpEcho>(loop); }
