#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files/File.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace fs = std::filesystem;

class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("mv_file_" + std::to_string(random()) + "_" + std::to_string(random()));
        fs::create_directories(dir_ / "sub");
        // The temporary stream closes at the end of the statement, so all 1003 bytes are on disk
        // before a test opens the file.
        std::ofstream(dir_ / "data.bin", std::ios::binary) << std::string(1000, 'x') << "end";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(InputFileTest, ReadsInPiecesUntilTheEnd) {
    InputFile f;
    ASSERT_TRUE(f.Open(Path("data.bin")));
    char buf[512];
    EXPECT_EQ(f.Read(buf, sizeof buf), 512);
    // 1003 - 512 leaves 491, a short read; only the next read, at the end of the file, gives 0.
    EXPECT_EQ(f.Read(buf, sizeof buf), 491);
    // The second piece starts at file offset 512, so buf + 488 is offset 1000, where "end" begins.
    EXPECT_EQ(std::string(buf + 488, 3), "end");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0);
    EXPECT_EQ(FileSize(Path("data.bin")), 1003u);
    EXPECT_FALSE(FileSize(Path("sub")).has_value());
    EXPECT_FALSE(FileSize(Path("none")).has_value());
}

// One file sent to several routers at once, or read by two runs side by side.
TEST_F(InputFileTest, TwoReadersAtOnce) {
    InputFile a, b;
    ASSERT_TRUE(a.Open(Path("data.bin")));
    ASSERT_TRUE(b.Open(Path("data.bin"))) << "error " << b.Error();
    char buf[16];
    EXPECT_EQ(a.Read(buf, sizeof buf), 16);
    EXPECT_EQ(b.Read(buf, sizeof buf), 16);
}

TEST_F(InputFileTest, TellsWhyAnOpenFailed) {
    InputFile f;
    EXPECT_FALSE(f.Open(Path("none")));
    EXPECT_EQ(f.Failure(), FileOpenFailure::NotFound);
    EXPECT_FALSE(f.Open(Path("none/data.bin")));
    EXPECT_EQ(f.Failure(), FileOpenFailure::NotFound);
    // A path that goes through a file as if it were a folder counts as not found, not as a file of
    // the wrong kind.
    EXPECT_FALSE(f.Open(Path("data.bin/x")));
    EXPECT_EQ(f.Failure(), FileOpenFailure::NotFound);
    EXPECT_FALSE(f.Open(Path("sub")));
    EXPECT_EQ(f.Failure(), FileOpenFailure::NotAFile);
    EXPECT_NE(f.Error(), 0);
    EXPECT_FALSE(f.IsOpen());
}

#ifndef _WIN32
TEST_F(InputFileTest, PosixNamedPipeAndWriterLockAndPermissions) {
    InputFile f;
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(f.Open(Path("pipe")));  // must not hang waiting for a writer
    EXPECT_EQ(f.Failure(), FileOpenFailure::NotAFile);

    // A socket file cannot be opened at all; it is still no file to read, whatever failed before.
    EXPECT_FALSE(f.Open(Path("none")));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = Path("sock");
    // Strictly less, because the copy below takes size() + 1 bytes to include the terminating
    // zero.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_FALSE(f.Open(sockPath));
    EXPECT_EQ(f.Failure(), FileOpenFailure::NotAFile);
    ::close(sock);

    int writer = ::open(Path("data.bin").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // A flock lock belongs to the open file description, so a second open in this same process
    // meets it as another process would. Closing writer drops the lock, and the open after that
    // succeeds.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_FALSE(f.Open(Path("data.bin")));
    EXPECT_EQ(f.Failure(), FileOpenFailure::InUse);
    ::close(writer);
    EXPECT_TRUE(f.Open(Path("data.bin")));
    f.Close();

    if (::geteuid() != 0) {  // root reads anything
        ::chmod(Path("data.bin").c_str(), 0);
        EXPECT_FALSE(f.Open(Path("data.bin")));
        EXPECT_EQ(f.Failure(), FileOpenFailure::AccessDenied);
    }
}
#endif

#ifndef _WIN32
TEST_F(InputFileTest, BeneathAFolderNoLinkIsFollowed) {
    std::ofstream(dir_ / "sub" / "inner.bin") << "inner";
    fs::create_directories(dir_ / "root" / "deep");
    std::ofstream(dir_ / "root" / "deep" / "file.bin") << "deep";
    fs::create_directory_symlink(dir_ / "sub", dir_ / "root" / "folderlink");
    fs::create_symlink(dir_ / "data.bin", dir_ / "root" / "filelink");
    // This link's target lies inside root, yet the table expects Outside for it too: a link is
    // refused for being a link, wherever it leads.
    fs::create_symlink("deep/file.bin", dir_ / "root" / "inside");
    const std::string root = (dir_ / "root").string();
    struct Case {
        const char* relative;
        FileOpenFailure failure;
    } cases[] = {
        {"deep/file.bin", FileOpenFailure::None},
        {"folderlink/inner.bin", FileOpenFailure::Outside},
        {"folderlink/", FileOpenFailure::Outside},
        {"filelink", FileOpenFailure::Outside},
        {"inside", FileOpenFailure::Outside},
        {"deep/none.bin", FileOpenFailure::NotFound},
        {"none/file.bin", FileOpenFailure::NotFound},
        {"deep/file.bin/", FileOpenFailure::NotFound},
        {"deep", FileOpenFailure::NotAFile},
        {"deep/", FileOpenFailure::NotAFile},
        {"", FileOpenFailure::NotAFile},
    };
    // The first case leaves f open, so the IsOpen check of the second also shows that a failed
    // OpenBeneath lets go of the earlier file.
    InputFile f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(f.OpenBeneath(root, c.relative), c.failure == FileOpenFailure::None);
        EXPECT_EQ(f.Failure(), c.failure);
        EXPECT_EQ(f.IsOpen(), c.failure == FileOpenFailure::None);
    }
    char buf[16];
    // A root that already ends in a slash must work as well; the 4 bytes read are "deep".
    ASSERT_TRUE(f.OpenBeneath(root + "/", "deep/file.bin"));
    EXPECT_EQ(f.Read(buf, sizeof buf), 4);
}
#endif
