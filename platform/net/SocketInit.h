#pragma once
// Winsock must be started in a process before any socket call. EnsureSocketsStarted starts
// it unless that has been done already and returns 0, or the system's error number when it
// cannot be started (a later call tries again). POSIX has nothing to start.
#ifdef _WIN32
int EnsureSocketsStarted();
#else
inline int EnsureSocketsStarted() { return 0; }
#endif
