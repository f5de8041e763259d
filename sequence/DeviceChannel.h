#pragma once
// The console channel as the install sequence uses it: the only way a command reaches the
// router and the connection ends. Replies come back through the buffers of ChannelHost.

#include <cstdint>
#include <string>

class ChannelHost;

class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;
    virtual void SetHost(ChannelHost* host) = 0;
    virtual void SendToDevice(const std::string& text) = 0;
    virtual void CloseDeviceChannel() = 0;
    virtual bool TelnetConnected() const = 0;
    virtual bool SerialOpen() const = 0;
    // The PC's end of the telnet connection (host byte order), 0 when there is none.
    virtual std::uint32_t TelnetLocalAddress() const { return 0; }
};
