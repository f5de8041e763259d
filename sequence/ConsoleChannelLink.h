#pragma once
// The console channel as the install sequence uses it (DeviceChannel): the status window
// becomes the channel's host and sends through it.

#include "DeviceChannel.h"
#include "console/ConsoleChannel.h"

class ConsoleChannelLink : public DeviceChannel {
public:
    explicit ConsoleChannelLink(ConsoleChannel& channel) : channel_(channel) {}
    void SetHost(ChannelHost* host) override { channel_.SetHost(host); }
    void SendToDevice(const std::string& text) override { channel_.SendToDevice(text); }
    void CloseDeviceChannel() override { channel_.CloseDeviceChannel(); }
    bool TelnetConnected() const override { return channel_.TelnetConnected(); }
    bool SerialOpen() const override { return channel_.SerialOpen(); }
    std::uint32_t TelnetLocalAddress() const override { return channel_.TelnetClient.LocalAddress().ip; }

private:
    ConsoleChannel& channel_;
};
