#pragma once
// A TFTP server on a VirtualLoop with a scripted UDP client on loopback, a folder of files
// to serve, and a log of the server's events with the virtual time each came at.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/net/Socket.h"
#include "platform/loop/VirtualLoop.h"
#include "transport/TFTPsrv.h"

namespace tftptest {

inline std::string Rrq(const std::string& name, const std::string& mode = "octet") {
    return std::string("\0\1", 2) + name + std::string(1, '\0') + mode + std::string(1, '\0');
}
inline std::string Ack(std::uint16_t block) {
    return std::string("\0\4", 2) + char(block >> 8) + char(block & 0xFF);
}
inline std::string ErrorPacket(std::uint16_t code, const std::string& text) {
    return std::string("\0\5", 2) + char(code >> 8) + char(code & 0xFF) + text + std::string(1, '\0');
}
inline std::uint16_t Op(const std::string& p) {
    return static_cast<std::uint16_t>((std::uint8_t(p[0]) << 8) | std::uint8_t(p[1]));
}
inline std::uint16_t Block(const std::string& p) {
    return static_cast<std::uint16_t>((std::uint8_t(p[2]) << 8) | std::uint8_t(p[3]));
}

// A file of n bytes whose content shows where each byte was.
inline std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
    return s;
}

struct Packet {
    std::int64_t at;
    std::string bytes;
};

class Client {
public:
    Client(EventLoop& loop) : loop_(loop), socket_(loop) {
        EXPECT_TRUE(socket_.Open("127.0.0.1", 0));
        socket_.OnReadable = [this] { Read(); };
    }
    void Send(const std::string& bytes, const SocketAddress& to) {
        socket_.SendTo(bytes.data(), bytes.size(), to);
    }
    SocketAddress Address() const { return socket_.LocalAddress(); }

    // Acknowledge every DATA packet as it comes, and collect its bytes.
    bool autoAck = false;
    SocketAddress server;
    std::vector<Packet> packets;  // all but DATA when auto-acknowledging
    std::string content;
    std::vector<std::size_t> dataSizes;
    std::vector<std::uint16_t> blockNumbers;
    std::uint16_t lastBlock = 0;
    // The DATA packet with this index (counted from 0) is answered once with an ACK of the
    // block before it, as by a client whose last ACK went astray; it then comes again.
    std::size_t repeatPreviousAckAt = SIZE_MAX;

private:
    void Read() {
        std::uint8_t buf[2048];
        SocketAddress from;
        int n = socket_.ReceiveFrom(buf, sizeof buf, from);
        if (n < 0) return;
        std::string p(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
        if (autoAck && n >= 4 && Op(p) == 3) {
            if (dataSizes.size() == repeatPreviousAckAt) {
                repeatPreviousAckAt = SIZE_MAX;
                Send(Ack(static_cast<std::uint16_t>(Block(p) - 1)), from);
                return;
            }
            content.append(p, 4);
            blockNumbers.push_back(Block(p));
            dataSizes.push_back(static_cast<std::size_t>(n) - 4);
            lastBlock = Block(p);
            Send(Ack(lastBlock), from);
            return;
        }
        packets.push_back({loop_.Now(), p});
    }
    EventLoop& loop_;
    UdpSocket socket_;
};

struct Event {
    std::int64_t at;
    std::string what;
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Event& e) {
    return o << e.at << ":" << e.what;
}

class TFTPTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The served folder sits in a folder of its own, so that a file "outside" it is ours too.
        std::random_device random;
        base_ = std::filesystem::temp_directory_path() /
                ("mv_tftp_" + std::to_string(random()) + "_" + std::to_string(random()));
        dir_ = base_ / "root";
        std::filesystem::create_directories(dir_);
        srv.SetPort(0);
        srv.SetBindAddress("127.0.0.1");
        srv.SetRootPath(dir_.string() + "/");
        srv.OnError = [this](TTFTPsrv&, int code, const std::string& msg) {
            Log("error " + std::to_string(code) + " " + msg);
        };
        srv.OnProgress = [this](TTFTPsrv&, std::uint32_t n) { Log("progress " + std::to_string(n)); };
        srv.OnTimeout = [this](TTFTPsrv&) { Log("timeout"); };
        srv.OnRetry = [this](TTFTPsrv&, int n) { Log("retry " + std::to_string(n)); };
        srv.OnStart = [this](TTFTPsrv& s) { Log(s.Active() ? "start active" : "start inactive"); };
        srv.OnStop = [this](TTFTPsrv&) { Log("stop"); };
        srv.OnTransferStart = [this](TTFTPsrv&) { Log("transfer start"); };
        srv.OnTransferFinish = [this](TTFTPsrv&) { Log("transfer finish"); };
    }
    void TearDown() override {
        // Windows removes no file that the server still holds open.
        srv.Stop();
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    void Log(const std::string& what) { events.push_back({loop.Now(), what}); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    void StartServer() {
        srv.Start();
        ASSERT_TRUE(srv.Active());
        server = srv.LocalAddress();
        client.server = server;
        events.clear();
    }
    // Runs until nothing is left to do (no timer pending) or maxMs of virtual time passed.
    void Settle(std::int64_t maxMs = 600000) { loop.RunFor(maxMs); }
    std::vector<std::string> What() const {
        std::vector<std::string> r;
        for (auto& e : events) r.push_back(e.what);
        return r;
    }

    VirtualLoop loop;
    TTFTPsrv srv{loop};
    Client client{loop};
    SocketAddress server;
    std::vector<Event> events;
    std::filesystem::path base_;
    std::filesystem::path dir_;
};

}  // namespace tftptest
