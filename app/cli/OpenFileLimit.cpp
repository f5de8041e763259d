#include "OpenFileLimit.h"

namespace {
// Standard streams, the fleet's TFTP port, its lock, the loop's wake-up pipe, what the system's
// libraries open; about eight were seen.
constexpr long kBase = 32;
// An install holds its telnet connection throughout (eight installs at once were seen with
// seventeen open in all), and at moments its echo check's socket, the file being sent and a
// log being written; over a serial console, the port and its wake-up pipe instead.
constexpr long kPerInstall = 6;
}  // namespace

long OpenFilesNeeded(int installs) { return kBase + kPerInstall * installs; }

int InstallsWithin(long limit) { return limit > kBase ? static_cast<int>((limit - kBase) / kPerInstall) : 0; }
