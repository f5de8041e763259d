#pragma once
// The serial port's receive thread: waits for line events and hands received bytes, and
// the other events, to the component, which raises them on the UI thread.

#include <atomic>
#include <thread>

class TMyComm;
class SerialDevice;

class TMyCommThread {
public:
    TMyCommThread(TMyComm& owner, SerialDevice& device);
    TMyCommThread(const TMyCommThread&) = delete;
    TMyCommThread& operator=(const TMyCommThread&) = delete;
    ~TMyCommThread();

    void Start();
    // Asks the thread to stop; the owner then wakes its wait.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    void WaitFor();
    // Execute has returned (or the thread never started).
    bool Finished() const { return finished_; }

private:
    void Execute();

    TMyComm& owner_;
    SerialDevice& device_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{true};
    std::thread thread_;
};
