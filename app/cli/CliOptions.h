#pragma once
// The options of morvane-cli, parsed and checked before anything else runs. Scripts rely on
// these names and on the exit statuses, so both are fixed here and printed by --help.

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "sequence/InstallOrder.h"

enum class AnswerPolicy { Ask, Yes, No };

// Exit statuses of morvane-cli.
enum CliExit : int {
    kExitSuccess = 0,      // the completion message was reached
    kExitFailure = 1,      // the install ended after a failure
    kExitUsage = 2,        // bad options, or a package file the package window refuses
    kExitRefused = 3,      // a question was answered No (by the operator or --answer)
    kExitInterrupted = 4,  // SIGINT, SIGTERM, SIGHUP, SIGPIPE (Ctrl+C / Ctrl+Break / close on Windows)
};

// The most installs a fleet runs at once (--help says it too).
constexpr int kMaxParallel = 256;
// The longest --restart-wait: a day.
constexpr int kMaxRestartWait = 86400;

struct CliOptions {
    std::string package;
    std::string address;
    std::optional<std::string> serialPort;  // set: the serial console path
    int baud = 9600;
    int dataBits = 8;
    std::string parity = "none";
    std::string stopBits = "1";
    std::string flow = "none";
    std::string user = "manager";
    std::optional<std::string> passwordEnv;
    std::optional<AnswerPolicy> answer;   // unset: ask on a terminal
    std::optional<AnswerPolicy> restart;  // unset: as answer
    // After a restart answered Yes: the longest wait for the router to take a login again.
    int restartWait = 600;
    std::optional<int> telnetPort;
    std::optional<int> tftpPort;
    std::optional<int> tftpTimeout;
    std::optional<int> tftpRetry;
    std::optional<std::string> logDir;
    std::optional<std::string> report;
    // Fleet mode: the routers are the rows of this CSV file, up to `parallel` at once.
    std::optional<std::string> fleet;
    int parallel = 8;  // 1 to kMaxParallel
    int canary = 0;       // fleet mode: these first routers alone, the rest once all are installed
    int maxFailures = 0;  // fleet mode: no router starts once this many have failed (0: no limit)
    // The order of the install's stages (sequence/InstallOrder.h); check: read and tell, change nothing.
    OrderChoice order = OrderChoice::Auto;
    bool check = false;
    std::optional<std::string> inventory;  // fleet check: one CSV row per router
    bool quiet = false;
    bool help = false;
};

struct CliParse {
    CliOptions options;
    std::string error;  // non-empty: the options are refused with this text
};

// MORVANE_TELNET_PORT and MORVANE_TFTP_PORT give the lab ports as for the window program; an
// option given wins over its variable, and an empty variable counts as unset.
CliParse ParseCliOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment = EnvironmentVariable);

// The --help text.
std::string CliUsage();
