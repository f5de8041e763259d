#pragma once
// Non-blocking IPv4 TCP and UDP sockets whose readiness the event loop watches.
// Errors are the platform's numbers (errno on POSIX, WSAGetLastError on Windows).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/loop/EventLoop.h"

struct SocketAddress {
    std::uint32_t ip = 0;  // host byte order; 0 is "any"
    std::uint16_t port = 0;

    std::string IpText() const;  // dotted quad
    std::string ToString() const;  // "a.b.c.d:port"
    // Dotted quad of four decimal parts 0..255; false for anything else.
    static bool ParseIp(std::string_view text, std::uint32_t& ip);
    static SocketAddress Loopback(std::uint16_t port, std::uint8_t last = 1);
    bool operator==(const SocketAddress& o) const { return ip == o.ip && port == o.port; }
    bool operator!=(const SocketAddress& o) const { return !(*this == o); }
};

// Platform numbers of the errors callers tell apart.
int SocketErrorAddressInUse();
int SocketErrorConnectionRefused();
int SocketErrorMessageSize();  // a datagram longer than the buffer given for it
// The system's text for an error number.
std::string SocketErrorText(int code);

class UdpSocket {
public:
    explicit UdpSocket(EventLoop& loop);
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    // Binds to address:port ("" or "0.0.0.0" for any local address, port 0 for any free one).
    // On failure returns false, Error() holds the platform's number and BindFailed() tells
    // whether the socket was created and only the bind went wrong.
    bool Open(const std::string& address, std::uint16_t port);
    void Close();
    bool IsOpen() const { return socket_ != kInvalidSocket; }
    int Error() const { return error_; }
    bool BindFailed() const { return bindFailed_; }
    SocketAddress LocalAddress() const;

    // Size of the datagram read, or -1 when none is waiting (Error() is then 0) or on an
    // error (Error() holds it). A datagram longer than len is cut to len.
    int ReceiveFrom(void* buffer, std::size_t len, SocketAddress& from);
    bool SendTo(const void* data, std::size_t len, const SocketAddress& to);
    // Asks the system to queue up to `bytes` of datagrams not yet read (0: asks nothing); the
    // size in effect, which the system may cap (Linux counts its own overhead in it too), or
    // -1 when the socket is not open.
    int SetReceiveBuffer(int bytes);

    // Called on the loop's thread whenever a datagram may be waiting.
    std::function<void()> OnReadable;

private:
    EventLoop& loop_;
    NativeSocket socket_ = kInvalidSocket;
    EventLoop::Id watch_ = 0;
    int error_ = 0;
    bool bindFailed_ = false;
};

class TcpSocket {
public:
    explicit TcpSocket(EventLoop& loop);
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket();

    // Starts connecting; OnConnect or OnError follows from the loop. False when the attempt
    // could not even start (Error() tells why; OnError is not called then).
    bool Connect(const SocketAddress& to);
    // Takes over an accepted, connected socket.
    void Adopt(NativeSocket s);
    // Closes without raising OnDisconnect.
    void Close();

    bool Connected() const { return connected_; }
    bool IsOpen() const { return socket_ != kInvalidSocket; }
    int Error() const { return error_; }
    // What the socket was doing when the error of OnError (and Error()) happened.
    enum class Step { Connect, Send, Receive };
    Step FailedStep() const { return failedStep_; }
    SocketAddress LocalAddress() const;
    SocketAddress PeerAddress() const;

    // Queues data and sends it as the peer takes it. False when not connected.
    bool Send(std::string_view data);
    // Everything received so far and not yet taken.
    std::string Receive();
    std::size_t PendingOutput() const { return out_.size(); }

    std::function<void()> OnConnect;
    std::function<void()> OnRead;        // Receive() has data
    std::function<void()> OnDisconnect;  // the peer closed; the socket is closed
    std::function<void(int)> OnError;    // platform error number; the socket is closed

private:
    void HandleEvents(unsigned ready);
    void Flush();
    void Fail(int code, Step step);
    void UpdateWatch();

    EventLoop& loop_;
    NativeSocket socket_ = kInvalidSocket;
    EventLoop::Id watch_ = 0;
    bool connecting_ = false;
    bool connected_ = false;
    int error_ = 0;
    Step failedStep_ = Step::Connect;
    std::string in_;
    std::string out_;
    // Cleared when the socket is destroyed, so that a handler may delete its own socket.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TcpListener {
public:
    explicit TcpListener(EventLoop& loop);
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    ~TcpListener();

    bool Listen(const std::string& address, std::uint16_t port);
    void Close();
    int Error() const { return error_; }
    SocketAddress LocalAddress() const;

    // A new connection, already connected; the receiver owns it.
    std::function<void(std::unique_ptr<TcpSocket>)> OnAccept;

private:
    EventLoop& loop_;
    NativeSocket socket_ = kInvalidSocket;
    EventLoop::Id watch_ = 0;
    int error_ = 0;
};
