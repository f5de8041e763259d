#include "Interrupt.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            interrupted.store(true);
            // These give a few seconds before the process is ended: long enough for the loop
            // to end the run.
            if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(3000);
            return TRUE;
        default:
            return FALSE;
    }
}
}  // namespace

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return interrupted.load(); }
