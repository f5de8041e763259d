#pragma once
// Stands in for the status window as the source of the log files' contents.

#include <string>

#include "sequence/RunRecord.h"

class FakeRunRecord : public RunRecord {
public:
    std::string status;
    std::string transcript;
    std::string StatusText() const override { return status; }
    std::string Transcript() const override { return transcript; }
    ServerAddress server;
    ServerAddress TFTPServerAddress() const override { return server; }
};
