#pragma once
// morvane-cli's operator of the windows: the program's own composition root and window models,
// driven as an operator would drive them (the package path, Next, Next, the control path and
// address, OK, the login), with what the windows show printed instead of drawn: the status
// window's router text, the step markers as "[n/5] caption" lines and one progress line per
// file. After a restart answered Yes it logs in again, as the operator would, until the router
// takes the login or the status window's wait runs out, so that the sequence can read what
// runs. It tells how the run ended, as morvane-cli's exit status.

#include <cstdint>
#include <functional>
#include <string>

#include "CliOptions.h"
#include "ConsoleOperator.h"
#include "LineKeeper.h"
#include "RunReport.h"
#include "platform/loop/Timer.h"

class EventLoop;
class Program;

class CliFrontEnd {
public:
    // Everything printed goes through `lines`, which the operator's boxes share.
    CliFrontEnd(EventLoop& loop, Program& program, ConsoleOperator& op, const CliOptions& options, std::string password,
                LineKeeper& lines, std::function<bool()> interrupted);
    CliFrontEnd(const CliFrontEnd&) = delete;
    CliFrontEnd& operator=(const CliFrontEnd&) = delete;
    ~CliFrontEnd();

    // Starts the program and runs it to its end; the exit status.
    int Run();
    // Run in two halves, for installs that share one loop: Begin starts the program and
    // returns; once the program has ended (Program::Ended), Finish tells the exit status.
    void Begin();
    int Finish();

    // What the run did, for --report (the logs are filled in by the caller).
    const RunReport& Report() const { return report_; }

    // How often the front end looks at the windows for an ending they leave to the operator.
    static constexpr int kWatchMs = 200;
    // After the restart: the first login try so long after the restart command, the next so
    // long after a try that failed, and without a terminal a line on the wait this often.
    static constexpr int kFirstLoginTryMs = 5000;
    static constexpr int kLoginTryAgainMs = 5000;
    static constexpr int kWaitLineEveryMs = 20000;

private:
    enum class Phase { Package, Plan, Connect, Login, Install, Ending };

    void Watch();
    void OnStatusChanged();
    void PrintServerAddress();
    void OnProgressEvent(int event);
    void DriveConnection();
    void DriveLogin();
    // While the router is awaited after the restart.
    void WatchRestart();
    void TryLoginAgain();
    void ShowRestartWait();
    void End(int status);
    // The window named refused what the command line gave it: exit status 2.
    void Refused(const char* window);
    void EndProgram();
    int Outcome() const;
    void Print(const std::string& text);

    EventLoop& loop_;
    Program& program_;
    ConsoleOperator& op_;
    const CliOptions& options_;
    std::string password_;
    LineKeeper& lines_;
    std::function<bool()> interrupted_;
    Timer watch_;
    RunReport report_;

    Phase phase_ = Phase::Package;
    int status_ = -1;  // decided exit status, -1 while running
    bool succeeded_ = false;
    bool interruptedSeen_ = false;
    std::size_t printedStatus_ = 0;
    int marker_ = 0;
    std::size_t errorsAtLogin_ = 0;
    bool loginTyped_ = false;
    int subscriptions_[3] = {0, 0, 0};

    // The wait after the restart.
    bool restartSeen_ = false;
    bool loginTrying_ = false;
    std::int64_t nextLoginTry_ = 0;
    std::size_t heldErrorsSeen_ = 0;
    int waitShownSeconds_ = -1;
    std::int64_t waitShownAt_ = 0;

    // The file being transferred.
    std::string file_;
    std::int64_t fileStartMs_ = 0;
    int lastPercentShown_ = -1;
};
