#pragma once
// Raises or lowers the priority of the calling thread where the system allows it; the serial
// port's receive thread runs above normal and its send thread below.

enum class ThreadPriority { BelowNormal, AboveNormal };

// False when the system refused (for example an unprivileged raise on Linux).
bool SetCurrentThreadPriority(ThreadPriority priority);
