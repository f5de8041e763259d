// Windows has no pseudo-terminals: the simulated router offers its telnet side only there.

#include "PtyConsole.h"

PtyConsole::PtyConsole(EventLoop& loop) : loop_(loop) {}

PtyConsole::~PtyConsole() = default;

bool PtyConsole::Open(const std::string& linkPath, std::string& error) {
    error = "no serial console at " + linkPath + ": it needs a pseudo-terminal, which Windows does not have";
    return false;
}

void PtyConsole::Write(std::string_view) {}
