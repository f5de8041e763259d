#pragma once
// Binding the TFTP port (69) takes a privilege on Linux. These tell a bind refused for want of
// it from other bind failures, and give the command that grants it to the running program.

#include <string>

// ErrorCode of a failed bind that means the process may not use the port: EACCES or EPERM on
// POSIX (a port below 1024 without the capability to bind it). Never on Windows, where any
// user may bind the port.
bool IsBindPermissionError(int code);

// "sudo setcap CAPABILITIES+ep PROGRAM" for the running program, its path quoted for the
// shell where it needs to be.
std::string GrantBindCommand(const std::string& capabilities);
