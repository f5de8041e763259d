#pragma once
// Which files of the package an install sends and the size the package gives each: read by
// the transfer stage and by the checks made before the router is contacted, so that both
// always mean the same files.

#include <string>
#include <vector>

#include "SequencePlan.h"

// Release, patch and help file, then the other files one per comma-separated name, in the
// order they are sent; names the plan leaves empty are left out.
std::vector<std::string> PackageFileNames(const SequencePlan& plan);

// The size the package gives for a file, by the kind its name shows in any letter case
// (".rez" release, ".paz" patch, ".hlp" help, ".rsc" other). A name of no known kind has none
// (""), so that it is accepted once it is loaded and listed.
std::string ExpectedFileSize(const SequencePlan& plan, const std::string& file);
