#include "platform/ui/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/loop/PollLoop.h"

namespace {

// Each test gets its own runtime folder and lock name, so that nothing meets a running program.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        dir_ = std::filesystem::temp_directory_path() / ("morvane-si-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ::chmod(dir_.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        name_ = "verodize-test-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::string name_;
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(SingleInstanceTest, SecondAcquireFailsUntilTheFirstIsGone) {
    auto first = std::make_unique<SingleInstance>(name_);
    ASSERT_TRUE(first->Acquire()) << first->Error();
    EXPECT_EQ(first->Folder(), dir_.string());
    SingleInstance second(name_);
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.Error(), "") << "a lock held by another start is no error";
    first.reset();
    SingleInstance third(name_);
    EXPECT_TRUE(third.Acquire()) << third.Error();
}

TEST_F(SingleInstanceTest, LaterStartAsksTheRunningOneToRaise) {
    PollLoop loop;
    SingleInstance first(name_);
    ASSERT_TRUE(first.Acquire());
    int raised = 0;
    ASSERT_TRUE(first.Listen(loop, [&] { ++raised; })) << first.Error();

    std::atomic<bool> acked{false};
    std::string error;
    std::thread later([&] {
        SingleInstance second(name_);
        EXPECT_FALSE(second.Acquire());
        acked = second.RequestRaise(5000);
        error = second.Error();
    });
    loop.RunUntil([&] { return raised > 0; });
    later.join();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(acked) << error;
}

TEST_F(SingleInstanceTest, StaleSocketOfAVanishedInstanceIsReplaced) {
    PollLoop loop;
    {
        SingleInstance gone(name_);
        ASSERT_TRUE(gone.Acquire());
        ASSERT_TRUE(gone.Listen(loop, [] {}));
    }
    // A crashed instance leaves its socket file behind.
    std::FILE* f = std::fopen((dir_ / (name_ + ".sock")).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    SingleInstance next(name_);
    ASSERT_TRUE(next.Acquire());
    EXPECT_TRUE(next.Listen(loop, [] {})) << next.Error();
}

TEST_F(SingleInstanceTest, NobodyListeningMeansNoAcknowledgement) {
    SingleInstance holder(name_);
    ASSERT_TRUE(holder.Acquire());
    SingleInstance later(name_);
    EXPECT_FALSE(later.RequestRaise(100));
    EXPECT_NE(later.Error(), "");
}

// The program makes its instance before its loop; the listening must end while the loop lives,
// and the instance then outlives the loop with its lock still held.
TEST_F(SingleInstanceTest, ListeningEndsBeforeTheLoopGoes) {
    SingleInstance first(name_);
    ASSERT_TRUE(first.Acquire());
    {
        auto loop = std::make_unique<PollLoop>();
        ASSERT_TRUE(first.Listen(*loop, [] {})) << first.Error();
        first.StopListening();
        first.StopListening();
    }
    SingleInstance later(name_);
    EXPECT_FALSE(later.Acquire());
    EXPECT_EQ(later.Error(), "") << "the lock is still held";
    EXPECT_FALSE(later.RequestRaise(100)) << "nobody listens any more";
    EXPECT_FALSE(std::filesystem::exists(dir_ / (name_ + ".sock")));
}

TEST_F(SingleInstanceTest, RuntimeFolderOpenToOthersIsNotUsed) {
    ::chmod(dir_.c_str(), 0777);
    SingleInstance si(name_);
    if (si.Acquire()) {
        EXPECT_NE(si.Folder(), dir_.string());
        EXPECT_EQ(si.Folder().rfind("/tmp/", 0), 0u);
    }
    ::chmod(dir_.c_str(), 0700);
}

}  // namespace
