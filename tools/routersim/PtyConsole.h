#pragma once
// The simulated router's serial console: a pseudo-terminal in raw mode whose other end is
// linked at a path, so that a serial port component can open that path as its port.
// On Windows there is none: Open fails there, and the router offers telnet only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/loop/EventLoop.h"

class PtyConsole {
public:
#ifdef _WIN32
    static constexpr bool kAvailable = false;
#else
    static constexpr bool kAvailable = true;
#endif
    static constexpr const char* kUnavailable = "the simulated router has no serial console here (no pseudo-terminals)";

    explicit PtyConsole(EventLoop& loop);
    PtyConsole(const PtyConsole&) = delete;
    PtyConsole& operator=(const PtyConsole&) = delete;
    ~PtyConsole();

    // Creates the pseudo-terminal and the link. An existing file at linkPath is replaced only
    // when it is a symbolic link.
    bool Open(const std::string& linkPath, std::string& error);
    const std::string& DeviceName() const { return slaveName_; }

    // Output that the line cannot take (nobody has the port open) is dropped beyond a limit,
    // as a serial line loses what nobody listens to.
    void Write(std::string_view bytes);
    std::function<void(std::string_view)> OnReceive;

    // Bytes read from the line, bytes handed to it, and bytes still waiting to be handed over:
    // tests whose serial port runs on threads of its own compare them with what the port sent
    // and received, to know when nothing is on its way.
    std::uint64_t BytesIn() const { return bytesIn_; }
    std::uint64_t BytesOut() const { return bytesOut_; }
    std::size_t Pending() const { return out_.size(); }

private:
    void Readable();
    void Flush();

    EventLoop& loop_;
    int master_ = -1;
    int slave_ = -1;  // held open so the master never sees a hang-up while no client is there
    std::string slaveName_;
    std::string linkPath_;
    EventLoop::Id watch_ = 0;
    std::string out_;
    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
};
