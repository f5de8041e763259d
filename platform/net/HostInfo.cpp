#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "platform/net/HostInfo.h"
#include "platform/net/SocketSys.h"

std::string ResolveFirstIPv4(const std::string& name) {
    const std::string none = "0.0.0.0";
    if (name.empty()) return none;
    sys::StartSockets();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return none;
    std::string result = none;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) result = text;
        // Only the first IPv4 entry counts, even if its conversion to text fails.
        break;
    }
    ::freeaddrinfo(list);
    return result;
}

std::string SystemHostInfo::HostName() {
    sys::StartSockets();
    char name[256] = {};
    // The last byte is held back, so a cut name still ends in zero.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string SystemHostInfo::FirstIPv4Address() const { return ResolveFirstIPv4(HostName()); }
