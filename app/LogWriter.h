#pragma once
// Writes the log files of a run when the program ends: the dated status log with the status
// window's text and a last line naming the address the router was told to fetch the files
// from, and, after a failed install, "debug.log" with the router's transcript. Both go
// to the start folder; a log that cannot be written there goes to the temporary folder, and
// the operator is told where it went or, failing that too, why it was lost. The texts are
// written in the system's text encoding: the ANSI code page on Windows, UTF-8 as held elsewhere.

#include <string>
#include <vector>

#include "platform/loop/Clock.h"

class Dialogs;
class RunRecord;

class LogWriter {
public:
    struct Written {
        std::string path;
        bool fellBack;  // written to the temporary folder instead of the start folder
    };
    struct Result {
        std::vector<Written> written;
        std::vector<std::string> failed;  // paths of logs that could be written nowhere
    };

    LogWriter(const Clock& clock, Dialogs& dialogs) : clock_(clock), dialogs_(dialogs) {}

    // "yyMMdd_hhmmss.log" of a moment.
    static std::string StatusLogName(const LocalDateTime& t);

    // Writes the logs of the run that is ending: the status log when the status text holds
    // anything; the debug log only when the run ends after a failure (errorExit), and then
    // whenever either text holds anything.
    Result WriteRunLogs(const RunRecord& run, const std::string& startupDir, const std::string& tempDir,
                        bool errorExit);

private:
    const Clock& clock_;
    Dialogs& dialogs_;
};
