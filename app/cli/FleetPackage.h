#pragma once
// A fleet's package is read whole before any router is contacted: the description file as
// the package window reads it, and every file it names, each byte of it, from the package
// folder. A package that would stop an install halfway stops the fleet before it starts.

#include <string>

#include "CliOptions.h"

// "" when the package at `path` (absolute) can be installed, else why not. The package
// window's questions are answered by `answer`, as each install's will be.
std::string CheckFleetPackage(const std::string& path, AnswerPolicy answer);
