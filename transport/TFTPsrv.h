#pragma once
// TTFTPsrv: the read-only TFTP server (512-byte blocks, lock-step) that the router fetches
// the firmware files from. One transfer at a time, on the event loop's thread, replying
// from its own port. Every failure is reported through OnError; nothing throws.
// The transfer itself is a TFTPTransfer; this class owns the port: its own socket, or a
// claim on a port shared with other servers (fleet installs).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "TFTPSharedPort.h"
#include "TFTPTransfer.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

class TTFTPsrv : private TFTPDatagramOut, private TFTPPortUser {
public:
    using TTransferState = TFTPTransfer::TTransferState;
    static constexpr TTransferState tsIdle = TFTPTransfer::tsIdle;
    static constexpr TTransferState tsSendNext = TFTPTransfer::tsSendNext;
    static constexpr TTransferState tsResend = TFTPTransfer::tsResend;
    static constexpr TTransferState tsWaitAck = TFTPTransfer::tsWaitAck;

    static constexpr std::uint16_t DefaultPort = 69;
    static constexpr std::size_t BlockSize = TFTPTransfer::BlockSize;
    static constexpr std::size_t ReceiveSize = 1024;
    static constexpr std::size_t ReadAheadSize = TFTPTransfer::ReadAheadSize;

    // Starts the socket layer (Winsock) if need be: 0, or the system's error number.
    using SocketLayerStart = std::function<int()>;

    explicit TTFTPsrv(EventLoop& loop);
    // Tests give the start of the socket layer instead of the platform's own.
    TTFTPsrv(EventLoop& loop, SocketLayerStart startSocketLayer);
    TTFTPsrv(const TTFTPsrv&) = delete;
    TTFTPsrv& operator=(const TTFTPsrv&) = delete;
    // Closes an active server without raising any event. Must not run inside one of its
    // own handlers.
    ~TTFTPsrv() override;

    // Seconds to wait for the acknowledgement of a block; read at each tick of a wait.
    int GetMaxTimeout() const { return transfer_.GetMaxTimeout(); }
    void SetMaxTimeout(int seconds) { transfer_.SetMaxTimeout(seconds); }
    // Resends of one block after time-outs before giving up; read at each time-out.
    int GetMaxRetry() const { return transfer_.GetMaxRetry(); }
    void SetMaxRetry(int count) { transfer_.SetMaxRetry(count); }

    // Handlers are optional. They may call Stop (and Start); the server then leaves the
    // transfer that was cut short alone.
    std::function<void(TTFTPsrv& Sender, int ErrorCode, const std::string& ErrorMsg)> OnError;
    std::function<void(TTFTPsrv& Sender, std::uint32_t SendByte)> OnProgress;
    std::function<void(TTFTPsrv& Sender)> OnTimeout;
    std::function<void(TTFTPsrv& Sender, int count)> OnRetry;
    std::function<void(TTFTPsrv& Sender)> OnStart;
    std::function<void(TTFTPsrv& Sender)> OnStop;
    std::function<void(TTFTPsrv& Sender)> OnTransferStart;
    std::function<void(TTFTPsrv& Sender)> OnTransferFinish;
    // A read request refused with an ERROR packet: the client, the name it asked for, the
    // code and text sent.
    std::function<void(TTFTPsrv& Sender, const SocketAddress& From, const std::string& Name, int ErrorCode,
                       const std::string& ErrorMsg)>
        OnRefused;

    void Start();
    void Stop();

    // Folder the requested names are looked up in, ending in a separator. Read when a read
    // request is accepted, so it may change between transfers.
    void SetRootPath(const std::string& path) { transfer_.SetRootPath(path); }
    const std::string& RootPath() const { return transfer_.RootPath(); }
    bool Active() const { return active_; }

    // Where Start binds: port 69 on every local address unless told otherwise. Port 0 takes
    // any free port; LocalAddress() tells which.
    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }
    const std::string& BindAddress() const { return bindAddress_; }
    void SetBindAddress(const std::string& address) { bindAddress_ = address; }
    SocketAddress LocalAddress() const;

    // Serves from a port shared with other servers instead of a socket of its own: Start
    // claims the client address on it (which must be set) and Stop lets it go. Null: its own
    // socket again. Set while stopped.
    void SetSharedPort(TFTPSharedPort* port) { sharedPort_ = port; }
    TFTPSharedPort* SharedPort() const { return sharedPort_; }

    // The address the requests are expected from, in host order (0: any). While no transfer
    // runs, an ERROR packet or an oversized datagram from another address has nothing to end
    // and is dropped; read requests are heard from every address.
    std::uint32_t ClientAddress() const { return transfer_.ClientAddress(); }
    void SetClientAddress(std::uint32_t ip) { transfer_.SetClientAddress(ip); }

    // The file the router is told to fetch next ("": not known). On a shared port a read
    // request for it from an address no server has claimed may be handed to this server.
    const std::string& AwaitedName() const { return awaitedName_; }
    void SetAwaitedName(const std::string& name) { awaitedName_ = name; }

    TTransferState State() const { return transfer_.State(); }
    // The client of the current (or last) transfer.
    const SocketAddress& Peer() const { return transfer_.Peer(); }

    // Handles one datagram as if it had just been received from `from`. The socket's
    // notifications come through here; fuzzing and tests may call it directly.
    void HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from);

private:
    void ReceivePacket();
    void RaiseError(int code, const std::string& text);
    void SendDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& to) override;
    void PortDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from) override;
    void PortOversized(const SocketAddress& from, int error) override;
    bool PortAwaits(const std::string& name) const override;
    bool PortTransferring() const override { return transfer_.State() != TFTPTransfer::tsIdle; }

    SocketLayerStart startSocketLayer_;
    UdpSocket socket_;
    TFTPTransfer transfer_;

    bool active_ = false;
    std::uint16_t port_ = DefaultPort;
    std::string bindAddress_;
    TFTPSharedPort* sharedPort_ = nullptr;
    std::uint32_t claimed_ = 0;  // the address claimed on the shared port while active
    std::string awaitedName_;
    bool servedSinceStart_ = false;  // a transfer has begun since Start

    // One spare byte tells a datagram longer than ReceiveSize from one that fits.
    std::uint8_t receiveBuffer_[ReceiveSize + 1];
};
