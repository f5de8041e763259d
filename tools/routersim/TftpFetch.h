#pragma once
// The simulated router's TFTP client: fetches one file by a read request (octet mode,
// 512-byte blocks), sends its last packet again when the server goes quiet, and can throw
// away a share of the data packets it receives to stand for a lossy line.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

class TftpFetch {
public:
    struct Result {
        enum Kind {
            Ok,
            ServerError,  // the server sent an error packet: code and message
            NoResponse,   // no answer after every retry
            TooLarge,     // the file outgrew the limit; the server was told
            LocalError,   // the client could not open its socket or send
        };
        Kind kind = Ok;
        int code = 0;
        std::string message;
        std::int64_t size = 0;   // bytes received
        std::uint64_t hash = 0;  // FNV-1a of those bytes
        std::string data;        // the bytes themselves
    };

    explicit TftpFetch(EventLoop& loop);
    TftpFetch(const TftpFetch&) = delete;
    TftpFetch& operator=(const TftpFetch&) = delete;
    ~TftpFetch();

    void SetTimeout(int ms) { timeoutMs_ = ms; }
    void SetRetries(int n) { retries_ = n; }
    void SetLoss(double share, std::uint32_t seed);
    void SetLimit(std::int64_t maxBytes) { limit_ = maxBytes; }
    // The local address the requests go out from ("" lets the system choose).
    void SetLocalAddress(const std::string& address) { localAddress_ = address; }
    // Faults: after so many data blocks the client falls silent for good (the transfer never
    // ends on its side), or aborts with an error packet and reports ServerError code -1.
    // A negative count turns the fault off.
    void SetStallAfter(int blocks) { stallAfter_ = blocks; }
    void SetAbortAfter(int blocks) { abortAfter_ = blocks; }
    // Runs hook once, when so many data blocks have come (a negative count: never); the
    // transfer goes on unless the hook ends it.
    void SetBlockHook(int blocks, std::function<void()> hook) {
        hookAfter_ = blocks;
        blockHook_ = std::move(hook);
    }

    // Starts the transfer; done runs once, on the loop, and may destroy this object.
    bool Start(const SocketAddress& server, const std::string& fileName, std::function<void(const Result&)> done);
    void Cancel();
    bool Running() const { return running_; }
    std::int64_t Received() const { return received_; }
    int DroppedPackets() const { return dropped_; }

private:
    void OnReadable();
    void HandlePacket(const unsigned char* p, int n, const SocketAddress& from);
    void SendLast();
    void Arm();
    void OnTimeout();
    void SendAck(std::uint16_t block, const SocketAddress& to);
    void SendError(int code, const std::string& message, const SocketAddress& to);
    void Finish(Result result);

    EventLoop& loop_;
    UdpSocket socket_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SocketAddress server_;
    std::string localAddress_;
    bool haveTid_ = false;
    std::string last_;  // the packet sent last, for retransmission
    std::uint16_t expected_ = 1;
    std::int64_t received_ = 0;
    std::uint64_t hash_ = 0;
    std::string data_;
    int stallAfter_ = -1;
    int abortAfter_ = -1;
    int hookAfter_ = -1;
    std::function<void()> blockHook_;
    bool stalled_ = false;
    int timeoutMs_ = 5000;
    int retries_ = 5;
    int tries_ = 0;
    std::int64_t limit_ = -1;
    double loss_ = 0.0;
    std::mt19937 rng_;
    int dropped_ = 0;
    bool running_ = false;
    bool dallying_ = false;  // transfer done; a repeated last block is acknowledged again
    std::uint16_t lastBlock_ = 0;
    EventLoop::Id timer_ = 0;
    std::function<void(const Result&)> done_;
};
