#pragma once
// Finds a file in a folder by name regardless of letter case, also on file systems that
// care about case. Used by the install plan's file checks and by the TFTP server.

#include <optional>
#include <string>

// The full path of the entry of folder whose name equals name ignoring ASCII letter case.
// An exact match wins over a match that differs in case. name must be a plain name (no
// folder separators); nothing is returned otherwise.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name);

// Joins a folder and a name with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);
