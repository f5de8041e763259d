#include "Interrupt.h"

#include <signal.h>

#include <atomic>

namespace {
std::atomic<bool> interrupted{false};
extern "C" void OnSignal(int) { interrupted.store(true); }
}  // namespace

void CatchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a read from the terminal returns, so a question does not hold the end.
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool Interrupted() { return interrupted.load(); }
