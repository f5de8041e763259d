#pragma once
// The fleet file of morvane-cli --fleet: a CSV file (as spreadsheets save it) with a header
// row naming the columns in any order, and one router a row. Every row is checked before any
// install starts; the first fault is told with the file, the line and the field.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliOptions.h"

struct FleetRouter {
    int line = 0;            // in the file, 1-based
    std::string label;       // as given; may be empty
    std::string address;     // as given: dotted decimal, fields padded or not, or a host name
    std::string passwordEnv;  // the variable holding the password (the row's, else --password-env)
    CliOptions options;      // the command line's options with the row's values in place

    // The name of the router's log folder and its name in the display: its label, else its
    // address as given.
    std::string Name() const { return label.empty() ? address : label; }
};

struct FleetParse {
    std::vector<FleetRouter> routers;
    std::string error;  // non-empty: the file is refused with this text
};

// The columns a fleet file may have.
extern const char* const kFleetColumns[];

// The first IPv4 address of a host name as dotted decimal text; "0.0.0.0" when it has none.
using HostResolver = std::function<std::string(const std::string& name)>;

// `text` is the file's content, `fileName` how errors name it; `defaults` are the command
// line's options, which every row starts from. An address is taken as the address it names
// (fields padded with zeros or not), a host name as the address it resolves to, and each
// router's options hold it as plain dotted decimal.
FleetParse ParseFleetFile(const std::string& text, const std::string& fileName, const CliOptions& defaults,
                          const HostResolver& resolve = nullptr);
