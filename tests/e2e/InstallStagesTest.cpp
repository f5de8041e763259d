// The removal, transfer and activation stages against the simulated router in-process.

#include <gtest/gtest.h>

#include <algorithm>

#include "SequenceRig.h"

using namespace rig;

namespace {

const char* const kRouter =
    "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
    "[user manager]\npassword = friend\n"
    "[flash]\nfiles = old.rez:2345678, old.hlp:5000, cfg.rsc:1200\nfree = 16000000\ncompaction = 120\n"
    "compaction_run = 30\n"
    "[install]\ncurrent_release = old.rez\npreferred_release = old.rez\n";

std::vector<std::string> WithoutFlashPolls(const std::vector<std::string>& commands) {
    std::vector<std::string> r;
    for (const auto& c : commands)
        if (c != "sh flash") r.push_back(c);
    return r;
}

void FullPackage(Rig& r) {
    r.plan.releaseFile = "vx5-240.rez";
    r.plan.releaseFileSize = "6144";
    r.plan.patchFile = "vx5-240-01.paz";
    r.plan.patchFileSize = "2304";
    r.plan.helpFile = "vx5-240.hlp";
    r.plan.helpFileSize = "3072";
    r.plan.otherFiles = "cfg.rsc,notes";
    r.plan.otherFileSize = "700";
    r.package.Write("vx5-240.rez", Bytes(6144, 1));
    r.package.Write("vx5-240-01.paz", Bytes(2304, 2));
    r.package.Write("vx5-240.hlp", Bytes(3072, 3));
    r.package.Write("cfg.rsc", Bytes(700, 4));
    r.package.Write("notes", Bytes(123, 5));
}

}  // namespace

TEST(InstallStages, WholeInstallOfAFullPackage) {
    Rig r(kRouter);
    FullPackage(r);
    r.op.Answer(MsgResult::Yes);  // restart now
    r.Start();
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.BoxTexts().back(), "バージョンアップが完了しました。");
    for (const auto& [name, bytes] : r.package.files) {
        const Flash::File* f = r.router.FlashFiles().Find(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(f->data == bytes) << name;
    }
    EXPECT_EQ(WithoutFlashPolls(r.Commands()),
              (std::vector<std::string>{
                  "sh file=*.rsc", "sh file=*.hlp", "sh file=*.paz", "sh file=*.rez", "sh sys", "sh ffile check",
                  "del file=cfg.rsc", "del file=old.hlp", "del file=old.rez", "act flash comp",
                  "load file=vx5-240.rez server=127.0.0.1 dest=flash", "sh load", "sh file=*.rez",
                  "load file=vx5-240-01.paz server=127.0.0.1 dest=flash", "sh load", "sh file=*.paz",
                  "load file=vx5-240.hlp server=127.0.0.1 dest=flash", "sh load", "sh file=*.hlp",
                  "load file=cfg.rsc server=127.0.0.1 dest=flash", "sh load", "sh file=*.rsc",
                  "load file=notes server=127.0.0.1 dest=flash", "sh load", "sh file=notes", "del inst=pref",
                  "set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz", "sh inst", "restart reb"}));
    EXPECT_EQ(r.router.Install().currentRelease, "vx5-240.rez");
    EXPECT_TRUE(r.status.bExitEnabled());
    EXPECT_TRUE(r.status.Visible());
    EXPECT_FALSE(r.main.errorExit);
}

