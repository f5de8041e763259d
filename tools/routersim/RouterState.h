#pragma once
// State of the simulated router that its replies show, apart from the flash itself.

#include <cstdint>
#include <string>

// The last load command and how it went, as "sh load" shows it.
struct LoadInfo {
    std::string status = "Idle";  // "Loading", "Load Complete", "Load Failed", or a fault's text
    std::string fileName;
    std::string server;
    std::int64_t bytes = 0;
    std::string lastMessage = "none";
};

// What the router runs and what it is to run after the next restart ("sh inst").
struct InstallInfo {
    // The release and patch level that run, as the system reply shows them ("": the scenario's).
    std::string runningRelease;
    std::string runningPatch;
    std::string currentRelease;
    std::string currentPatch;
    std::string preferredRelease;
    std::string preferredPatch;
};
