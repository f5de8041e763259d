#pragma once
// The texts of the simulated router's "show" commands. Each is a block of lines ending in
// CR LF, laid out so that the program's reply parsers find their values: the model as the
// third word of the fourth line from "System Status", the DRAM size in the six characters
// after "DRAM :", the version and patch in the eight characters after "Version: ", file
// sizes as the first word after "flash", dotted-leader values after their last dot.

#include <cstdint>
#include <string>
#include <vector>

#include "Flash.h"
#include "RouterState.h"
#include "Scenario.h"

namespace replies {

std::string ShowSystem(const Scenario& scenario, const InstallInfo& install, std::int64_t uptimeMs);
// alsoListed: names shown whatever the pattern.
std::string ShowFiles(const Flash& flash, const std::string& pattern, const std::vector<std::string>& alsoListed = {});
std::string ShowFlash(const Flash& flash, const Scenario& scenario, bool compacting, int compactions);
// Without noLastMessage the reply ends in its "Last Message" line.
std::string ShowLoad(const LoadInfo& load, bool noLastMessage = false);
// note: a line under the heading (empty: none).
std::string ShowInstall(const InstallInfo& install, const std::string& note = "");
std::string ShowUser(const ScenarioUser& user, int logins);
std::string FileSystemCheck(const Flash& flash);

}  // namespace replies
