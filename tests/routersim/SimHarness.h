#pragma once
// Test harness for the simulated router: a router on the virtual loop, a plain telnet-like
// client that types lines and collects what comes back, a client on the serial console's
// pseudo-terminal, and a small TFTP server that serves files from memory.

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "Router.h"
#include "console/uGblMthod.h"
#include "Scenario.h"
#include "platform/net/Socket.h"
#include "platform/loop/VirtualLoop.h"

namespace sim {

inline Scenario MakeScenario(const std::string& ini) {
    Scenario sc;
    std::string error;
    if (!Scenario::Parse(ini, sc, error)) throw std::runtime_error("scenario: " + error);
    return sc;
}

// Anything that collects what the router prints.
class Client {
public:
    explicit Client(VirtualLoop& loop) : loop_(loop) {}
    virtual ~Client() = default;
    virtual void Send(const std::string& bytes) = 0;
    virtual bool Closed() const = 0;

    std::string text;  // everything received and not yet taken
    int reads = 0;     // how many pieces it came in
    // Each piece goes through the installer's line-end normalisation on its own, as the
    // console channel does.
    bool normalise = false;

    bool WaitFor(const std::string& needle, std::int64_t maxMs = 10000) {
        return loop_.RunUntilFor([&] { return text.find(needle) != std::string::npos; }, maxMs);
    }
    std::string Take() {
        std::string t;
        t.swap(text);
        return t;
    }
    // Types a command and returns the reply up to and including the next prompt.
    std::string Command(const std::string& line, const std::string& prompt = "> ") {
        Take();
        Send(line + "\r\n");
        // The echo of the line holds no prompt; wait until the reply's own prompt ends the text.
        loop_.RunUntilFor([&] { return text.size() >= prompt.size() && text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0 &&
                                       text.find("\r\n") != std::string::npos; },
                          10000);
        return Take();
    }
    // Types lines one per interval, as the installer's login does, and returns the whole
    // transcript one interval after the last line.
    std::string TypeLines(const std::vector<std::string>& lines, int intervalMs) {
        for (const auto& l : lines) {
            loop_.RunFor(intervalMs);
            Send(l);
        }
        loop_.RunFor(intervalMs);
        return text;
    }

protected:
    void Got(const std::string& bytes) {
        text += normalise ? TGlobalMethod::NormalizeLineEnds(bytes) : bytes;
        ++reads;
    }
    VirtualLoop& loop_;
};

class TcpClient : public Client {
public:
    TcpClient(VirtualLoop& loop, const SocketAddress& to) : Client(loop), socket_(loop) {
        socket_.OnRead = [this] { Got(socket_.Receive()); };
        socket_.OnDisconnect = [this] { closed_ = true; };
        socket_.OnError = [this](int) { closed_ = true; };
        socket_.Connect(to);
        loop.RunUntilFor([this] { return socket_.Connected() || closed_; }, 5000);
    }
    void Send(const std::string& bytes) override { socket_.Send(bytes); }
    bool Closed() const override { return closed_; }
    bool Connected() const { return socket_.Connected(); }

private:
    TcpSocket socket_;
    bool closed_ = false;
};

// Opens the console's link like a serial port component opens its device.
class PtyClient : public Client {
public:
    PtyClient(VirtualLoop& loop, const std::string& path) : Client(loop) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        watch_ = loop.Watch(fd_, EventLoop::Readable, [this](unsigned) {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(fd_, buf, sizeof buf)) > 0) Got(std::string(buf, static_cast<std::size_t>(n)));
        });
    }
    ~PtyClient() override {
        loop_.Unwatch(watch_);
        ::close(fd_);
    }
    void Send(const std::string& bytes) override {
        [[maybe_unused]] auto n = ::write(fd_, bytes.data(), bytes.size());
    }
    bool Closed() const override { return false; }

private:
    int fd_ = -1;
    EventLoop::Id watch_ = 0;
};

// A read-only TFTP server in the test, serving files from memory on 127.0.0.1.
class MemoryTftpServer {
public:
    explicit MemoryTftpServer(VirtualLoop& loop) : loop_(loop), socket_(loop) {
        socket_.Open("127.0.0.1", 0);
        socket_.OnReadable = [this] { Request(); };
    }
    ~MemoryTftpServer() {
        for (auto& t : transfers_)
            if (t->timer) loop_.CancelTimer(t->timer);
    }
    std::uint16_t Port() const { return socket_.LocalAddress().port; }

    std::map<std::string, std::string> files;
    int errorCode = 1;      // sent for a file that is not there
    int dataPackets = 0;    // data packets sent, repeats included
    int requests = 0;
    std::vector<SocketAddress> requestsFrom;  // where each read request came from

private:
    struct Transfer {
        std::unique_ptr<UdpSocket> socket;
        SocketAddress peer;
        std::string data;
        std::uint16_t block = 0;
        EventLoop::Id timer = 0;
        int repeats = 0;
    };

    void Request() {
        unsigned char buf[600];
        SocketAddress from;
        int n;
        while ((n = socket_.ReceiveFrom(buf, sizeof buf, from)) >= 0) {
            if (n < 4 || buf[1] != 1) continue;
            ++requests;
            requestsFrom.push_back(from);
            std::string name(reinterpret_cast<char*>(buf + 2));
            auto it = files.find(name);
            if (it == files.end()) {
                std::string err = std::string("\0\5\0", 3) + char(errorCode) + "File not found" + '\0';
                socket_.SendTo(err.data(), err.size(), from);
                continue;
            }
            auto t = std::make_shared<Transfer>();
            t->socket = std::make_unique<UdpSocket>(loop_);
            t->socket->Open("127.0.0.1", 0);
            t->peer = from;
            t->data = it->second;
            Transfer* raw = t.get();
            t->socket->OnReadable = [this, raw] { Ack(*raw); };
            transfers_.push_back(t);
            SendBlock(*raw, 1);
        }
    }
    void SendBlock(Transfer& t, std::uint16_t block) {
        t.block = block;
        const std::size_t off = std::size_t(block - 1) * 512;
        const std::size_t len = off >= t.data.size() ? 0 : std::min<std::size_t>(512, t.data.size() - off);
        std::string pkt = std::string("\0\3", 2) + char(block >> 8) + char(block & 0xFF) + t.data.substr(off, len);
        t.socket->SendTo(pkt.data(), pkt.size(), t.peer);
        ++dataPackets;
        if (t.timer) loop_.CancelTimer(t.timer);
        Transfer* raw = &t;
        t.timer = loop_.AddTimer(loop_.Now() + 1000, [this, raw] {
            raw->timer = 0;
            if (++raw->repeats < 10) SendBlock(*raw, raw->block);
        });
    }
    void Ack(Transfer& t) {
        unsigned char buf[64];
        SocketAddress from;
        int n;
        while ((n = t.socket->ReceiveFrom(buf, sizeof buf, from)) >= 0) {
            if (n < 4 || buf[1] != 4) continue;
            const std::uint16_t block = static_cast<std::uint16_t>((buf[2] << 8) | buf[3]);
            if (block != t.block) continue;
            t.repeats = 0;
            if (std::size_t(block) * 512 > t.data.size()) {  // the last block is acknowledged
                if (t.timer) loop_.CancelTimer(t.timer);
                t.timer = 0;
                continue;
            }
            SendBlock(t, static_cast<std::uint16_t>(block + 1));
        }
    }

    VirtualLoop& loop_;
    UdpSocket socket_;
    std::vector<std::shared_ptr<Transfer>> transfers_;
};

inline char Judged(const std::string& transcript);

// The installer's login over telnet: two empty lines, the user name and the password, one
// per second, judged one second after the last.
inline std::string TelnetLogin(TcpClient& c, const std::string& user, const std::string& password) {
    return c.TypeLines({"\r\n", "\r\n", user + "\r\n", password + "\r\n"}, 1000);
}

// A router listening on 127.0.0.2 with a client logged in and paging off, as the installer
// leaves it after its login.
struct LoggedIn {
    explicit LoggedIn(const std::string& ini, const std::string& user = "manager",
                      const std::string& password = "friend", bool normalise = false)
        : router(loop, MakeScenario(ini)) {
        std::string error;
        if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
        client = std::make_unique<TcpClient>(loop, router.TelnetAddress());
        client->normalise = normalise;
        std::string t = TelnetLogin(*client, user, password);
        if (Judged(t) != '>') throw std::runtime_error("login failed: " + t);
        client->Command("set port page=0");
    }
    std::string Command(const std::string& line, const std::string& prompt = "> ") {
        return client->Command(line, prompt);
    }
    VirtualLoop loop;
    Router router;
    std::unique_ptr<TcpClient> client;
};

// The character before the last, which the installer's login judges.
inline char Judged(const std::string& transcript) {
    if (transcript.empty()) return '\0';
    return transcript.size() == 1 ? transcript[0] : transcript[transcript.size() - 2];
}

}  // namespace sim
