/*
 * Maps the two priorities onto Win32 thread levels and applies one to the calling thread.
 */
#include "platform/serial/ThreadPriority.h"

#include <windows.h>

bool SetCurrentThreadPriority(ThreadPriority priority) {
    int value = priority == ThreadPriority::AboveNormal ? THREAD_PRIORITY_ABOVE_NORMAL : THREAD_PRIORITY_BELOW_NORMAL;
    return ::SetThreadPriority(::GetCurrentThread(), value) != 0;
}
