#pragma once
// Winsock must be started once per process before any socket call.
void EnsureSocketsStarted();
