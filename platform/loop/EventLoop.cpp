/*
 * Runs callbacks so that their exceptions end in the error handler, or on stderr when none is set.
 */
#include "platform/loop/EventLoop.h"

#include <cstdio>
#include <exception>

void EventLoop::ReportError(const std::string& text) {
    if (errorHandler_ && !reporting_) {
        // A failing error handler must not recurse into itself.
        reporting_ = true;
        try {
            errorHandler_(text);
        } catch (...) {
            std::fprintf(stderr, "error handler failed while reporting: %s\n", text.c_str());
        }
        // Reached after a throw too, since everything is caught above; a flag left set would send
        // all later errors to stderr.
        reporting_ = false;
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void EventLoop::Dispatch(const Callback& cb) {
    try {
        cb();
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        ReportError("Unknown exception");
    }
}
