// Where the router fetches the package from, and how much: the load command names the PC's
// address the router already reaches, whatever the PC's name resolves to, and a release file
// of more than 65,535 TFTP blocks arrives whole.

#include <gtest/gtest.h>

#include <algorithm>

#include "SequenceHarness.h"

using namespace seqtest;

namespace {

const char* const kDone = "バージョンアップが完了しました。";
const char* const kRouter = "[router]\nproduct = VX500\nrelease = 2.3.0\n[flash]\nfree = 64000000\n";

std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xFF);
    return s;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class FetchAddress : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(FetchAddress, TheRouterIsToldTheAddressItReachesNotTheFirstOfThePCsName) {
    Harness h(GetParam(), kRouter);
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = "6144";
    h.package.Write("vx5-240.rez", Bytes(6144));
    // The PC's name resolves first to an address on another network (127.0.0.9 stands for
    // it: nothing listens there, so a router sent there gets no answer).
    h.plan.hostAddress = "127.0.0.9";
    h.op.Answer(MsgResult::Yes);  // restart now
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    EXPECT_TRUE(Has(h.Commands(), "load file=vx5-240.rez server=127.0.0.1 dest=flash"));
    const ServerAddress server = h.status.TFTPServerAddress();
    EXPECT_EQ(server.address, "127.0.0.1");
    EXPECT_EQ(server.source, GetParam() == Path::Telnet ? ServerAddress::Source::TelnetConnection
                                                        : ServerAddress::Source::RouteToRouter);
}

INSTANTIATE_TEST_SUITE_P(Paths, FetchAddress, testing::Values(Path::Telnet, Path::Serial),
                         [](const testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

TEST(FetchSize, AReleaseOfMoreThan65535BlocksArrivesWhole) {
    // 65,536 full blocks, the last numbered 0, then blocks 1 and 2 of the roll-over.
    const std::size_t size = 65536u * 512 + 1000;
    Harness h(Path::Telnet, kRouter);
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = std::to_string(size);
    const std::string bytes = Bytes(size);
    h.package.Write("vx5-240.rez", bytes);
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    const Flash::File* stored = h.router.FlashFiles().Find("vx5-240.rez");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->size, static_cast<std::int64_t>(size));
    EXPECT_TRUE(stored->data == bytes) << "the file did not arrive intact";
}

}  // namespace
