#include "platform/serial/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#ifdef __linux__
#include <sys/syscall.h>
#endif

bool SetCurrentThreadPriority(ThreadPriority priority) {
#ifdef __linux__
    // Linux keeps a nice value per thread; one step either way is what the other platform's
    // "above normal" and "below normal" amount to. Raising needs privileges.
    const id_t tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, tid);
    if (nice == -1 && errno != 0) return false;
    nice += priority == ThreadPriority::AboveNormal ? -1 : 1;
    return ::setpriority(PRIO_PROCESS, tid, nice) == 0;
#else
    (void)priority;
    return false;
#endif
}
