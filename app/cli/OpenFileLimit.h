#pragma once
// How many files and sockets morvane-cli may hold open at once. Each install of a fleet holds
// several (its console connection, its echo check, the file it sends, its logs); a limit too
// low for --parallel makes installs fail in the middle, after their first changes to the
// router, so the run is refused before any router is touched instead.
//   POSIX: the soft RLIMIT_NOFILE, raised at the start to the hard one, which an unprivileged
//   process may do.
//   Windows: files and sockets are handles, of which a process may hold millions; the C
//   runtime's limit of 512 streams concerns only its own FILE streams, which the program does
//   not keep open. No limit applies.

// Raises the limit as far as the system lets this process; the limit in effect, or 0 when
// none applies.
long RaiseOpenFileLimit();

// The open files and sockets of a fleet run with `installs` at once, a generous estimate.
long OpenFilesNeeded(int installs);

// The most installs at once that `limit` open files hold (0 when not even one).
int InstallsWithin(long limit);
