#pragma once
// morvane-cli --fleet: the install of one package onto many routers, up to --parallel at
// once in the waves that --canary and --max-failures set, each the same install as a single run (its own composition root, console channel,
// windows' models, questions answered by --answer and --restart, logs in LOGDIR/NAME/), all on
// one loop, with one TFTP port serving every transfer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "FleetFile.h"
#include "FleetSummary.h"
#include "FleetWaves.h"

class EventLoop;
class TFTPFleetServer;

class FleetRun {
public:
    struct Io {
        std::function<void(const std::string&)> out;
        std::function<void(const std::string&)> err;
        bool outIsTerminal = false;  // one line per router, redrawn in place
        std::function<int()> columns;  // the terminal's width (0: unknown); a longer line is cut
        std::function<int()> rows;     // the terminal's height (0: unknown); what fits is shown
    };

    // `passwords` match `routers` one for one. logDir is a folder that exists.
    FleetRun(EventLoop& loop, TFTPFleetServer& tftp, const CliOptions& options, std::vector<FleetRouter> routers,
             std::vector<std::string> passwords, std::string logDir, Io io, std::function<bool()> interrupted);
    FleetRun(const FleetRun&) = delete;
    FleetRun& operator=(const FleetRun&) = delete;
    ~FleetRun();

    // Runs every install to its end; the fleet's exit status.
    int Run();
    const std::vector<FleetResult>& Results() const { return results_; }

    // How often the run looks for installs that ended, and redraws the terminal.
    static constexpr int kTickMs = 250;

private:
    struct Install;

    void Tick();
    void StartNext();
    std::size_t Unstarted() const;  // routers neither running nor ended
    void Finish(Install& install);
    void Redraw(bool final);
    std::string RowOf(const Install& install) const;
    void Event(Install& install, const std::string& text, bool error);

    EventLoop& loop_;
    TFTPFleetServer& tftp_;
    const CliOptions& options_;
    std::vector<FleetRouter> routers_;
    std::vector<std::string> passwords_;
    std::string logDir_;
    Io io_;
    std::function<bool()> interrupted_;

    std::vector<std::unique_ptr<Install>> installs_;
    std::vector<FleetResult> results_;
    FleetWaves waves_;
    bool interruptedSeen_ = false;
    bool dirty_ = true;
    std::size_t drawnRows_ = 0;
};

// The whole fleet mode of morvane-cli from its options: reads and checks the fleet file and
// the passwords, opens the TFTP port, runs, prints the summary and writes the report.
int RunFleetCommand(const CliOptions& options, FleetRun::Io io, std::function<bool()> interrupted);
