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
    // A write to a standard output nobody reads any more fails with EPIPE from then on, and
    // the run ends as an interrupted one instead of dying half way through an install.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction old {};
        // Started under nohup, the run is meant to outlive its terminal: a hang-up stays ignored.
        if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &sa, nullptr);
    }
}

bool Interrupted() { return interrupted.load(); }
