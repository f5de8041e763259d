// The demo's path walked by hand: the normal example scenario and the example package,
// served by TTFTPsrv, through the commands of a whole install in the installer's order.

#include <gtest/gtest.h>

#include "SimHarness.h"
#include "platform/text/Text.h"
#include "transport/TFTPsrv.h"

using namespace sim;

// Walks one Router, loaded from the example scenario, through a whole install over a Telnet
// client, with TTFTPsrv serving the package on the same loop. Replies are read with
// TGlobalMethod's parsers, and what they say is checked before the next stage. The stages build on
// one another: old files are deleted, compaction has to end before the loads begin, the loaded
// files are named as the preferred install, and the restart then boots them. A second client logs
// in afterwards to see the new version.
TEST(RouterDemoFlow, NormalScenarioTakesTheExamplePackage) {
    Scenario sc;
    std::string error;
    ASSERT_TRUE(Scenario::LoadFile(MORVANE_SOURCE_DIR "/examples/router/normal.ini", sc, error)) << error;
    VirtualLoop loop;
    Router router(loop, sc);
    ASSERT_TRUE(router.Listen("127.0.0.2", 0, error)) << error;
    TTFTPsrv server(loop);
    server.SetRootPath(MORVANE_SOURCE_DIR "/examples/package/");
    server.SetBindAddress("127.0.0.1");
    server.SetPort(0);
    server.Start();
    ASSERT_TRUE(server.Active());
    router.SetTftpPort(server.LocalAddress().port);

    TcpClient c(loop, router.TelnetAddress());
    c.normalise = true;
    ASSERT_EQ(Judged(TelnetLogin(c, "manager", "friend")), '>');
    c.Command("set port page=0\r\nset asyn page=0");

    // Old files to delete, in the order of the four listings.
    std::string deleteList;
    for (const char* ext : {"rsc", "hlp", "paz", "rez"})
        deleteList += TGlobalMethod::ParseFileList(c.Command(std::string("sh file=*.") + ext), "vx5-240.rez",
                                                   "vx5-240-01.paz");
    // The names stand in the order of the extensions asked for: rsc, hlp, then rez. The paz
    // listing adds nothing.
    EXPECT_EQ(deleteList, "cfg.rsc\r\nold.hlp\r\nold.rez\r\n");

    const std::string sys = c.Command("sh sys");
    // Drops what the reply holds before the heading. Without the heading, find gives npos and
    // substr throws, which fails the test.
    const std::string status = sys.substr(sys.find("System Status"));
    EXPECT_EQ(TGlobalMethod::GetSystemValue(status, "product"), "VX500");
    EXPECT_LT(TGlobalMethod::CompareVersion(TGlobalMethod::GetSystemValue(status, "version"), "2.4.0"), 0);

    c.Command("sh ffile check");
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(c.Command("sh flash"), "global operation"), "none");
    // The package has no other files, so cfg.rsc stays.
    for (const char* name : {"old.hlp", "old.rez"})
        EXPECT_NE(c.Command(std::string("\r\ndel file=") + name).find("Operation successful."), std::string::npos);
    // Compaction must still run after 10 seconds and be over after 40, so the example scenario's
    // duration has to stay between the two.
    c.Command("act flash comp");
    loop.RunFor(10000);
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(c.Command("sh flash"), "global operation"), "compaction");
    loop.RunFor(30000);
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(c.Command("sh flash"), "global operation"), "none");

    const struct {
        const char* name;
        const char* size;
    } files[] = {{"vx5-240.rez", "6144"}, {"vx5-240-01.paz", "2304"}, {"vx5-240.hlp", "3072"}};
    for (const auto& f : files) {
        // Empties the collected text, or the success message of the file before would satisfy the
        // wait below at once.
        c.Take();
        c.Send(std::string("\r\nload file=") + f.name + " server=127.0.0.1 dest=flash\r\n");
        ASSERT_TRUE(c.WaitFor("File transfer successfully completed.", 60000)) << c.text;
        loop.RunFor(1000);
        EXPECT_EQ(TGlobalMethod::GetLoadStatus(c.Command("sh load")), "Load Complete");
        // Four characters from the dot on: "vx5-240.rez" gives ".rez", so the listing asked for is
        // "sh file=*.rez".
        const std::string ext = text::Copy(f.name, text::Pos(".", f.name), 4);
        EXPECT_EQ(TGlobalMethod::GetFlashFileSize(f.name, c.Command("sh file=*" + ext)), f.size) << f.name;
    }

    EXPECT_NE(c.Command("del inst=pref").find("Operation successful."), std::string::npos);
    EXPECT_NE(c.Command("set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz").find("Operation successful."),
              std::string::npos);
    std::string inst = c.Command("sh inst");
    // Cuts past the current install and then down to "Preferred", so that the names found below
    // can only come from there on.
    inst = inst.substr(inst.find("Current install") + 1);
    inst = inst.substr(inst.find("Preferred"));
    EXPECT_NE(inst.find("vx5-240.rez"), std::string::npos);
    EXPECT_NE(inst.find("vx5-240-01.paz"), std::string::npos);

    c.Send("restart reb\r\n");
    loop.RunUntilFor([&] { return c.Closed(); }, 5000);
    EXPECT_TRUE(c.Closed());
    EXPECT_EQ(router.Install().currentRelease, "vx5-240.rez");
    // Back after the restart on the release and patch level the files' first lines name.
    loop.RunFor(std::int64_t(sc.restartTime) * 1000);
    // The restart closed the first connection, so the check needs a new client and a new login.
    TcpClient again(loop, router.TelnetAddress());
    again.normalise = true;
    ASSERT_EQ(Judged(TelnetLogin(again, "manager", "friend")), '>');
    const std::string after = again.Command("sh sys");
    EXPECT_EQ(TGlobalMethod::GetSystemValue(after, "version"), "2.4.0");
    EXPECT_EQ(TGlobalMethod::GetSystemValue(after, "patch"), "01");
    server.Stop();
}
