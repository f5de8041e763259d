#pragma once
// morvane-cli --fleet --check --inventory FILE.csv: one row per router of what the check read
// and found, for a spreadsheet: label, address, model, version, patch, security mode, free
// flash in bytes and the outcome.

#include <string>
#include <vector>

#include "FleetSummary.h"

// The CSV text (UTF-8, CR LF line ends, fields quoted where they hold a comma, a quote or a
// line end); empty values where the check did not get that far.
std::string FleetInventoryCsv(const std::vector<FleetResult>& results);
