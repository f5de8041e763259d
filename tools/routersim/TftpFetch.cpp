/*
 * Runs one TFTP download driven by the event loop. Start sends the request and arms a timer;
 * arriving packets go from OnReadable to HandlePacket, which checks sender and block number,
 * stores the data, acknowledges it and arms the timer again. OnTimeout resends last_ until the
 * retries run out. Failures end through Finish, while success keeps the socket open for one more
 * time-out to answer a repeated last block. The done callback may destroy the object, so no member
 * is touched after it.
 */
#include "TftpFetch.h"

namespace {

constexpr int kBlockSize = 512;
enum : std::uint16_t { kRrq = 1, kData = 3, kAck = 4, kError = 5 };
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// High byte first, as TFTP sends its numbers: 0x0102 becomes the bytes 1, 2.
std::string Word(std::uint16_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

}  // namespace

TftpFetch::TftpFetch(EventLoop& loop) : loop_(loop), socket_(loop) {
    socket_.OnReadable = [this] { OnReadable(); };
}

// Code further up the stack holds a copy of alive_ and learns from it that the object is gone.
TftpFetch::~TftpFetch() {
    *alive_ = false;
    Cancel();
}

void TftpFetch::SetLoss(double share, std::uint32_t seed) {
    loss_ = share;
    rng_.seed(seed);
}

// Drops a transfer still going without calling its done. Returns false, with the new done never
// called, when the socket cannot be opened.
bool TftpFetch::Start(const SocketAddress& server, const std::string& fileName,
                      std::function<void(const Result&)> done) {
    Cancel();
    if (!socket_.Open(localAddress_, 0)) return false;
    server_ = server;
    haveTid_ = false;
    expected_ = 1;
    received_ = 0;
    hash_ = kFnvOffset;
    data_.clear();
    stalled_ = false;
    dropped_ = 0;
    tries_ = 0;
    dallying_ = false;
    done_ = std::move(done);
    running_ = true;
    last_ = Word(kRrq) + fileName + '\0' + "octet" + '\0';
    SendLast();
    Arm();
    return true;
}

void TftpFetch::Cancel() {
    if (timer_) loop_.CancelTimer(timer_);
    timer_ = 0;
    running_ = false;
    dallying_ = false;
    socket_.Close();
    done_ = nullptr;
}

void TftpFetch::SendLast() {
    // A send that fails now is sent again at the next time-out like a lost packet.
    socket_.SendTo(last_.data(), last_.size(), server_);
}

void TftpFetch::Arm() {
    if (timer_) loop_.CancelTimer(timer_);
    timer_ = loop_.AddTimer(loop_.Now() + timeoutMs_, [this] {
        // Cleared first, since this timer has fired and Arm or Cancel must not cancel it again.
        timer_ = 0;
        OnTimeout();
    });
}

void TftpFetch::OnTimeout() {
    if (stalled_) return;
    if (dallying_) {
        Cancel();
        return;
    }
    if (!running_) return;
    // With the defaults of 5 retries and 5000 ms, a packet goes out six times and the failure
    // comes after about 30 seconds.
    if (tries_ >= retries_) {
        Result r;
        r.kind = Result::NoResponse;
        r.message = "no response";
        r.size = received_;
        Finish(r);
        return;
    }
    ++tries_;
    SendLast();
    Arm();
}

void TftpFetch::OnReadable() {
    unsigned char buf[kBlockSize + 64];
    auto alive = alive_;
    for (;;) {
        if (!socket_.IsOpen()) return;
        SocketAddress from;
        int n = socket_.ReceiveFrom(buf, sizeof buf, from);
        if (n < 0) return;
        HandlePacket(buf, n, from);
        if (!*alive) return;
    }
}

void TftpFetch::HandlePacket(const unsigned char* p, int n, const SocketAddress& from) {
    if (n < 4 || from.ip != server_.ip) return;
    const std::uint16_t op = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    const std::uint16_t num = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
    // Only the first answer may set the port; from then on a packet from another port gets error 5
    // and the transfer goes on.
    if (!haveTid_ && (running_ && (op == kData || op == kError))) {
        server_.port = from.port;  // the server answers from its transfer port
        haveTid_ = true;
    }
    if (from.port != server_.port) {
        SendError(5, "Unknown transfer ID", from);
        return;
    }
    if (dallying_) {
        // The timer is not armed again here, so repeats do not prolong the wait.
        if (op == kData && num == lastBlock_) SendAck(num, from);
        return;
    }
    if (!running_ || stalled_) return;
    if (op == kError) {
        Result r;
        r.kind = Result::ServerError;
        r.code = num;
        int end = 4;
        while (end < n && p[end] != 0) ++end;
        r.message.assign(reinterpret_cast<const char*>(p + 4), static_cast<std::size_t>(end - 4));
        r.size = received_;
        Finish(r);
        return;
    }
    if (op != kData) {
        SendError(4, "Illegal TFTP operation", from);
        return;
    }
    if (loss_ > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < loss_) {
        ++dropped_;
        return;
    }
    // Block numbers wrap at 16 bits: with expected_ at 0, block 65535 is the one before it.
    if (num != expected_) {
        // The block before the expected one means our acknowledgement was lost.
        if (static_cast<std::uint16_t>(num + 1) == expected_) SendAck(num, from);
        return;
    }
    const int len = n - 4;
    // Counts the blocks already stored, so a fault set to 3 acts when block 4 arrives, before it
    // is stored.
    const int blocksDone = static_cast<int>(expected_) - 1;
    if (hookAfter_ >= 0 && blocksDone >= hookAfter_ && blockHook_) {
        // Once only; the hook may end this transfer, so nothing of it is touched afterwards.
        auto hook = std::move(blockHook_);
        blockHook_ = nullptr;
        auto alive = alive_;
        hook();
        if (!*alive || !running_) return;
    }
    if (stallAfter_ >= 0 && blocksDone >= stallAfter_) {
        // A hung client: no acknowledgement, no retry, no end.
        stalled_ = true;
        if (timer_) loop_.CancelTimer(timer_);
        timer_ = 0;
        return;
    }
    if (abortAfter_ >= 0 && blocksDone >= abortAfter_) {
        SendError(0, "Transfer aborted by the client", from);
        Result r;
        r.kind = Result::ServerError;
        r.code = -1;
        r.message = "aborted";
        r.size = received_;
        Finish(r);
        return;
    }
    // A file of exactly limit_ bytes passes. With a limit of 1000 and 512 bytes received, a second
    // full block would make 1024 and is refused.
    if (limit_ >= 0 && received_ + len > limit_) {
        SendError(3, "Disk full or allocation exceeded", from);
        Result r;
        r.kind = Result::TooLarge;
        r.size = received_;
        Finish(r);
        return;
    }
    for (int i = 0; i < len; ++i) hash_ = (hash_ ^ p[4 + i]) * kFnvPrime;
    data_.append(reinterpret_cast<const char*>(p + 4), static_cast<std::size_t>(len));
    received_ += len;
    last_ = Word(kAck) + Word(num);
    SendLast();
    tries_ = 0;
    lastBlock_ = num;
    expected_ = static_cast<std::uint16_t>(num + 1);
    // A block shorter than 512 bytes marks the end, so a 1024-byte file ends with an empty third
    // block.
    if (len < kBlockSize) {
        Result r;
        r.kind = Result::Ok;
        r.size = received_;
        r.hash = hash_;
        r.data = std::move(data_);
        data_.clear();
        // Taken out, and the state settled, before the call, as done may start another transfer or
        // destroy this object.
        auto done = std::move(done_);
        done_ = nullptr;
        running_ = false;
        // Stay a while, so that a last block repeated because our acknowledgement was lost
        // is acknowledged again rather than left to the server's time-out.
        dallying_ = true;
        Arm();
        if (done) done(r);
        return;
    }
    Arm();
}

void TftpFetch::SendAck(std::uint16_t block, const SocketAddress& to) {
    std::string ack = Word(kAck) + Word(block);
    socket_.SendTo(ack.data(), ack.size(), to);
}

void TftpFetch::SendError(int code, const std::string& message, const SocketAddress& to) {
    std::string pkt = Word(kError) + Word(static_cast<std::uint16_t>(code)) + message + '\0';
    socket_.SendTo(pkt.data(), pkt.size(), to);
}

void TftpFetch::Finish(Result result) {
    // Taken out first because Cancel clears done_.
    auto done = std::move(done_);
    Cancel();
    if (done) done(result);
}
