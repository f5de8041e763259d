#pragma once
// TFTPTransfer: one read transfer of the program's TFTP server (512-byte blocks, lock-step,
// one second ticks of the wait for each acknowledgement, resends and giving up), with the
// server's deviations: replies from the server's own port, silence after the last retry.
// Block numbers roll over from 65,535 to 0, so that a file of any size can be served.
// It owns no socket: whoever owns one hands it the datagrams of its client and sends what
// it writes. The wizard's single-transfer server has one; the fleet
// server has one per install. Every failure is reported through OnError; nothing throws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/files/File.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

// Where a transfer's packets go out: the socket of whoever hands it its datagrams.
class TFTPDatagramOut {
public:
    virtual ~TFTPDatagramOut() = default;
    // The result is not looked at: a lost send is made good by the wait and its resends.
    virtual void SendDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& to) = 0;
};

class TFTPTransfer {
public:
    enum TTransferState { tsIdle, tsSendNext, tsResend, tsWaitAck };

    static constexpr std::size_t BlockSize = 512;
    // The file is read this much at a time, a whole number of blocks, and handed out block by
    // block: one read for 128 blocks instead of one for each.
    static constexpr std::size_t ReadAheadSize = 128 * BlockSize;

    TFTPTransfer(EventLoop& loop, TFTPDatagramOut& out);
    TFTPTransfer(const TFTPTransfer&) = delete;
    TFTPTransfer& operator=(const TFTPTransfer&) = delete;
    ~TFTPTransfer();

    int GetMaxTimeout() const { return maxTimeout_; }
    void SetMaxTimeout(int seconds) { maxTimeout_ = seconds; }
    int GetMaxRetry() const { return maxRetry_; }
    void SetMaxRetry(int count) { maxRetry_ = count; }
    void SetRootPath(const std::string& path) { rootPath_ = path; }
    const std::string& RootPath() const { return rootPath_; }
    // The address the requests are expected from, in host order (0: any).
    std::uint32_t ClientAddress() const { return clientAddress_; }
    void SetClientAddress(std::uint32_t ip) { clientAddress_ = ip; }

    TTransferState State() const { return state_; }
    const SocketAddress& Peer() const { return peer_; }

    // Handlers may end the transfer (Abandon, or the owner's Stop); the transfer then leaves
    // the file and the peer alone.
    std::function<void(int ErrorCode, const std::string& ErrorMsg)> OnError;
    std::function<void(std::uint32_t SendByte)> OnProgress;
    std::function<void()> OnTimeout;
    std::function<void(int count)> OnRetry;
    std::function<void()> OnTransferStart;
    std::function<void()> OnTransferFinish;
    // A read request answered with an ERROR packet (no such file, a name leading outside the
    // folder or through a link, a file that cannot be read); no transfer starts.
    std::function<void(const SocketAddress& from, const std::string& name, int ErrorCode, const std::string& ErrorMsg)>
        OnRefused;

    // One datagram of at most 1024 bytes from `from`.
    void HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from);
    // A datagram from `from` too long for any TFTP packet: a receive error, unless a stranger
    // sent it. `error` is the platform's message-size number.
    void HandleOversized(const SocketAddress& from, int error);
    // Ends a running transfer without any event and lets the file go.
    void Abandon();
    // Not the client of the running transfer, or (while idle) not the expected client.
    bool Stranger(const SocketAddress& from) const;

private:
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

    EventLoop& loop_;
    TFTPDatagramOut& out_;
    InputFile file_;

    int maxTimeout_ = 10;
    int maxRetry_ = 4;
    std::string rootPath_;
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

    // The last DATA packet, kept for resends.
    std::uint8_t sendBuffer_[4 + BlockSize];
    // What was read of the file and not yet handed out: readAhead_[aheadPos_, aheadLen_).
    std::unique_ptr<std::uint8_t[]> readAhead_;
    std::size_t aheadPos_ = 0;
    std::size_t aheadLen_ = 0;
    bool aheadEnd_ = false;  // the file's end has been read
    std::uint8_t errorBuffer_[64];
};
