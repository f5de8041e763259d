#pragma once
// The serial port's send thread and its two buffers: Write fills the active buffer while
// the thread hands the other one, as one batch, to the driver. One lock guards the fill
// counts and the active-buffer reference; the thread sleeps on a condition tied to it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TMyComm;
class SerialDevice;

class TSendThread {
public:
    TSendThread(TMyComm& owner, SerialDevice& device, std::uint32_t queueOut);
    TSendThread(const TSendThread&) = delete;
    TSendThread& operator=(const TSendThread&) = delete;
    ~TSendThread();

    void Start();
    void Terminate();
    // Clears the active-buffer reference, so that no further batch is taken, and wakes the thread.
    void Shutdown();
    void WaitFor();
    // Execute has returned (or the thread never started).
    bool Finished() const { return finished_; }

    std::uint32_t Capacity() const { return capacity_; }
    // Copies the bytes into the active buffer if they fit and wakes the thread. When they do not
    // fit, the thread wakes the UI loop once it has made room.
    bool TryQueue(const char* buffer, std::uint32_t count);
    bool HasRoom(std::uint32_t count) const;
    // The thread ended on a line failure; Failure() is the system's text for it.
    bool Ended() const;
    std::string Failure() const;

private:
    void Execute();
    // Each of these returns false when the thread is asked to stop.
    bool WaitForFlowLines();
    bool WaitForDriverRoom(std::uint32_t fill);
    void WriteBatch(const char* data, std::uint32_t fill);

    TMyComm& owner_;
    SerialDevice& device_;
    const std::uint32_t capacity_;
    std::vector<char> buffers_[2];

    mutable std::mutex lock_;  // the send lock
    std::condition_variable wake_;
    std::uint32_t fills_[2] = {0, 0};
    int active_ = 0;  // -1 once Close has begun
    bool writerWaiting_ = false;
    bool ended_ = false;
    std::string failure_;

    std::atomic<bool> terminated_{false};
    bool reapplied_ = false;  // line settings written back once for FlowBug
    std::atomic<bool> finished_{true};
    std::thread thread_;
};
