#pragma once
// Turns the file name of a TFTP read request into a path under the served folder. Names
// that would lead outside the folder are refused; every part of the name is matched
// regardless of letter case, also where the file system cares about case.

#include <string>
#include <string_view>

enum class RequestName {
    Ok,       // path is set; opening it tells whether the file is there
    Refused,  // empty, absolute, with a drive prefix or a parent-folder part
    NotFound  // a folder on the way does not exist
};

RequestName ResolveRequestName(const std::string& root, std::string_view name, std::string& path);
