#pragma once
// The checks of the package's files made before the router is contacted: everything the
// install will send must be there, readable to its end and of the size the package gives it,
// so that nothing that could be known beforehand fails after the router's old files are gone.
// Each file is looked up and opened as the TFTP server will (regardless of letter case, never
// outside the package folder) and read whole; it is not kept.

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/SequencePlan.h"

struct PackageCheck {
    struct File {
        std::string name;  // as the plan names it
        std::uint64_t size = 0;
    };

    static constexpr const char* kCaption = "読み込みエラー";

    bool ok = false;
    // When not ok: the file at fault and the operator's message (title kCaption).
    std::string file;
    std::string text;
    // The files found good, in the order they are sent (all of them when ok).
    std::vector<File> files;
};

// Checks the files the plan names, in the order they are sent; stops at the first fault.
PackageCheck CheckPackageFiles(const SequencePlan& plan);
