#pragma once
// Everything a session prints passes through here on its way to the wire: line ends are
// rewritten as the scenario asks, and with the chunk fault the text leaves in pieces cut at
// random places, with short pauses, so that readers see replies arrive a little at a time.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "Scenario.h"
#include "platform/loop/EventLoop.h"

class OutputShaper {
public:
    OutputShaper(EventLoop& loop, const ScenarioFaults& faults, std::uint32_t seed,
                 std::function<void(std::string_view)> sink);
    OutputShaper(const OutputShaper&) = delete;
    OutputShaper& operator=(const OutputShaper&) = delete;
    ~OutputShaper();

    // Text with CR LF line ends.
    void Write(std::string_view text);
    // Bytes that go out as they are (telnet options).
    void WriteRaw(std::string_view bytes);
    // Runs then once everything written so far has gone out.
    void WhenDrained(std::function<void()> then);
    // Forgets what has not gone out yet.
    void Discard();
    bool Idle() const { return queue_.empty(); }

private:
    void Enqueue(std::string_view bytes);
    void Schedule();
    void SendPiece();

    EventLoop& loop_;
    bool chunks_;
    int delayMs_;
    LineEnds lineEnds_;
    std::mt19937 rng_;
    std::function<void(std::string_view)> sink_;
    std::string queue_;
    EventLoop::Id timer_ = 0;
    std::function<void()> drained_;
};
