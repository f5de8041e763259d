#pragma once
// What the connection window tells the console channel and the login: the control path the
// operator chose and the router's address as typed. Read at the moment of use, as the window's
// controls hold them. The connection window implements it; this layer cannot see that one.

#include <string>

class ConnectionChoice {
public:
    virtual ~ConnectionChoice() = default;
    // The radio group's item: 0 over the IP network (telnet), any other value over the serial port.
    virtual int ControlPath() const = 0;
    // The router's address, exactly as typed into the address field.
    virtual std::string RouterAddress() const = 0;
};
