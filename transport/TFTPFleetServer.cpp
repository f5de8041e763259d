#include "TFTPFleetServer.h"

#include <cstring>

#include "platform/net/SocketInit.h"

namespace {
constexpr std::uint16_t kReadRequest = 1;
constexpr std::uint16_t kErrorOpcode = 5;

// The requested name as a log may show it: printable ASCII, the rest escaped, cut short.
std::string Printable(const std::uint8_t* data, std::size_t len) {
    std::string name;
    for (std::size_t i = 2; i < len && data[i] != 0; ++i) {
        // Tested before a byte is added, so an escape can carry the name past 64: 63 characters
        // and a \x0a make 67, and the dots follow if more bytes remain.
        if (name.size() >= 64) {
            name += "...";
            break;
        }
        const unsigned char c = data[i];
        if (c >= 0x20 && c < 0x7F) {
            name += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            name += "\\x";
            name += hex[c >> 4];
            name += hex[c & 0xF];
        }
    }
    return name;
}
}  // namespace

TFTPFleetServer::TFTPFleetServer(EventLoop& loop) : socket_(loop) {
    socket_.OnReadable = [this] { Receive(); };
}

TFTPFleetServer::~TFTPFleetServer() { Close(); }

int TFTPFleetServer::Open(const std::string& address, std::uint16_t port) {
    if (socket_.IsOpen()) return 0;
    if (const int err = EnsureSocketsStarted(); err != 0) return err;
    if (!socket_.Open(address, port)) return socket_.Error() != 0 ? socket_.Error() : -1;
    receiveBuffer_ = socket_.SetReceiveBuffer(ReceiveBufferBytes);
    return 0;
}

void TFTPFleetServer::Close() {
    socket_.Close();
    claims_.clear();
    borrowed_.clear();
    receiveBuffer_ = -1;
}

int TFTPFleetServer::Claim(std::uint32_t routerIp, TFTPPortUser& user) {
    if (!socket_.IsOpen() || routerIp == 0) return SocketErrorAddressInUse();
    // emplace leaves an existing entry alone, so a repeated claim by the same user succeeds and
    // another user's is refused.
    auto [at, added] = claims_.emplace(routerIp, &user);
    if (!added && at->second != &user) return SocketErrorAddressInUse();
    return 0;
}

void TFTPFleetServer::Release(std::uint32_t routerIp, TFTPPortUser& user) {
    auto at = claims_.find(routerIp);
    if (at != claims_.end() && at->second == &user) claims_.erase(at);
    for (auto b = borrowed_.begin(); b != borrowed_.end();) b = b->second == &user ? borrowed_.erase(b) : std::next(b);
}

void TFTPFleetServer::Send(const std::uint8_t* data, std::size_t len, const SocketAddress& to) {
    socket_.SendTo(data, len, to);
}

void TFTPFleetServer::Log(const std::string& line) {
    if (OnLog) OnLog(line);
}

void TFTPFleetServer::Receive() {
    // Several at a time: with many routers the queue fills faster than one datagram for each
    // turn of the loop empties it.
    for (int k = 0; k < ReadsPerWake && socket_.IsOpen(); ++k) {
        SocketAddress from;
        const int n = socket_.ReceiveFrom(datagram_, sizeof datagram_, from);
        if (n < 0) {
            // No transfer can be told which of them it concerns: the port goes on serving.
            if (const int err = socket_.Error(); err != 0)
                Log("TFTP: receive error " + std::to_string(err) + " (" + SocketErrorText(err) + ")");
            return;
        }
        if (static_cast<std::size_t>(n) > ReceiveSize) {
            if (TFTPPortUser* user = UserOf(from)) user->PortOversized(from, SocketErrorMessageSize());
            continue;
        }
        HandleDatagram(datagram_, static_cast<std::size_t>(n), from);
    }
}

TFTPPortUser* TFTPFleetServer::UserOf(const SocketAddress& from) const {
    if (auto at = claims_.find(from.ip); at != claims_.end()) return at->second;
    if (auto at = borrowed_.find(from.ip); at != borrowed_.end()) return at->second;
    return nullptr;
}

void TFTPFleetServer::HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from) {
    const bool readRequest = len >= 2 && ((data[0] << 8) | data[1]) == kReadRequest;
    if (auto at = claims_.find(from.ip); at != claims_.end()) {
        at->second->PortDatagram(data, len, from);
        return;
    }
    if (auto at = borrowed_.find(from.ip); at != borrowed_.end()) {
        // The transfer it serves hears its peer alone; a new read request while none runs is
        // a new fetch and is placed afresh.
        if (!readRequest || at->second->PortTransferring()) {
            at->second->PortDatagram(data, len, from);
            return;
        }
    }
    // Only a read request is answered, as the single server answers none but read requests
    // while idle.
    if (!readRequest) return;
    if (routers_.count(from.ip)) {
        // A router of the fleet asks before its install waits: its request is its own install's
        // and no other's.
        Refuse(from, Printable(data, len), "whose install is not waiting for a fetch");
        return;
    }
    ReadRequestFromStranger(data, len, from);
}

void TFTPFleetServer::ReadRequestFromStranger(const std::uint8_t* data, std::size_t len, const SocketAddress& from) {
    const void* zero = std::memchr(data + 2, 0, len - 2);
    const std::size_t nameLen = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - (data + 2))
                                     : len - 2;
    const std::string name(reinterpret_cast<const char*>(data + 2), nameLen);
    TFTPPortUser* waiting = nullptr;
    std::uint32_t waitingIp = 0;
    int count = 0;
    for (const auto& [ip, user] : claims_)
        if (user->PortAwaits(name)) {
            waiting = user;
            waitingIp = ip;
            ++count;
        }
    if (count != 1) {
        Refuse(from, Printable(data, len),
               count == 0 ? "which is no router of the fleet, and no install waits for that file"
                          : "which is no router of the fleet, and " + std::to_string(count) +
                                " installs wait for that file: whose it is cannot be told");
        return;
    }
    borrowed_[from.ip] = waiting;
    const std::string routerText = SocketAddress{waitingIp, 0}.IpText();
    Log("TFTP: read request for \"" + Printable(data, len) + "\" from " + from.ToString() +
        ", which is no router of the fleet: served to the install of " + routerText +
        ", the one waiting for that file");
    waiting->PortDatagram(data, len, from);
}

void TFTPFleetServer::Refuse(const SocketAddress& from, const std::string& name, const std::string& why) {
    std::uint8_t packet[64];
    const std::size_t textLen = std::strlen(RefusedText);
    packet[0] = 0;
    packet[1] = kErrorOpcode;
    packet[2] = 0;
    packet[3] = RefusedCode;
    std::memcpy(packet + 4, RefusedText, textLen);
    packet[4 + textLen] = 0;
    socket_.SendTo(packet, textLen + 5, from);
    Log("TFTP: read request for \"" + name + "\" from " + from.ToString() + ", " + why + ": refused");
}
