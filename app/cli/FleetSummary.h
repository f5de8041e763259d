#pragma once
// What a fleet run ends with: each router's outcome, the summary table printed at the end,
// the fleet's exit status and its --report document.

#include <string>
#include <vector>

#include "RunReport.h"

struct FleetResult {
    std::string label;
    std::string address;
    int status = 0;          // the router's exit status as a single run has it (CliExit)
    bool started = false;    // false: interrupted before its turn came, or held
    std::string heldBy;      // not started, and why none more started ("failure limit", ...)
    std::string failedBox;   // the title of the error box that ended a failed install
    double minutes = 0;
    RunReport report;

    // installed / failed: TITLE / failed: after restart ... / refused / interrupted /
    // interrupted (not started) / not started (WHY)
    std::string Outcome() const;
};

// 0 when every router was installed, 4 when interrupted, else 1 when any failed, else 3 when
// any was refused. Routers held back count for nothing: what held them is told by the others.
int FleetExitStatus(const std::vector<FleetResult>& results, bool interrupted);

// The table: label, address, model and version before, outcome, minutes taken.
std::string FleetSummaryTable(const std::vector<FleetResult>& results);

// One JSON document: the fleet's outcome and every router's report.
std::string FleetReportJson(const std::vector<FleetResult>& results, int exitStatus);

// One router's row of the live view, the line already made.
struct LiveRow {
    enum class State { Waiting, Running, Ended };
    std::string text;
    State state = State::Waiting;
};

// The live view's lines for a terminal of `terminalRows` rows (0: unknown). Redrawn in place,
// the view must not scroll, or each redraw would leave rows behind: every row when they fit
// above the cursor's line, else the running routers first, then the ended ones and then the
// waiting ones, as many as fit above a line that counts them all.
std::vector<std::string> LiveViewLines(const std::vector<LiveRow>& rows, int terminalRows);

// Columns a text takes on a terminal (East Asian wide characters take two).
std::size_t TerminalWidth(const std::string& utf8);
// The longest start of utf8 that takes at most width columns (a character is never split).
std::string CutToWidth(const std::string& utf8, std::size_t width);
