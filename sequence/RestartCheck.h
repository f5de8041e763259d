#pragma once
// The check after the restart, which morvane-cli asks for (the window programs end at the
// restart): once the restart question was answered Yes, the sequence waits for the router to
// take a login again, reads what runs and compares it with the package, and only then deletes
// what transfer-first left for after it. What it is told, and what it found.

#include <string>
#include <vector>

struct RestartCheckSettings {
    bool enabled = false;
    // The restart question will be answered Yes: transfer-first leaves its old files for
    // after the check (kTransferFirstUntilRestart).
    bool deferDeletions = false;
    // The longest wait from the restart to a login the router takes again.
    int waitSeconds = 600;
};

struct RestartCheckResult {
    bool awaited = false;       // the restart was sent and the router awaited
    int waitLimit = 0;          // seconds the router was given
    bool back = false;          // it took a login again within the wait
    bool loginRefused = false;  // it answered but refused the login (wrong account, locked)
    int waitedSeconds = 0;      // from the restart to the login taken, or to the end of the wait
    bool checked = false;       // the running release was read
    std::string release;        // what runs after the restart
    std::string patch;
    std::string expectedRelease;  // the package's
    std::string expectedPatch;
    bool matched = false;       // the package's release and patch level run
    std::vector<std::string> deferred;  // old files left for after the check
    bool deferredDeleted = false;       // ... and deleted once it passed
    bool completed = false;     // the run ended with the success ending after the check
    // What the router ran before the restart; the install context holds what runs after it.
    std::string modelBefore, versionBefore, patchBefore, securityBefore;
};
