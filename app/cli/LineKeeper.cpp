#include "LineKeeper.h"

namespace {
// Back to the row's start and clear it (terminals only).
constexpr const char* kClearRow = "\r\033[K";
}  // namespace

void LineKeeper::Emit(const std::string& text) {
    if (text.empty()) return;
    out_(text);
    atLineStart_ = text.back() == '\n';
}

void LineKeeper::EndProgressRow() {
    if (!liveProgress_) return;
    Emit(kClearRow);
    atLineStart_ = true;
    liveProgress_ = false;
}

// The router's unfinished line was cut off by a line of ours: start a row and print it again.
void LineKeeper::ReopenRouterLine() {
    EndProgressRow();
    if (routerOpen_ || routerPartial_.empty()) return;
    if (!atLineStart_) Emit("\n");
    Emit(routerPartial_);
    routerOpen_ = true;
}

void LineKeeper::Router(const std::string& text) {
    if (text.empty()) return;
    ReopenRouterLine();
    if (!routerOpen_ && !atLineStart_) Emit("\n");
    const std::size_t lastEnd = text.rfind('\n');
    if (lastEnd == std::string::npos) {
        Emit(text);
        routerPartial_ += text;
        routerOpen_ = true;
        return;
    }
    Emit(text.substr(0, lastEnd + 1));
    routerPartial_ = text.substr(lastEnd + 1);
    routerOpen_ = false;
    for (const std::string& line : held_) Emit(line);
    held_.clear();
    Emit(routerPartial_);
    routerOpen_ = !routerPartial_.empty();
}

void LineKeeper::Now(const std::string& text) {
    if (text.empty()) return;
    EndProgressRow();
    if (!atLineStart_) Emit("\n");
    routerOpen_ = false;
    for (const std::string& line : held_) Emit(line);
    held_.clear();
    Emit(text);
}

void LineKeeper::Progress(const std::string& line, bool final) {
    if (!terminal_) {
        if (routerOpen_) {
            held_.push_back(line + "\n");
        } else {
            if (!atLineStart_) Emit("\n");
            Emit(line + "\n");
        }
        return;
    }
    if (liveProgress_ || routerOpen_) {
        // Redraw on the row: the router's unfinished line is printed again once it goes on.
        Emit(kClearRow);
    } else if (!atLineStart_) {
        Emit("\n");
    }
    routerOpen_ = false;
    Emit(final ? line + "\n" : line);
    liveProgress_ = !final;
}

void LineKeeper::Flush() {
    if (liveProgress_) {
        Emit("\n");
        liveProgress_ = false;
    }
    if (held_.empty()) return;
    if (!atLineStart_) Emit("\n");
    routerOpen_ = false;
    for (const std::string& line : held_) Emit(line);
    held_.clear();
}
