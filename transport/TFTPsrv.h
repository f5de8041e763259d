#pragma once
// TTFTPsrv: the read-only TFTP server (512-byte blocks, lock-step) that the router fetches
// the firmware files from. One transfer at a time, on the event loop's thread, replying
// from its own port. Every failure is reported through OnError; nothing throws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/files/File.h"
#include "platform/net/Socket.h"
#include "platform/loop/EventLoop.h"

class TTFTPsrv {
public:
    enum TTransferState { tsIdle, tsSendNext, tsResend, tsWaitAck };

    static constexpr std::uint16_t DefaultPort = 69;
    static constexpr std::size_t BlockSize = 512;
    static constexpr std::size_t ReceiveSize = 1024;
    // The file is read this much at a time, a whole number of blocks, and handed out block by
    // block: one read for 128 blocks instead of one for each.
    static constexpr std::size_t ReadAheadSize = 128 * BlockSize;

    // Starts the socket layer (Winsock) if need be: 0, or the system's error number.
    using SocketLayerStart = std::function<int()>;

    explicit TTFTPsrv(EventLoop& loop);
    // Tests give the start of the socket layer instead of the platform's own.
    TTFTPsrv(EventLoop& loop, SocketLayerStart startSocketLayer);
    TTFTPsrv(const TTFTPsrv&) = delete;
    TTFTPsrv& operator=(const TTFTPsrv&) = delete;
    // Closes an active server without raising any event. Must not run inside one of its
    // own handlers.
    ~TTFTPsrv();

    // Seconds to wait for the acknowledgement of a block; read at each tick of a wait.
    int GetMaxTimeout() const { return maxTimeout_; }
    void SetMaxTimeout(int seconds) { maxTimeout_ = seconds; }
    // Resends of one block after time-outs before giving up; read at each time-out.
    int GetMaxRetry() const { return maxRetry_; }
    void SetMaxRetry(int count) { maxRetry_ = count; }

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

    void Start();
    void Stop();

    // Folder the requested names are looked up in, ending in a separator. Read when a read
    // request is accepted, so it may change between transfers.
    void SetRootPath(const std::string& path) { rootPath_ = path; }
    const std::string& RootPath() const { return rootPath_; }
    bool Active() const { return active_; }

    // Where Start binds: port 69 on every local address unless told otherwise. Port 0 takes
    // any free port; LocalAddress() tells which.
    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }
    const std::string& BindAddress() const { return bindAddress_; }
    void SetBindAddress(const std::string& address) { bindAddress_ = address; }
    SocketAddress LocalAddress() const { return socket_.LocalAddress(); }

    // The address the requests are expected from, in host order (0: any). While no transfer
    // runs, an ERROR packet or an oversized datagram from another address has nothing to end
    // and is dropped; read requests are heard from every address.
    std::uint32_t ClientAddress() const { return clientAddress_; }
    void SetClientAddress(std::uint32_t ip) { clientAddress_ = ip; }

    TTransferState State() const { return state_; }
    // The client of the current (or last) transfer.
    const SocketAddress& Peer() const { return peer_; }

    // Handles one datagram as if it had just been received from `from`. The socket's
    // notifications come through here; fuzzing and tests may call it directly.
    void HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from);

private:
    void ReceivePacket();
    void HandleReadRequest(const std::uint8_t* data, std::size_t len, const SocketAddress& from);
    void HandleAck(const std::uint8_t* data, std::size_t len);
    void HandleError(const std::uint8_t* data, std::size_t len);
    void SendBlock();
    // Up to BlockSize bytes of the file into the send buffer; -1 on a read error.
    long ReadBlock();
    void TimerTick();
    // The wait for an acknowledgement ticks once a second counted from the send. The loop's
    // timer behind it is not set again for every block: a tick that comes before its second
    // has passed (the wait began anew meanwhile) only sets it for the right moment.
    void StartWait();
    void StopWait() { waiting_ = false; }
    void ArmTick(std::int64_t due);
    void CancelTick();
    void WaitTick();
    void EndTransfer();
    void SendError(int code, const char* text, const SocketAddress& to);
    void RaiseError(int code, const std::string& text);
    bool Stranger(const SocketAddress& from) const;

    EventLoop& loop_;
    SocketLayerStart startSocketLayer_;
    UdpSocket socket_;
    InputFile file_;

    int maxTimeout_ = 10;
    int maxRetry_ = 4;
    std::string rootPath_;
    bool active_ = false;
    std::uint16_t port_ = DefaultPort;
    std::string bindAddress_;
    std::uint32_t clientAddress_ = 0;

    TTransferState state_ = tsIdle;
    SocketAddress peer_;
    std::uint32_t blockCounter_ = 0;
    bool lastBlock_ = false;
    std::size_t lastBytes_ = 0;
    std::uint32_t total_ = 0;
    int retryCount_ = 0;
    int tickCount_ = 0;
    bool waiting_ = false;
    std::int64_t waitStart_ = 0;
    EventLoop::Id tickTimer_ = 0;  // 0 when no tick is due
    std::int64_t tickDue_ = 0;
    // Changes whenever a transfer begins or is cut short, so that code that raised an event
    // can tell whether the transfer it was working on still exists.
    std::uint64_t serial_ = 0;

    // One spare byte tells a datagram longer than ReceiveSize from one that fits.
    std::uint8_t receiveBuffer_[ReceiveSize + 1];
    // The last DATA packet, kept for resends.
    std::uint8_t sendBuffer_[4 + BlockSize];
    // What was read of the file and not yet handed out: readAhead_[aheadPos_, aheadLen_).
    std::unique_ptr<std::uint8_t[]> readAhead_;
    std::size_t aheadPos_ = 0;
    std::size_t aheadLen_ = 0;
    bool aheadEnd_ = false;  // the file's end has been read
    std::uint8_t errorBuffer_[64];
};
