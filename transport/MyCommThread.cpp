/*
 * Waits for line events and passes them to the owner, received bytes first. A failed wait ends the
 * thread; a standard exception while passing events on is posted and the loop continues.
 */
#include "MyCommThread.h"

#include <exception>

#include "CommThread.h"
#include "MyComm.h"
#include "platform/serial/SerialDevice.h"
#include "platform/serial/ThreadPriority.h"

TMyCommThread::TMyCommThread(TMyComm& owner, SerialDevice& device) : owner_(owner), device_(device) {}

TMyCommThread::~TMyCommThread() {
    // This only sets a flag: a wait still blocked must be woken by the owner, or the join hangs.
    Terminate();
    WaitFor();
}

void TMyCommThread::Start() {
    StartCommThread(thread_, finished_, [this] { Execute(); }, [this] { owner_.ThreadFinished(); });
}

void TMyCommThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TMyCommThread::Execute() {
    SetCurrentThreadPriority(ThreadPriority::AboveNormal);
    const std::uint32_t rxChar = EventMaskBit(evRxChar);
    const std::uint32_t txEmpty = EventMaskBit(evTxEmpty);
    while (!terminated_) {
        std::uint32_t events = 0;
        if (int e = device_.WaitEvent(events)) {
            // Nothing more is received until the port is opened again.
            owner_.PostLineError(SerialErrorText(e));
            return;
        }
        // StopThreads sets the flag before it clears the mask, so a wait woken by closing ends
        // here.
        if (terminated_) return;
        try {
            if (events & rxChar) owner_.DoMyCommReceive();
            if (events & txEmpty) owner_.DoMyCommTransmit();
            // The whole mask goes along: evRxChar with evCts passes 1 + 8 = 9.
            if (events & ~(rxChar | txEmpty)) owner_.DoMyCommEvent(events);
        } catch (const std::exception& e) {
            owner_.PostError(e.what());
        }
    }
}
