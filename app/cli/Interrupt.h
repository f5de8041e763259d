#pragma once
// SIGINT and SIGTERM (Ctrl+C, Ctrl+Break and closing the console on Windows) for morvane-cli:
// the handler only raises a flag; the front end looks at it from the event loop and ends the
// run in order.

// Installs the handlers once.
void CatchInterrupts();
// True once an interrupt has arrived.
bool Interrupted();
