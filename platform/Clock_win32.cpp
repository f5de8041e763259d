/*
 * Reads the PC's local wall-clock time, dropping the milliseconds.
 */
#include <windows.h>

#include "Clock.h"

LocalDateTime SystemClock::LocalNow() const {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}
