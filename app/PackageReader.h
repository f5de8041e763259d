#pragma once
// Reads a package description file into the install plan and tells the operator what is
// wrong with it. The file is read afresh on every call and never written.

#include <string>

#include "InstallPlan.h"

class Dialogs;

// Splits the path typed by the operator into the package folder (ending in a separator) and
// the file name. A bare name with no folder is taken as lying in currentFolder.
void SplitPackagePath(const std::string& path, const std::string& currentFolder, std::string& folder,
                      std::string& fileName);

// Reads the description file at path into plan, asking and telling the operator through
// dialogs. True when the wizard may go on to the plan window. currentFolder resolves a bare
// file name.
bool ReadPackage(const std::string& path, const std::string& currentFolder, InstallPlan& plan, Dialogs& dialogs);
