// Feeds the TFTP server a sequence of datagrams from a few senders, with pauses that let
// its wait timer run. Input: records of one control byte, then (for a datagram) one length
// byte and that many bytes. Control bit 7 set: let (control & 0x7F) quarter seconds pass;
// otherwise control % 3 picks the sender.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/Socket.h"
#include "platform/loop/VirtualLoop.h"
#include "transport/TFTPsrv.h"

namespace {
struct Harness {
    VirtualLoop loop;
    UdpSocket sinkA{loop}, sinkB{loop};
    TTFTPsrv srv{loop};
    SocketAddress senders[3];
    std::filesystem::path root;

    Harness() {
        root = std::filesystem::temp_directory_path() /
               ("mv_fuzz_tftp_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(root / "Dir");
        std::ofstream(root / "a.bin", std::ios::binary) << std::string(1000, 'a');
        std::ofstream(root / "Empty.BIN", std::ios::binary);
        std::ofstream(root / "Dir" / "e.bin", std::ios::binary) << std::string(512, 'e');
        // The server answers whoever sent a datagram: let that be sockets of our own.
        sinkA.Open("127.0.0.1", 0);
        sinkB.Open("127.0.0.1", 0);
        for (UdpSocket* s : {&sinkA, &sinkB})
            s->OnReadable = [s] {
                std::uint8_t buf[1100];
                SocketAddress from;
                while (s->ReceiveFrom(buf, sizeof buf, from) >= 0) {
                }
            };
        senders[0] = sinkA.LocalAddress();
        senders[1] = sinkB.LocalAddress();
        senders[2] = SocketAddress::Loopback(sinkA.LocalAddress().port, 2);  // same port, other host
        srv.SetRootPath(root.string() + "/");
        srv.SetBindAddress("127.0.0.1");
        srv.SetPort(0);
        srv.SetMaxTimeout(2);
        srv.SetMaxRetry(1);
        srv.Start();
    }
    ~Harness() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness h;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t control = data[i++];
        if (control & 0x80) {
            h.loop.RunFor((control & 0x7F) * 250);
            continue;
        }
        if (i >= size) break;
        std::size_t len = data[i++];
        if (len > size - i) len = size - i;
        h.srv.HandleDatagram(data + i, len, h.senders[control % 3]);
        i += len;
        h.loop.RunPending();
    }
    // The next input starts with no transfer under way.
    h.srv.Start();
    return 0;
}
