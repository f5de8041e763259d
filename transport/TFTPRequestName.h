#pragma once
// Turns the file name of a TFTP read request into a path under the served folder. Names
// that would lead outside the folder are refused; every part of the name is matched
// regardless of letter case, also where the file system cares about case. Links on the way
// are the opener's to refuse (InputFile::OpenBeneath).

#include <string>
#include <string_view>

enum class RequestName {
    Ok,       // relative is set; opening it under root tells whether the file is there
    Refused,  // empty, absolute, with a drive prefix or a parent-folder part
    NotFound  // a folder on the way does not exist
};

// relative: the matched names joined by the platform's separator, without root.
RequestName ResolveRequestName(const std::string& root, std::string_view name, std::string& relative);
