#pragma once
// The operating system's side of the poll loops: waiting on sockets and a wake-up channel.
// One implementation per platform (PollSys_posix.cpp, PollSys_win32.cpp).

#include <vector>

#include "platform/loop/EventLoop.h"

struct PollEntry {
    NativeSocket socket;
    unsigned events;  // EventLoop::Readable | Writable
    unsigned ready;   // filled in; errors and hang-ups count as both readable and writable
};

// Waits up to timeoutMs (-1 without limit) until an entry is ready.
void PollSockets(std::vector<PollEntry>& entries, int timeoutMs);

// Lets any thread interrupt a blocking PollSockets.
class WakeChannel {
public:
    WakeChannel();
    ~WakeChannel();
    WakeChannel(const WakeChannel&) = delete;
    WakeChannel& operator=(const WakeChannel&) = delete;
    NativeSocket Handle() const { return readEnd_; }
    void Signal();
    void Drain();

private:
    NativeSocket readEnd_ = kInvalidSocket;
    NativeSocket writeEnd_ = kInvalidSocket;
};
