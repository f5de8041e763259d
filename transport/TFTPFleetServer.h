#pragma once
// TFTPFleetServer: one TFTP port serving the transfers of several installs at once (fleet
// installs). It owns the socket; each install's server claims its router's address on it
// while the install waits for that router's fetch, and gets that router's datagrams alone,
// so each install sees only its own transfer's progress, time-out and errors.
// A router may fetch from another of its addresses (a router with several interfaces, or one
// on a serial console known by an address it does not fetch from). A read request from an
// address of no router of the fleet therefore goes to the one install that waits for exactly
// the file it names, and that address's datagrams follow it until the install lets its claim
// go. Any other read request (from a router of the fleet whose install is not waiting, or
// one that no install or several wait for) is refused with an ERROR packet. Each hand-over
// and each refusal is logged.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "TFTPSharedPort.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

class TFTPFleetServer : public TFTPSharedPort {
public:
    static constexpr std::size_t ReceiveSize = 1024;
    // What a refused read request is answered with.
    static constexpr int RefusedCode = 2;
    static constexpr const char* RefusedText = "File access violation";
    // What the port asks the system to queue of datagrams not yet read. Hundreds of routers
    // starting their transfers together each send a read request or an acknowledgement at
    // once; a queue of the system's default size (about 200 KB on Linux, 64 KB on Windows)
    // drops some of them, and each drop costs that router a resend after its time-out.
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    // Datagrams read each time the port is ready, before the loop serves anything else.
    static constexpr int ReadsPerWake = 64;

    explicit TFTPFleetServer(EventLoop& loop);
    TFTPFleetServer(const TFTPFleetServer&) = delete;
    TFTPFleetServer& operator=(const TFTPFleetServer&) = delete;
    ~TFTPFleetServer() override;

    // Binds the port ("" for every local address): 0, or the platform's error number.
    int Open(const std::string& address, std::uint16_t port);
    // Closes the port; the claims end with it.
    void Close();
    bool IsOpen() const { return socket_.IsOpen(); }
    // The queue of datagrams not yet read that the system gave the open port, in bytes (it
    // may cap what was asked for); -1 while closed.
    int ReceiveBuffer() const { return receiveBuffer_; }

    // A router of the fleet (host order): its read requests while its install is not waiting
    // for a fetch are logged as such, not as a stranger's.
    void AddRouter(std::uint32_t ip) { routers_.insert(ip); }

    // One line for each refused read request and each receive error.
    std::function<void(const std::string& line)> OnLog;

    int Claim(std::uint32_t routerIp, TFTPPortUser& user) override;
    void Release(std::uint32_t routerIp, TFTPPortUser& user) override;
    void Send(const std::uint8_t* data, std::size_t len, const SocketAddress& to) override;
    SocketAddress LocalAddress() const override { return socket_.LocalAddress(); }

    // Handles one datagram as if it had just been received from `from`.
    void HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from);

private:
    void Receive();
    // The server a datagram from `from` belongs to, or null.
    TFTPPortUser* UserOf(const SocketAddress& from) const;
    void ReadRequestFromStranger(const std::uint8_t* data, std::size_t len, const SocketAddress& from);
    void Refuse(const SocketAddress& from, const std::string& name, const std::string& why);
    void Log(const std::string& line);

    UdpSocket socket_;
    std::map<std::uint32_t, TFTPPortUser*> claims_;
    // Addresses of no router whose read request went to a server, while its claim lasts.
    std::map<std::uint32_t, TFTPPortUser*> borrowed_;
    std::set<std::uint32_t> routers_;
    // One spare byte tells a datagram longer than ReceiveSize from one that fits.
    std::uint8_t datagram_[ReceiveSize + 1];
    int receiveBuffer_ = -1;
};
