#pragma once
// Everything a session prints passes through here on its way to the wire: line ends are
// rewritten as the scenario asks, and with the chunk fault the text leaves in pieces cut at
// random places, with short pauses, so that readers see replies arrive a little at a time;
// and the scenario's pause places hold the output for a while right after a given text.

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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
    // Notes where, in the whole output, a pause place has just been written.
    void MarkPauses(std::string_view bytes);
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
    std::vector<std::string> pauses_;
    int pauseMs_;
    std::size_t longestPause_ = 0;
    std::string recent_;                // the last bytes written, to find a pause place across writes
    std::deque<std::uint64_t> breaks_;  // output offsets after which a pause comes
    std::uint64_t queuedTotal_ = 0, sentTotal_ = 0;
    std::int64_t holdUntil_ = 0;       // nothing leaves before this time (a pause)
};
