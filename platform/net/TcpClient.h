#pragma once
// The telnet connection's client socket: an event-driven TCP client on the event loop with
// the connect, read, disconnect and error events of a classic client socket component. Error
// events carry a kind and Winsock's error number on every platform (the map from POSIX
// numbers is in TcpClient_posix.cpp). It speaks no protocol of its own: what is sent goes
// out unchanged and whatever arrives, telnet option bytes included, is handed on as text.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/net/Socket.h"

// Kinds of socket error events, numbered as the component has always numbered them.
enum TErrorEvent { eeGeneral = 0, eeSend = 1, eeReceive = 2, eeConnect = 3, eeDisconnect = 4, eeAccept = 5 };

// Winsock's numbers for the errors the program tells apart.
namespace wsa {
constexpr int kNetReset = 10052;      // network dropped connection on reset
constexpr int kConnAborted = 10053;   // connection aborted by the local side
constexpr int kConnReset = 10054;     // connection reset by the peer
constexpr int kTimedOut = 10060;      // connection timed out
constexpr int kConnRefused = 10061;   // connection refused
constexpr int kHostNotFound = 11001;  // the host text names no address
}  // namespace wsa

// The Winsock number for an error number of this platform's sockets (errno on POSIX; on
// Windows the number is already Winsock's and comes back unchanged).
int WinsockErrorCode(int platformError);

// An error event that no handler consumed.
class ESocketError : public std::runtime_error {
public:
    explicit ESocketError(const std::string& message) : std::runtime_error(message) {}
};

class TcpClient {
public:
    static constexpr std::uint16_t DefaultPort = 23;

    explicit TcpClient(EventLoop& loop);
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;
    // Closes without raising any event.
    ~TcpClient();

    // The host: a dotted IPv4 address as typed (leading zeros are decimal).
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& address) { address_ = address; }
    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }

    // Starts connecting to Address:Port; OnConnect or OnError follows from the loop, never
    // from inside Open. Nothing when already connecting or connected.
    void Open();
    // Ends the connection. A connected socket raises OnDisconnect, as when the peer closes;
    // one still connecting is dropped without an event.
    void Close();
    // Connecting or connected.
    bool Active() const { return socket_.IsOpen() || failurePending_; }
    bool Connected() const { return socket_.Connected(); }
    // This end of the connection: the PC's own address as the peer reaches it (on a PC with
    // several networks, the one on the peer's). Zero when not connected.
    SocketAddress LocalAddress() const { return Connected() ? socket_.LocalAddress() : SocketAddress{}; }

    // Queues the bytes unchanged and sends them as the peer takes them. Nothing happens when
    // not connected (the bytes are dropped, as the component always did); false then.
    bool SendText(std::string_view text);
    // Every byte that has arrived and has not been taken yet, as one chunk.
    std::string ReceiveText() { return socket_.Receive(); }

    // Handlers are optional and may Close (and Open) the client.
    std::function<void(TcpClient& Sender)> OnConnect;
    std::function<void(TcpClient& Sender)> OnRead;
    std::function<void(TcpClient& Sender)> OnDisconnect;
    // ErrorCode is Winsock's number. The socket is already closed. A handler that sets
    // ErrorCode to 0 consumes the error; otherwise ESocketError is thrown from the loop's
    // handler, where the application's error display shows it.
    std::function<void(TcpClient& Sender, TErrorEvent ErrorEvent, int& ErrorCode)> OnError;

private:
    void RaiseError(TErrorEvent kind, int platformError, int winsockCode);

    EventLoop& loop_;
    TcpSocket socket_;
    std::string address_;
    std::uint16_t port_ = DefaultPort;
    // A connect that failed at once is reported from the loop; Close cancels it.
    EventLoop::Id failureTimer_ = 0;
    bool failurePending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
