#pragma once
// How both threads of the serial port start: Finished() is false from the start until the
// body has returned, and the owner hears of the end so that a waiting Close can go on.

#include <atomic>
#include <thread>
#include <utility>

template <typename Body, typename OnEnd>
void StartCommThread(std::thread& thread, std::atomic<bool>& finished, Body body, OnEnd onEnd) {
    finished = false;
    try {
        thread = std::thread([&finished, body = std::move(body), onEnd = std::move(onEnd)]() mutable {
            body();
            finished = true;
            onEnd();
        });
    } catch (...) {
        finished = true;
        throw;
    }
}
