#pragma once
// A TFTP port that several servers share, each serving one router: the port's owner hands
// every datagram from a router's address to the server that has claimed that address, and
// sends what the servers write from the port itself. The fleet installs use it so that one
// port serves every install's transfers at once.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/Socket.h"

// A server that takes one router's datagrams from a shared port.
class TFTPPortUser {
public:
    virtual ~TFTPPortUser() = default;
    // One datagram of at most 1024 bytes from the claimed address.
    virtual void PortDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from) = 0;
    // A datagram from the claimed address too long for any TFTP packet.
    virtual void PortOversized(const SocketAddress& from, int error) = 0;
    // Waits for its router to fetch exactly `name`: claimed, and no transfer has begun since.
    // A router may fetch from an address other than the one it is known by; such a request
    // goes to the one server that waits for the file it names.
    virtual bool PortAwaits(const std::string& name) const = 0;
    // A transfer runs.
    virtual bool PortTransferring() const = 0;
};

class TFTPSharedPort {
public:
    virtual ~TFTPSharedPort() = default;
    // Hands the datagrams from routerIp (host order) to `user` until Release: 0, or the
    // platform's number of the reason it cannot (the port is closed, or the address is
    // another's).
    virtual int Claim(std::uint32_t routerIp, TFTPPortUser& user) = 0;
    virtual void Release(std::uint32_t routerIp, TFTPPortUser& user) = 0;
    virtual void Send(const std::uint8_t* data, std::size_t len, const SocketAddress& to) = 0;
    virtual SocketAddress LocalAddress() const = 0;
};
