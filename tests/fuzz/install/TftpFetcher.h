/*
 * Runs one TFTP read at a time on an event loop. Start opens a socket and sends the request; from
 * then on incoming datagrams and one shared timer drive the transfer. Readable hands datagrams to
 * Packet, which collects the data and answers as the mode asks, while the timer repeats the last
 * packet or sends a delayed one. Finish closes the socket and reports through the callback given
 * to Start; Stop ends a transfer without reporting.
 */
#pragma once
// The adversarial router's TFTP client: fetches one file from the installer's server with a
// behaviour the fuzzer picks (well-behaved, stalling, aborting, slow or repeated
// acknowledgements, a wrong name, an acknowledgement of the wrong block). It never gives up
// on its own when told to stall: the server's time-out has to end that transfer.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

namespace fuzzinstall {

class TftpFetcher {
public:
    enum class Mode { Normal, Stall, Abort, SlowAcks, DoubleAcks, WrongName, WrongBlock, NoRequest };
    enum class Outcome { Ok, ServerError, NoResponse, Aborted };
    struct Result {
        Outcome outcome = Outcome::Ok;
        int code = 0;
        std::string data;
    };

    TftpFetcher(EventLoop& loop, std::function<void()> activity) : loop_(loop), socket_(loop), activity_(std::move(activity)) {}
    // The timer and the socket's callback capture this, so a copy would share callbacks that still
    // point at the first object.
    TftpFetcher(const TftpFetcher&) = delete;
    TftpFetcher& operator=(const TftpFetcher&) = delete;
    ~TftpFetcher() { Stop(); }

    // Mode and its count (blocks before the stall, abort or wrong acknowledgement; the ack
    // delay in half seconds for SlowAcks).
    bool Start(const std::string& localAddress, const SocketAddress& server, const std::string& name, Mode mode,
               int count, std::function<void(const Result&)> done) {
        // A transfer still under way is dropped here and its callback is never called. If the
        // socket then fails to open, the new callback is not kept either, and false is the only
        // report.
        Stop();
        if (!socket_.Open(localAddress, 0)) return false;
        socket_.OnReadable = [this] { Readable(); };
        server_ = server;
        mode_ = mode;
        count_ = count;
        done_ = std::move(done);
        running_ = true;
        stalled_ = false;
        expected_ = 1;
        blocks_ = 0;
        tries_ = 0;
        data_.clear();
        haveTid_ = false;
        // Nothing is sent, not even the request; the socket just stays open for 25 s and the
        // result is NoResponse.
        if (mode_ == Mode::NoRequest) {
            Arm(25000, [this] { Finish({Outcome::NoResponse, 0, {}}); });
            return true;
        }
        const std::string asked = mode_ == Mode::WrongName ? name + "x" : name;
        // The length 2 is needed because the opcode starts with a zero byte, at which a plain C
        // string would end. The name and the transfer mode each end in a zero byte.
        last_ = std::string("\0\1", 2) + asked + '\0' + "octet" + '\0';
        SendLast();
        return true;
    }

    void Stop() {
        running_ = false;
        if (timer_) loop_.CancelTimer(timer_);
        timer_ = 0;
        socket_.Close();
    }
    bool Running() const { return running_; }

private:
    void Arm(std::int64_t ms, std::function<void()> fn) {
        if (timer_) loop_.CancelTimer(timer_);
        timer_ = loop_.AddTimer(loop_.Now() + ms, [this, fn] {
            // Cleared before fn runs, because fn may arm the next timer and Arm must not cancel
            // one that has already fired.
            timer_ = 0;
            fn();
        });
    }
    void Send(const std::string& packet, const SocketAddress& to) {
        socket_.SendTo(packet.data(), packet.size(), to);
        if (activity_) activity_();
    }
    // The last packet again after 5 s of silence, three times, then the transfer is lost.
    void SendLast() {
        // Sent at 0, 5, 10 and 15 s; at 20 s the fourth time-out makes tries_ 4 and ends the
        // transfer.
        Send(last_, haveTid_ ? tid_ : server_);
        Arm(5000, [this] {
            if (++tries_ > 3) return Finish({Outcome::NoResponse, 0, {}});
            SendLast();
        });
    }
    static std::string Ack(std::uint16_t block) {
        std::string p("\0\4", 2);
        p += static_cast<char>(block >> 8);
        p += static_cast<char>(block & 0xFF);
        return p;
    }

    void Readable() {
        unsigned char buf[1024];
        SocketAddress from;
        int n;
        while ((n = socket_.ReceiveFrom(buf, sizeof buf, from)) >= 0) {
            // A stalled transfer still empties the socket but drops what it reads.
            if (!running_ || stalled_) continue;
            Packet(buf, n, from);
            if (!running_) return;
        }
    }

    void Packet(const unsigned char* p, int n, const SocketAddress& from) {
        if (n < 4) return;
        const int op = p[0] << 8 | p[1];
        // A TFTP server answers from a port of its own, so the first packet's sender becomes the
        // peer and packets from elsewhere are ignored.
        if (!haveTid_) {
            haveTid_ = true;
            tid_ = from;
        }
        if (from != tid_) return;
        if (op == 5) {
            Finish({Outcome::ServerError, p[2] << 8 | p[3], {}});
            return;
        }
        if (op != 3) return;
        const std::uint16_t block = static_cast<std::uint16_t>(p[2] << 8 | p[3]);
        tries_ = 0;
        // Only tries_ has changed by now: the data, last_ and the running timer stay as they are.
        if (block != expected_) {
            // A block sent again: acknowledge it again.
            Send(Ack(block), tid_);
            return;
        }
        data_.append(reinterpret_cast<const char*>(p + 4), static_cast<std::size_t>(n - 4));
        ++expected_;
        ++blocks_;
        // A full block is 512 bytes, so a 1024-byte file ends with an empty third block.
        const bool lastBlock = n - 4 < 512;
        // With count_ 2, blocks 1 and 2 are acknowledged and the third is not. No timer is left,
        // so running_ stays true until Stop or another Start. A file that ends sooner finishes
        // normally.
        if (mode_ == Mode::Stall && blocks_ > count_) {
            stalled_ = true;
            if (timer_) loop_.CancelTimer(timer_);
            timer_ = 0;
            return;
        }
        if (mode_ == Mode::Abort && blocks_ > count_) {
            std::string e("\0\5\0\0", 4);
            e += "aborted";
            e += '\0';
            Send(e, tid_);
            Finish({Outcome::Aborted, 0, {}});
            return;
        }
        std::uint16_t acked = block;
        // With count_ 2, block 3 is answered with 2, its data is taken back and expected_ returns
        // to 3, so a repeat of block 3 counts as new. blocks_ is not taken back, so this happens
        // only once.
        if (mode_ == Mode::WrongBlock && blocks_ == count_ + 1) {
            acked = static_cast<std::uint16_t>(block - 1);
            --expected_;
            data_.resize(data_.size() - static_cast<std::size_t>(n - 4));
        }
        last_ = Ack(acked);
        if (mode_ == Mode::SlowAcks) {
            // A count_ of 3 gives 2000 ms, and 0 still gives 500 ms.
            const std::int64_t delay = (count_ + 1) * 500LL;
            Arm(delay, [this, lastBlock, acked, block] {
                Send(last_, tid_);
                if (lastBlock && acked == block) return Finish({Outcome::Ok, 0, data_});
                Arm(5000, [this] { ResendLoop(); });
            });
            return;
        }
        Send(last_, tid_);
        if (mode_ == Mode::DoubleAcks) Send(last_, tid_);
        // A last block that got the wrong acknowledgement does not end the transfer; it has to
        // arrive again.
        if (lastBlock && acked == block) return Finish({Outcome::Ok, 0, data_});
        Arm(5000, [this] { ResendLoop(); });
    }

    void ResendLoop() {
        if (++tries_ > 3) return Finish({Outcome::NoResponse, 0, {}});
        Send(last_, tid_);
        Arm(5000, [this] { ResendLoop(); });
    }

    void Finish(Result r) {
        running_ = false;
        if (timer_) loop_.CancelTimer(timer_);
        timer_ = 0;
        socket_.Close();
        // Moved out first, so that the callback can call Start and store a new one without it
        // being cleared afterwards.
        auto done = std::move(done_);
        done_ = nullptr;
        if (done) done(r);
    }

    EventLoop& loop_;
    UdpSocket socket_;
    std::function<void()> activity_;
    SocketAddress server_, tid_;
    bool haveTid_ = false;
    Mode mode_ = Mode::Normal;
    int count_ = 0;
    bool running_ = false;
    bool stalled_ = false;
    std::uint16_t expected_ = 1;
    int blocks_ = 0;
    int tries_ = 0;
    std::string last_, data_;
    EventLoop::Id timer_ = 0;
    std::function<void(const Result&)> done_;
};

}  // namespace fuzzinstall
