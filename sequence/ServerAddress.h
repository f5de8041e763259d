#pragma once
// The PC's address the router is told to fetch the package files from (after " server=" in
// the load command). It must be one the router reaches. On a PC with two networks (Wi-Fi and
// the router's cable, say) the first address of the PC's own name is often on the other
// network, and the router's fetch would then fail only after the old files are gone; so:
//   over telnet   the local end of the telnet connection, the address the router already
//                 reaches;
//   over serial   the address of the interface that routes to the router's address;
// and the first address of the PC's name only when neither can be had.
// Chosen once when the install starts, before anything on the router changes.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/RouteAddress.h"

struct ServerAddress {
    enum class Source { None, TelnetConnection, RouteToRouter, HostName };
    std::string address;  // dotted decimal
    Source source = Source::None;
};

// overSerial: the control path. telnetLocal: the local address of the telnet connection in
// host byte order, 0 when there is none. routerAddress: as the operator typed it.
// hostNameAddress: the first address of the PC's name ("0.0.0.0" when it does not resolve).
// routeTowards: the system's route lookup (LocalAddressTowards).
ServerAddress ChooseServerAddress(bool overSerial, std::uint32_t telnetLocal, const std::string& routerAddress,
                                  const std::string& hostNameAddress,
                                  const std::function<std::uint32_t(std::uint32_t)>& routeTowards = LocalAddressTowards);

// How the address was found, in the status log's words and in the report's.
std::string ServerAddressSourceText(ServerAddress::Source source);
std::string ServerAddressSourceName(ServerAddress::Source source);

// The status log's line naming the address ("" when none was chosen).
std::string ServerAddressLogLine(const ServerAddress& server);
