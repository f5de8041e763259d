/*
 * Plays a whole console login between the simulated router and TMyComm, both served by one
 * PollLoop. Each step sends a line and runs the loop until the expected prompt shows up in the
 * text gathered so far.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "PtyPair.h"
#include "Router.h"
#include "transport/MyComm.h"

namespace {

// The installer's side of a serial console session, typed through the component.
TEST(MyCommRouterConsole, LogsInAndRunsACommand) {
    PollLoop loop;
    Scenario scenario;
    scenario.users.push_back(ScenarioUser{"manager", "friend", "Manager"});
    Router router(loop, scenario);
    const std::string path = ::testing::TempDir() + "mycomm-console-" + std::to_string(::getpid());
    std::string error;
    // The router has to open the console first, because the component then opens the same path as
    // its port.
    ASSERT_TRUE(router.OpenConsole(path, error)) << error;

    TMyComm comm(loop);
    std::string text;
    comm.OnMyCommReceive = [&](TMyComm&, const char* buffer, std::uint32_t size) { text.append(buffer, size); };
    comm.SetMyCommName(path);
    comm.SetQueueIn(6144);
    comm.SetQueXoffLim(4096);
    comm.Open();

    // Searching begins at `from`, so a prompt already answered cannot satisfy a later wait.
    auto await = [&](const std::string& phrase, std::size_t from) {
        return RunUntilFor(loop, [&] { return text.find(phrase, from) != std::string::npos; });
    };
    comm.SendString("\r\rlog\r\n");
    ASSERT_TRUE(await("login: ", 0)) << text;
    // The mark is taken before sending, so no part of the reply can fall in front of it.
    std::size_t mark = text.size();
    comm.SendString("manager\r\n");
    ASSERT_TRUE(await("assword: ", mark)) << text;
    mark = text.size();
    comm.SendString("friend\r\n");
    ASSERT_TRUE(await("> ", mark)) << text;
    mark = text.size();
    comm.SendString("sh flash\r\n");
    EXPECT_TRUE(await("global operation", mark)) << text;
    comm.Close();
}

}  // namespace
