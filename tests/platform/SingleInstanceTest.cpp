/*
 * Checks that one holder at a time gets a named lock, and that a later start can ask the running
 * one to raise itself. Acquire takes the lock; the holder then calls Listen with a loop, and
 * RequestRaise from another instance waits for its answer. Since the answer comes from the running
 * loop, the tests that expect one send their requests from a second thread. The fixture's name and
 * folder are shared by all instances within a test, which is what makes them meet.
 */
#include "platform/ui/SingleInstance.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/loop/PollLoop.h"

namespace {

// Each test gets its own lock name (and on POSIX its own runtime folder), so that nothing meets
// a running program or another run of the tests.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string unique = std::to_string(std::random_device{}());
        name_ = "verodize-test-" + unique;
#ifndef _WIN32
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied now, because the setenv below may invalidate the pointer that getenv returned.
        if (old) saved_ = old;
        // Tells a variable that was unset from one that was set but empty, so that TearDown can
        // restore either state.
        hadOld_ = old != nullptr;
        dir_ = std::filesystem::temp_directory_path() / ("morvane-si-" + unique);
        std::filesystem::create_directories(dir_);
        ::chmod(dir_.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
#endif
    }
    // Runs when the test body's own instances are already destroyed, so the folder can go with
    // whatever they left in it.
    void TearDown() override {
#ifndef _WIN32
        if (hadOld_)
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(dir_);
#endif
    }
    std::filesystem::path dir_;
    std::string name_;
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(SingleInstanceTest, SecondAcquireFailsUntilTheFirstIsGone) {
    // On the heap, so that the lock can be released in the middle of the test.
    auto first = std::make_unique<SingleInstance>(name_);
    ASSERT_TRUE(first->Acquire()) << first->Error();
#ifndef _WIN32
    EXPECT_EQ(first->Folder(), dir_.string());
#endif
    SingleInstance second(name_);
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.Error(), "") << "a lock held by another start is no error";
    first.reset();
    // second is still alive here, so its failed attempt must not have left anything that blocks
    // the lock.
    SingleInstance third(name_);
    EXPECT_TRUE(third.Acquire()) << third.Error();
}

// Under the poll loop, which knows nothing of window messages; each later start is answered.
TEST_F(SingleInstanceTest, LaterStartAsksTheRunningOneToRaise) {
    PollLoop loop;
    SingleInstance first(name_);
    ASSERT_TRUE(first.Acquire());
    int raised = 0;
    ASSERT_TRUE(first.Listen(loop, [&] { ++raised; })) << first.Error();

    std::atomic<int> acked{0};
    std::atomic<bool> finished{false};
    // A plain string will do: only the thread writes it, and it is read after the join.
    std::string error;
    std::thread later([&] {
        for (int i = 0; i < 2; ++i) {
            // A new object each round, as two separate later starts would make.
            SingleInstance second(name_);
            EXPECT_FALSE(second.Acquire());
            if (second.RequestRaise(5000))
                ++acked;
            else
                error = second.Error();
        }
        finished = true;
        // Wakes the loop, which would otherwise sleep on without looking at finished again.
        loop.Post([] {});
    });
    bool timedOut = false;
    // Longer than both requests together can wait, 2 * 5000 ms, so it ends the run only if
    // something hangs.
    loop.AddTimer(loop.Now() + 20000, [&] { timedOut = true; });
    loop.RunUntil([&] { return finished || timedOut; });
    later.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(acked, 2) << error;
}

// A raise that fails is not acknowledged, and later requests are still answered.
TEST_F(SingleInstanceTest, RaiseThatThrowsIsNotAcknowledged) {
    PollLoop loop;
    // Takes the text of the exception thrown below, which is expected here and needs no display.
    loop.SetErrorHandler([](const std::string&) {});
    SingleInstance first(name_);
    ASSERT_TRUE(first.Acquire());
    int calls = 0;
    ASSERT_TRUE(first.Listen(loop, [&] {
        if (++calls == 1) throw std::runtime_error("cannot raise");
    })) << first.Error();

    std::atomic<bool> finished{false};
    // Both flags start as the opposite of what is expected, so a thread that never got to set them
    // fails the test.
    bool firstAcked = true;
    bool secondAcked = false;
    std::thread later([&] {
        SingleInstance second(name_);
        firstAcked = second.RequestRaise(5000);
        secondAcked = second.RequestRaise(5000);
        finished = true;
        loop.Post([] {});
    });
    bool timedOut = false;
    loop.AddTimer(loop.Now() + 20000, [&] { timedOut = true; });
    loop.RunUntil([&] { return finished || timedOut; });
    later.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(firstAcked);
    EXPECT_TRUE(secondAcked);
}

#ifndef _WIN32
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
    // The file now in the way would make a plain bind fail with the address in use. Holding the
    // lock tells the new instance that no running one owns that file, so Listen can replace it.
    SingleInstance next(name_);
    ASSERT_TRUE(next.Acquire());
    EXPECT_TRUE(next.Listen(loop, [] {})) << next.Error();
}
#endif

TEST_F(SingleInstanceTest, NobodyListeningMeansNoAcknowledgement) {
    SingleInstance holder(name_);
    ASSERT_TRUE(holder.Acquire());
    SingleInstance later(name_);
    // The lock is held but its holder never called Listen, so the request ends without an answer.
    // Unlike a refused lock, this leaves an error text.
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
        // The second call finds nothing to stop and must do no harm.
        first.StopListening();
    }
    SingleInstance later(name_);
    EXPECT_FALSE(later.Acquire());
    EXPECT_EQ(later.Error(), "") << "the lock is still held";
    EXPECT_FALSE(later.RequestRaise(100)) << "nobody listens any more";
#ifndef _WIN32
    EXPECT_FALSE(std::filesystem::exists(dir_ / (name_ + ".sock")));
#endif
}

#ifndef _WIN32
TEST_F(SingleInstanceTest, RuntimeFolderOpenToOthersIsNotUsed) {
    ::chmod(dir_.c_str(), 0777);
    SingleInstance si(name_);
    // Refusing the lock altogether is accepted too; what counts is that a lock taken lies
    // elsewhere.
    if (si.Acquire()) {
        EXPECT_NE(si.Folder(), dir_.string());
        // rfind from position 0 is a test for the beginning of the string. It does not replace the
        // check above, as the fixture's own folder may be under /tmp as well.
        EXPECT_EQ(si.Folder().rfind("/tmp/", 0), 0u);
    }
    ::chmod(dir_.c_str(), 0700);
}
#endif

}  // namespace
