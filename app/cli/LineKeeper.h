#pragma once
// Keeps morvane-cli's output readable line by line: the router's text arrives in pieces cut
// anywhere, while the front end's own lines (boxes, step markers, transfer progress) come in
// between. A router line is never cut by one of our lines:
//  - a box or a step marker is shown at once; if it lands in the middle of a router line, that
//    line is ended first and what the router had printed of it is printed again, whole, before
//    the router's next text;
//  - a transfer line waits for the router's line end (on a terminal it redraws in place on a row
//    of its own, and the router's unfinished line comes back once the router prints again).

#include <functional>
#include <string>
#include <vector>

class LineKeeper {
public:
    using Sink = std::function<void(const std::string&)>;

    LineKeeper(Sink out, bool terminal) : out_(std::move(out)), terminal_(terminal) {}

    // The router's text as it came, line ends as LF.
    void Router(const std::string& text);
    // A line (or lines) of our own to show now; most end with a line end.
    void Now(const std::string& text);
    // A transfer line without its line end: on a terminal it replaces the last one in place
    // (final = false) or stays (final = true); elsewhere each is a line of its own.
    void Progress(const std::string& line, bool final);
    bool Terminal() const { return terminal_; }
    // The end of the output: anything held is written.
    void Flush();

private:
    void Emit(const std::string& text);
    void EndProgressRow();
    void ReopenRouterLine();

    Sink out_;
    bool terminal_;
    bool atLineStart_ = true;    // the last byte written is a line end (or nothing written yet)
    bool routerOpen_ = false;    // the row ends with the router's unfinished line
    bool liveProgress_ = false;  // the row holds a progress line drawn in place (terminal)
    std::string routerPartial_;  // the router's text since its last line end
    std::vector<std::string> held_;
};
