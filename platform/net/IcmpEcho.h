#pragma once
// One ICMP echo request at a time to an IPv4 address, answered on the event loop: the
// connection window's reachability check. The real one sends through the system (a ping
// socket or a raw socket on POSIX, the system's echo call on Windows); tests script it.

#include <functional>
#include <memory>
#include <string>

class EventLoop;

enum class EchoOutcome {
    Reply,         // echo reply from the address asked
    TimedOut,      // nothing within the time-out
    Redirect,      // ICMP type 5
    Unreachable,   // ICMP type 3
    TimeExceeded,  // ICMP type 11
    Error,         // anything else: another type, a short reply, a socket error; see Text
};

struct EchoResult {
    EchoOutcome outcome = EchoOutcome::Error;
    std::string text;  // the system's or the echo client's text, for EchoOutcome::Error
};

class IcmpEcho {
public:
    virtual ~IcmpEcho() = default;
    // Sends one echo request to address (dotted text, as typed) and calls done exactly once,
    // from the loop, with the outcome, at the latest timeoutMs later. One request at a time.
    virtual void Send(const std::string& address, int timeoutMs, std::function<void(const EchoResult&)> done) = 0;
    // Drops an outstanding request; done is not called.
    virtual void Cancel() = 0;
};

// The system's echo facility on this loop (platform/net/IcmpEcho_posix.cpp, _win32.cpp).
std::unique_ptr<IcmpEcho> CreateSystemIcmpEcho(EventLoop& loop);
