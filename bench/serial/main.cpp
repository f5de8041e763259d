// Measures the serial port component over a pseudo-terminal pair: a 1 MiB stream each way,
// and the round trip of one-byte chunks (far end -> receive thread -> UI handler -> send
// thread -> far end), with the processor time spent per received chunk.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/loop/PollLoop.h"
#include "transport/MyComm.h"

namespace {
using Clock = std::chrono::steady_clock;

// 1048576 bytes. The reports print "1 MiB" and compute the rate as 1.0 / seconds, so both depend
// on this value.
constexpr std::size_t kStream = 1 << 20;
constexpr int kRoundTrips = 2000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// User plus system time of the whole process, all threads together, so the far end's thread is
// counted as well.
double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The far end of the simulated line: the benchmark reads and writes the master, while the
// component under test opens the slave by its name. A failure ends the process, so callers have no
// errors to check.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            std::perror("pseudo-terminal");
            std::exit(1);
        }
        slave = ::ptsname(master);
    }
    ~Pty() { ::close(master); }
    // Returns only when all n bytes are written; a partial write moves on by w and tries again
    // with the rest.
    void Put(const char* data, std::size_t n) {
        while (n > 0) {
            ssize_t w = ::write(master, data, n);
            if (w > 0) {
                data += w;
                n -= static_cast<std::size_t>(w);
            } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
                std::perror("write");
                std::exit(1);
            }
        }
    }
    // Waits for data and returns at least one byte, often fewer than n, so callers add up the
    // sizes themselves.
    std::size_t Get(char* buffer, std::size_t n) {
        for (;;) {
            ssize_t r = ::read(master, buffer, n);
            if (r > 0) return static_cast<std::size_t>(r);
            if (r < 0 && errno != EINTR && errno != EAGAIN) {
                std::perror("read");
                std::exit(1);
            }
        }
    }
};

void Outbound() {
    // The loop and the terminal are declared before comm, so they are destroyed after it.
    PollLoop loop;
    Pty pty;
    TMyComm comm(loop);
    comm.SetMyCommName(pty.slave);
    comm.SetBaudRate(115200);
    comm.Open();
    std::atomic<std::size_t> got{0};
    std::thread reader([&] {
        char buf[65536];
        while (got < kStream) got += pty.Get(buf, sizeof buf);
    });
    const std::string block(comm.QueueOut(), 'x');
    const auto start = Clock::now();
    // Whole blocks are sent, so the total passes kStream when the block size does not divide it;
    // the reader stops once it has at least kStream.
    for (std::size_t sent = 0; sent < kStream; sent += block.size()) comm.SendString(block);
    // Marks when the last SendString call returned, which is reported apart from the arrival of
    // the data at the far end.
    const auto queued = Clock::now();
    // The port has to stay open until the reader is done: on Linux reading the master fails once
    // the slave is closed, and Get would then end the process.
    reader.join();
    const auto end = Clock::now();
    comm.Close();
    std::printf("send 1 MiB in %zu-byte strings: %.1f ms (%.1f MiB/s); SendString calls done after %.1f ms\n",
                block.size(), Seconds(end - start) * 1e3, 1.0 / Seconds(end - start), Seconds(queued - start) * 1e3);
}

void Inbound() {
    PollLoop loop;
    Pty pty;
    TMyComm comm(loop);
    comm.SetMyCommName(pty.slave);
    comm.SetQueueIn(6144);
    std::size_t got = 0;
    std::size_t chunks = 0;
    // Set before Open, because the port reads received bytes only for a handler it has at that
    // moment.
    comm.OnMyCommReceive = [&](TMyComm&, const char*, std::uint32_t size) {
        got += size;
        ++chunks;
    };
    comm.Open();
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    // Writes 256 blocks of 4096 bytes. It needs its own thread because Put can block on a full
    // terminal while this one runs the loop that delivers the chunks.
    std::thread writer([&] {
        std::string block(4096, 'y');
        for (std::size_t sent = 0; sent < kStream; sent += block.size()) pty.Put(block.data(), block.size());
    });
    loop.RunUntil([&] { return got >= kStream; });
    const auto end = Clock::now();
    const double cpu = CpuSeconds() - cpu0;
    writer.join();
    comm.Close();
    std::printf("receive 1 MiB: %.1f ms (%.1f MiB/s) in %zu chunks, %.0f bytes each on average, "
                "%.2f us of processor time per chunk (both ends of the pair included)\n",
                Seconds(end - start) * 1e3, 1.0 / Seconds(end - start), chunks, double(got) / double(chunks),
                cpu * 1e6 / double(chunks));
}

// The handler sends each chunk straight back, and the far end writes its next byte only after
// reading the echo, so one byte at a time is under way.
void RoundTrips() {
    PollLoop loop;
    Pty pty;
    TMyComm comm(loop);
    comm.SetMyCommName(pty.slave);
    std::size_t chunks = 0;
    comm.OnMyCommReceive = [&](TMyComm& sender, const char* buffer, std::uint32_t size) {
        ++chunks;
        sender.Write(buffer, size);
    };
    comm.Open();
    std::atomic<bool> done{false};
    Clock::duration total{};
    std::thread far([&] {
        char c = 'p';
        char back;
        const auto start = Clock::now();
        for (int i = 0; i < kRoundTrips; ++i) {
            pty.Put(&c, 1);
            pty.Get(&back, 1);
        }
        // Stored before done is set, and read by the main thread only after the join.
        total = Clock::now() - start;
        done = true;
        // The last echo may have been handled before done was set. This empty task gives the loop
        // one more event, after which it can see the flag and return.
        loop.Post([] {});
    });
    const double cpu0 = CpuSeconds();
    loop.RunUntil([&] { return done.load(); });
    const double cpu = CpuSeconds() - cpu0;
    far.join();
    comm.Close();
    std::printf("one-byte echo: %d round trips, %.1f us each (%zu chunks received), %.2f us of processor "
                "time per round trip\n",
                kRoundTrips, Seconds(total) * 1e6 / kRoundTrips, chunks, cpu * 1e6 / kRoundTrips);
}
}  // namespace

int main() {
    Outbound();
    Inbound();
    RoundTrips();
    return 0;
}
