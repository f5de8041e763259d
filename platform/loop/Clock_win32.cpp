/*
 * Reads the system's local time and copies its fields, without the milliseconds.
 */
#include <windows.h>

#include "platform/loop/Clock.h"

LocalDateTime SystemClock::LocalNow() const {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}
