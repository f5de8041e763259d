#pragma once
// Wraps the platform's serial device: records what the component asks of it and lets a test
// set the modem input lines, which a pseudo-terminal does not have.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/serial/SerialDevice.h"

struct DeviceLog {
    std::mutex mutex;
    std::vector<std::uint32_t> masks;  // every SetCommMask
    std::vector<CommState> states;     // every SetState
    std::atomic<int> getStates{0};
    std::atomic<int> setStates{0};
    std::atomic<int> writes{0};
    std::atomic<int> reads{0};
    std::atomic<int> modemReads{0};
    std::atomic<int> modemLines{-1};  // -1: ask the real device
    std::atomic<int> purges{0};
    // Writes start only once this many purges have been made, to begin one just after the
    // purge of Close.
    std::atomic<int> holdWritesUntilPurges{0};
    // Waits for line events begin only once the mask has been cleared, and are then held, as a
    // driver may hold a wait begun with nothing watched, until the mask is set again.
    std::atomic<bool> holdWaitsUntilMaskCleared{false};
    std::condition_variable maskSet;
    // The next wait for line events returns these at once instead of waiting (0: none).
    std::atomic<std::uint32_t> injectEvents{0};
    CommTimeouts timeouts;  // the last SetTimeouts
    // ClearError counts no received bytes, whatever waits, as some drivers do right after
    // announcing them.
    std::atomic<bool> hideInputQueue{false};
    std::atomic<int> readsWaiting{0};

    std::vector<std::uint32_t> Masks() {
        std::lock_guard<std::mutex> lock(mutex);
        return masks;
    }
    CommState LastState() {
        std::lock_guard<std::mutex> lock(mutex);
        return states.empty() ? CommState{} : states.back();
    }
};

class RecordingDevice : public SerialDevice {
public:
    explicit RecordingDevice(std::shared_ptr<DeviceLog> log) : inner_(CreateSerialDevice()), log_(std::move(log)) {}

    int Open(const std::string& name) override { return inner_->Open(name); }
    int SetCommMask(std::uint32_t events) override {
        {
            std::lock_guard<std::mutex> lock(log_->mutex);
            log_->masks.push_back(events);
        }
        log_->maskSet.notify_all();
        return inner_->SetCommMask(events);
    }
    int SetupComm(std::uint32_t in, std::uint32_t out) override { return inner_->SetupComm(in, out); }
    int Purge() override {
        ++log_->purges;
        return inner_->Purge();
    }
    int SetTimeouts(const CommTimeouts& t) override {
        {
            std::lock_guard<std::mutex> lock(log_->mutex);
            log_->timeouts = t;
        }
        return inner_->SetTimeouts(t);
    }
    int GetState(CommState& state) override {
        ++log_->getStates;
        return inner_->GetState(state);
    }
    int SetState(const CommState& state) override {
        {
            std::lock_guard<std::mutex> lock(log_->mutex);
            log_->states.push_back(state);
        }
        ++log_->setStates;
        return inner_->SetState(state);
    }
    int PrepareIo() override { return inner_->PrepareIo(); }
    int WaitEvent(std::uint32_t& events) override {
        if (std::uint32_t injected = log_->injectEvents.exchange(0)) {
            events = injected;
            return 0;
        }
        if (log_->holdWaitsUntilMaskCleared) {
            std::unique_lock<std::mutex> lock(log_->mutex);
            log_->maskSet.wait(lock, [&] { return !log_->masks.empty() && log_->masks.back() == 0; });
            const std::size_t seen = log_->masks.size();
            log_->maskSet.wait(lock, [&] { return log_->masks.size() > seen; });
            events = 0;
            return 0;
        }
        return inner_->WaitEvent(events);
    }
    int ClearError(std::uint32_t* in, std::uint32_t* out) override {
        int r = inner_->ClearError(in, out);
        if (in && log_->hideInputQueue) *in = 0;
        return r;
    }
    int Read(void* buffer, std::uint32_t count, std::uint32_t& done) override {
        int r = inner_->Read(buffer, count, done);
        ++log_->reads;
        return r;
    }
    int ReadWaiting(void* buffer, std::uint32_t count, std::uint32_t& done) override {
        ++log_->readsWaiting;
        return inner_->ReadWaiting(buffer, count, done);
    }
    int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) override {
        ++log_->writes;
        while (log_->purges < log_->holdWritesUntilPurges) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return inner_->Write(buffer, count, done);
    }
    int ModemStatus(std::uint32_t& lines) override {
        ++log_->modemReads;
        int forced = log_->modemLines;
        if (forced >= 0) {
            lines = static_cast<std::uint32_t>(forced);
            return 0;
        }
        return inner_->ModemStatus(lines);
    }
    void Close() override { inner_->Close(); }

private:
    std::unique_ptr<SerialDevice> inner_;
    std::shared_ptr<DeviceLog> log_;
};
