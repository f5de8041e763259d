#pragma once
// The signals that end a morvane-cli run in order: SIGINT and SIGTERM, SIGHUP (the terminal
// or the session went away) and SIGPIPE (standard output's reader went away); on Windows
// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down. The handler only
// raises a flag; the front end looks at it from the event loop and ends the run in order, so
// that every router's logs and the report are written as after a failure.

// Installs the handlers once.
void CatchInterrupts();
// True once an interrupt has arrived.
bool Interrupted();
