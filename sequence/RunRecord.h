#pragma once
// What a run leaves to be written into the log files when the program ends: the status
// window's visible text and the transcript of everything the router sent. The status window
// provides it; the exit handling reads it.

#include <string>

#include "ServerAddress.h"

class RunRecord {
public:
    virtual ~RunRecord() = default;
    // The status window's text, lines separated by CR LF as the window holds them.
    virtual std::string StatusText() const = 0;
    // Everything the router sent during the run.
    virtual std::string Transcript() const = 0;
    // The address the router was to fetch the package files from, once the install began.
    virtual ServerAddress TFTPServerAddress() const { return {}; }
};
