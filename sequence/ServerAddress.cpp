#include "ServerAddress.h"

#include "platform/net/DottedAddress.h"
#include "platform/net/Socket.h"

ServerAddress ChooseServerAddress(bool overSerial, std::uint32_t telnetLocal, const std::string& routerAddress,
                                  const std::string& hostNameAddress,
                                  const std::function<std::uint32_t(std::uint32_t)>& routeTowards) {
    // The telnet connection is the proof: the router reaches the PC at its local end.
    if (!overSerial && telnetLocal != 0) return {SocketAddress{telnetLocal, 0}.IpText(), ServerAddress::Source::TelnetConnection};
    std::uint32_t router = 0;
    if (ParseDottedDecimal(routerAddress, router) && router != 0 && routeTowards) {
        const std::uint32_t local = routeTowards(router);
        if (local != 0) return {SocketAddress{local, 0}.IpText(), ServerAddress::Source::RouteToRouter};
    }
    return {hostNameAddress, ServerAddress::Source::HostName};
}

std::string ServerAddressSourceText(ServerAddress::Source source) {
    switch (source) {
        case ServerAddress::Source::TelnetConnection: return "Telnet接続のPC側アドレス";
        case ServerAddress::Source::RouteToRouter: return "対象機器への経路のPC側アドレス";
        case ServerAddress::Source::HostName: return "PCのホスト名の最初のアドレス";
        case ServerAddress::Source::None: break;
    }
    return std::string();
}

std::string ServerAddressSourceName(ServerAddress::Source source) {
    switch (source) {
        case ServerAddress::Source::TelnetConnection: return "telnet_connection";
        case ServerAddress::Source::RouteToRouter: return "route_to_router";
        case ServerAddress::Source::HostName: return "host_name";
        case ServerAddress::Source::None: break;
    }
    return std::string();
}

std::string ServerAddressLogLine(const ServerAddress& server) {
    if (server.source == ServerAddress::Source::None) return std::string();
    return "TFTPサーバのアドレス: " + server.address + " (" + ServerAddressSourceText(server.source) + ")\r\n";
}
