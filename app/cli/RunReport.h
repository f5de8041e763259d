#pragma once
// The JSON summary morvane-cli writes with --report: how the run ended, what the router was
// before, which files were sent, the questions and answers, and where the logs went. The
// password is never part of it.

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/InstallOrder.h"
#include "sequence/RestartCheck.h"

struct RunReport {
    struct SentFile {
        std::string name;
        std::uint64_t bytes = 0;
        double seconds = 0;
    };
    struct Box {
        std::string caption;
        std::string text;
        std::string answer;  // "yes" / "no" for questions, empty for messages
    };

    std::string outcome;  // success, failure, usage, refused, interrupted
    int exitStatus = 0;
    std::string package;
    std::string address;
    std::string controlPath;  // telnet or serial
    // The address the router was told to fetch the files from, and how it was found
    // (telnet_connection, route_to_router, host_name); empty before the install began.
    std::string serverAddress;
    std::string serverAddressSource;
    std::string routerModel;
    std::string routerVersion;
    std::string routerPatch;  // the patch level the router ran ("01"), "" without one
    std::string refusedBy;    // outcome usage: the window that refused the run's input
    std::string routerSecurity;  // "on", "off", "" when not read
    // The order the install took (or, checked, would take), once the flash was read.
    bool orderChosen = false;
    OrderPlan order;
    // --check: what an install would do.
    bool checked = false;
    InstallCheck check;
    // After a restart answered Yes: the wait, what runs then, the old files left for then.
    RestartCheckResult afterRestart;
    std::vector<SentFile> files;
    std::vector<Box> questions;
    std::vector<Box> errors;
    std::vector<std::string> logs;

    std::string ToJson() const;
};

// What the check after the restart found, in a line ("" when there was none), for the outcome
// line and the fleet's summary: "after restart the router runs 2.4.0 patch 01", "... runs
// 2.3.0 patch 01, not the package's 2.4.0 patch 01; the old files stay on the flash", "... did
// not come back within 600 s".
std::string AfterRestartSummary(const RestartCheckResult& r);

// The check as a table for the terminal: what an install would do on this router.
std::string CheckTable(const RunReport& report);

// s as a JSON string literal: UTF-8 kept, control characters escaped, and each byte that is no
// part of a well-formed UTF-8 character replaced by U+FFFD, so that the document is UTF-8.
std::string JsonString(const std::string& s);
