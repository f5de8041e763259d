#pragma once
// The PC's own network address as the router must reach it: the first IPv4 address that
// resolving the PC's host name gives. Tests replace it with a fixed answer.

#include <string>

// The first IPv4 address of name as dotted decimal text; "0.0.0.0" when it does not resolve.
std::string ResolveFirstIPv4(const std::string& name);

class HostInfo {
public:
    virtual ~HostInfo() = default;
    // The first IPv4 address of the host's own name; "0.0.0.0" when it does not resolve.
    virtual std::string FirstIPv4Address() const = 0;
};

class SystemHostInfo : public HostInfo {
public:
    std::string FirstIPv4Address() const override;
    // The host's name, "" when the system does not tell it.
    static std::string HostName();
};

class FixedHostInfo : public HostInfo {
public:
    explicit FixedHostInfo(std::string address) : address_(std::move(address)) {}
    void Set(std::string address) { address_ = std::move(address); }
    std::string FirstIPv4Address() const override { return address_; }

private:
    std::string address_;
};
