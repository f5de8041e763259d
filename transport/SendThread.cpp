/*
 * Moves outgoing bytes from a writer to the serial driver through two buffers that swap roles.
 * TryQueue copies into the active buffer under lock_; Execute makes the other buffer active and
 * writes the filled one out without holding the lock, so a slow line does not block the writer.
 * Terminate ends the loop, while Shutdown only stops bytes being taken, so WaitFor belongs after
 * Terminate. A line failure ends the thread and is kept for Ended and Failure.
 */
#include "SendThread.h"

#include <chrono>
#include <cstring>

#include "CommThread.h"
#include "MyComm.h"
#include "platform/serial/SerialDevice.h"
#include "platform/serial/ThreadPriority.h"

namespace {
// Pauses of the waits that no event signals: modem lines for FlowBug, room in the driver.
// Short against a line that needs 1 ms per byte at the fastest speed in use, long enough
// not to spin the processor.
constexpr auto kLinePause = std::chrono::milliseconds(10);
constexpr auto kRoomPause = std::chrono::milliseconds(2);
}  // namespace

TSendThread::TSendThread(TMyComm& owner, SerialDevice& device, std::uint32_t queueOut)
    : owner_(owner), device_(device), capacity_(queueOut) {
    // Sized once and never resized, so Execute can write from a buffer's data() outside the lock.
    buffers_[0].resize(queueOut);
    buffers_[1].resize(queueOut);
}

TSendThread::~TSendThread() {
    Terminate();
    Shutdown();
    WaitFor();
}

void TSendThread::Start() {
    StartCommThread(thread_, finished_, [this] { Execute(); }, [this] { owner_.ThreadFinished(); });
}

void TSendThread::Terminate() {
    {
        // terminated_ is atomic, yet it is set under the lock: otherwise the change and its notify
        // could fall between the wait's check and its sleep, and the thread would sleep on.
        std::lock_guard<std::mutex> lock(lock_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TSendThread::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        active_ = -1;
    }
    wake_.notify_all();
}

void TSendThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

bool TSendThread::TryQueue(const char* buffer, std::uint32_t count) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (active_ < 0) return true;  // closing: nothing more is taken
        std::uint32_t& fill = fills_[active_];
        // An exact fit is accepted: with a capacity of 4096 and 4000 bytes waiting, 96 more go in
        // and 97 do not. A count above the capacity never fits.
        if (fill + count > capacity_) {
            // Set under the same lock as the check, so a swap cannot slip in between and leave the
            // writer unwoken.
            writerWaiting_ = true;
            return false;
        }
        std::memcpy(buffers_[active_].data() + fill, buffer, count);
        fill += count;
    }
    wake_.notify_one();
    return true;
}

bool TSendThread::HasRoom(std::uint32_t count) const {
    std::lock_guard<std::mutex> lock(lock_);
    return active_ < 0 || fills_[active_] + count <= capacity_;
}

bool TSendThread::Ended() const {
    std::lock_guard<std::mutex> lock(lock_);
    return ended_;
}

std::string TSendThread::Failure() const {
    std::lock_guard<std::mutex> lock(lock_);
    return failure_;
}

void TSendThread::Execute() {
    SetCurrentThreadPriority(ThreadPriority::BelowNormal);
    try {
        while (!terminated_) {
            int batch;
            std::uint32_t fill;
            {
                std::unique_lock<std::mutex> lock(lock_);
                if (fills_[0] == 0 && fills_[1] == 0) {
                    wake_.wait(lock, [&] { return terminated_ || fills_[0] != 0 || fills_[1] != 0; });
                    continue;
                }
                if (active_ < 0) continue;
                batch = active_;
                fill = fills_[batch];
                // The other buffer is empty here, because its batch was cleared before the loop
                // came round; the writer gets the whole capacity.
                active_ = 1 - active_;
                if (writerWaiting_) {
                    writerWaiting_ = false;
                    owner_.WakeUi();
                }
            }
            if (owner_.FlowBug() && !WaitForFlowLines()) break;
            if (!WaitForDriverRoom(fill)) break;
            WriteBatch(buffers_[batch].data(), fill);
            std::lock_guard<std::mutex> lock(lock_);
            fills_[batch] = 0;
        }
    } catch (const std::exception& e) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            ended_ = true;
            failure_ = e.what();
        }
        owner_.PostLineError(e.what());
        owner_.WakeUi();  // a Write waiting for room must learn of it
    }
}

bool TSendThread::WaitForFlowLines() {
    for (;;) {
        if (terminated_) return false;
        std::uint32_t lines = 0;
        if (int e = device_.ModemStatus(lines)) throw EMyCommError(SerialErrorText(e));
        const TMyCommFlowControls flow = owner_.FlowControls();
        const bool held = (flow.Contains(cfDtrDsr) && !(lines & modemline::Dsr)) ||
                          (flow.Contains(cfRtsCts) && !(lines & modemline::Cts));
        if (held) {
            std::this_thread::sleep_for(kLinePause);
            continue;
        }
        if (!reapplied_) {
            // Some drivers lose their handshake settings once the line has been held; writing
            // the settings back, unchanged, restores them.
            CommState state;
            if (device_.GetState(state) == 0 && device_.SetState(state) == 0) reapplied_ = true;
        }
        return true;
    }
}

bool TSendThread::WaitForDriverRoom(std::uint32_t fill) {
    for (;;) {
        if (terminated_) return false;
        std::uint32_t queued = 0;
        device_.ClearError(nullptr, &queued);
        // The first test keeps the unsigned subtraction from wrapping when the driver holds more
        // than capacity_. With a capacity of 4096 and 1000 queued, a batch of 3096 may go and one
        // of 3097 waits.
        if (queued <= capacity_ && capacity_ - queued >= fill) return true;
        std::this_thread::sleep_for(kRoomPause);
    }
}

void TSendThread::WriteBatch(const char* data, std::uint32_t fill) {
    std::uint32_t offset = 0;
    while (fill > 0 && !terminated_) {
        std::uint32_t written = 0;
        int e = device_.Write(data + offset, fill, written);
        if (e == SerialDevice::kAborted) return;  // Close purged the port: the rest is dropped
        if (e != 0) throw EMyCommError(SerialErrorText(e));
        // A write may take only part: 60 of 100 bytes leave offset 60 and fill 40 for the next
        // round.
        offset += written;
        fill -= written;
    }
}
