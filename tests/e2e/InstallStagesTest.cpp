// The removal, transfer and activation stages against the simulated router in-process: the
// packages and routers an install meets, and every fault the router can inject in these
// stages, each ending as it must (the operator's boxes, the commands the router received, the
// files on its flash, and whether the run ends as a failure, which writes the debug log).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../sequence/SequenceHarness.h"
#include "../NetQuirks.h"

using namespace seqtest;

namespace {

// The sequence harness, remembering the package files it serves.
struct Rig : Harness {
    // The scenario text configures the simulated router; the flag only chooses how the console
    // reaches it, so one scenario can run over both paths.
    explicit Rig(const std::string& scenario, bool serial = false)
        : Harness(serial ? Path::Serial : Path::Telnet, scenario) {}
    void Put(const std::string& name, const std::string& bytes) {
        package.Write(name, bytes);
        // Kept so that ExpectFilesOnFlash can compare what arrived with what was served. Putting
        // the same name again replaces the expected bytes as well.
        files[name] = bytes;
    }
    // Logs in and starts the sequence; throws when the router refused the login.
    void Start() {
        // Hides the harness's own Start and turns its false into an exception, so a test cannot go
        // on to Run() without a login. Answers for the operator have to be queued, and the plan
        // filled in, before this call.
        if (!Harness::Start()) throw std::runtime_error("login refused");
    }
    std::vector<std::string> Typed() const {
        // Holds the empty lines too, which the lists compared with Commands() do not show. Use
        // this one when a bare line end matters.
        std::vector<std::string> r;
        for (const auto& l : router.Received()) r.push_back(l.line);
        return r;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> r;
        for (const auto& b : op.Boxes()) r.push_back(b.text);
        return r;
    }
    std::map<std::string, std::string> files;
};

std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    // A repeatable pattern that differs per seed and per 512-byte block. The first term repeats
    // every 256 bytes, so without i >> 9 all blocks would be alike and a swapped or doubled TFTP
    // block would go unnoticed. With seed 1, byte 0 is 17, byte 1 is 148 and byte 512 is 18.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

// The common starting point: old.rez is both running and preferred, and the flash holds one
// release, one help file and one other file, but no patch. The text ends in a line end because the
// fault cases append further sections to it.
const char* const kRouter =
    "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
    "[user manager]\npassword = friend\n"
    "[flash]\nfiles = old.rez:2345678, old.hlp:5000, cfg.rsc:1200\nfree = 16000000\ncompaction = 120\n"
    "compaction_run = 30\n"
    "[install]\ncurrent_release = old.rez\npreferred_release = old.rez\n";

const char* const kLoad = "load file=vx5-240.rez server=127.0.0.1 dest=flash";
const char* const kDone = "バージョンアップが完了しました。";

std::vector<std::string> WithoutFlashPolls(const std::vector<std::string>& commands) {
    // How many polls a flash wait takes depends on its timing, so lists compared command by
    // command leave them out. Checks on the poll itself, such as CompactingAtDeletion, use
    // Commands() directly.
    std::vector<std::string> r;
    for (const auto& c : commands)
        if (c != "sh flash") r.push_back(c);
    return r;
}

int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// The example package: release, patch and help file.
void ExamplePackage(Rig& r) {
    r.plan.releaseFile = "vx5-240.rez";
    // The plan's sizes are decimal text and have to match the byte counts given to Put, since the
    // install compares them with the router's listing. At TFTP's default block of 512 bytes, 6144
    // is exactly 12 blocks, so the transfer ends with an empty packet, while 2304 is 4 blocks and
    // a short one of 256.
    r.plan.releaseFileSize = "6144";
    r.plan.patchFile = "vx5-240-01.paz";
    r.plan.patchFileSize = "2304";
    r.plan.helpFile = "vx5-240.hlp";
    r.plan.helpFileSize = "3072";
    r.Put("vx5-240.rez", Bytes(6144, 1));
    r.Put("vx5-240-01.paz", Bytes(2304, 2));
    r.Put("vx5-240.hlp", Bytes(3072, 3));
}

void ReleaseOnly(Rig& r) {
    // Sets only the release fields and leaves the rest of the plan as the harness made it. It has
    // the signature of PackageCase::package, so it serves both as a case's package and as the
    // first step of a longer one.
    r.plan.releaseFile = "vx5-240.rez";
    r.plan.releaseFileSize = "6144";
    r.Put("vx5-240.rez", Bytes(6144, 1));
}

void ExpectFilesOnFlash(const Rig& r) {
    for (const auto& [name, bytes] : r.files) {
        // Checks only that the served files arrived; other files left on the flash are not looked
        // at. A missing file ends this helper through the ASSERT, but not the test that called it.
        const Flash::File* f = r.router.FlashFiles().Find(name);
        ASSERT_NE(f, nullptr) << name;
        // Compared inside EXPECT_TRUE, so a mismatch prints the name and not kilobytes of binary
        // data.
        EXPECT_TRUE(f->data == bytes) << name << " differs on the flash";
    }
}

}  // namespace

// ---- packages and routers

TEST(InstallStages, FullPackageWithOtherFilesOfEveryKind) {
    Rig r(kRouter);
    ExamplePackage(r);
    // Other files: one of the known kind, and a name without a "." (no size to check; its
    // listing names the file itself).
    // and one whose first dot comes early, so that the extension rule would cut it short.
    r.plan.otherFiles = "cfg.rsc,notes,a.b.c.rsc";
    // One size stands for the whole list: both .rsc files have 700 bytes, and "notes" may have 123
    // because its size is not checked.
    r.plan.otherFileSize = "700";
    r.Put("cfg.rsc", Bytes(700, 4));
    r.Put("notes", Bytes(123, 5));
    r.Put("a.b.c.rsc", Bytes(700, 6));
    // The only queued answer. The restart question is therefore the first box, read as Boxes()[0]
    // further down, and the completion message after it needs no answer.
    r.op.Answer(MsgResult::Yes);  // restart now
    r.Start();
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.BoxTexts().back(), kDone);
    ExpectFilesOnFlash(r);
    // The order is the point: list each kind, check the router, delete what the package replaces,
    // compact once, then load, "sh load" and a listing for each file, and the preference last.
    // cfg.rsc is on the flash and in the package, so it is deleted first and loaded again later.
    // The last two files are listed by their full names instead of by a pattern.
    EXPECT_EQ(WithoutFlashPolls(r.Commands()),
              (std::vector<std::string>{
                  "sh file=*.rsc", "sh file=*.hlp", "sh file=*.paz", "sh file=*.rez", "sh sys", "sh ffile check",
                  "del file=cfg.rsc", "del file=old.hlp", "del file=old.rez", "act flash comp", kLoad, "sh load",
                  "sh file=*.rez", "load file=vx5-240-01.paz server=127.0.0.1 dest=flash", "sh load",
                  "sh file=*.paz", "load file=vx5-240.hlp server=127.0.0.1 dest=flash", "sh load", "sh file=*.hlp",
                  "load file=cfg.rsc server=127.0.0.1 dest=flash", "sh load", "sh file=*.rsc",
                  "load file=notes server=127.0.0.1 dest=flash", "sh load", "sh file=notes",
                  "load file=a.b.c.rsc server=127.0.0.1 dest=flash", "sh load", "sh file=a.b.c.rsc", "del inst=pref",
                  "set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz", "sh inst", "restart reb"}));
    // The deletion starts with an empty line.
    const auto typed = r.Typed();
    const auto del = std::find(typed.begin(), typed.end(), "del file=cfg.rsc");
    // Stepping back one entry below is valid only if the deletion is not the first line typed.
    ASSERT_NE(del, typed.begin());
    EXPECT_EQ(*(del - 1), "");
    // The scenario started with old.rez as the current release. The new names show up here because
    // the Yes sent "restart reb", and the restart made the preferred files the running ones.
    EXPECT_EQ(r.router.Install().currentRelease, "vx5-240.rez");
    EXPECT_EQ(r.router.Install().currentPatch, "vx5-240-01.paz");
    // The restart question names the files; the marker stands on the last step.
    EXPECT_EQ(r.op.Boxes()[0].caption, "インストール完了");
    EXPECT_EQ(r.op.Boxes()[0].text,
              "下記ファイルの転送が完了しました。\r\n\r\nvx5-240.rez\r\nvx5-240-01.paz\r\nvx5-240.hlp\r\ncfg.rsc,notes,a.b.c.rsc\r\n"
              "\r\n最後に再起動しますか？\r\nインストールしたファームウエアは再起動後に\r\n有効となります。\"いいえ\"を選択"
              "した場合には、\r\n手動で\"restart reboot\"コマンドを実行して下さい。");
    EXPECT_EQ(r.op.Boxes()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(r.status.ImageVisible(5));
    EXPECT_FALSE(r.status.ImageVisible(4));
    EXPECT_TRUE(r.status.bExitEnabled());
    EXPECT_TRUE(r.status.Visible());
    EXPECT_FALSE(r.main.errorExit);
    EXPECT_FALSE(r.channel.TelnetConnected());
    EXPECT_EQ(r.op.GetCursor(), Cursor::Default);
}

struct PackageCase {
    // Becomes the first half of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::string router;
    // Fills in the plan and puts the files to serve; it runs on a fresh Rig before the login.
    std::function<void(Rig&)> package;
    std::vector<std::string> expected;  // the commands from the first deletion on, without flash polls
};

// Each package over the telnet path and over the serial path (a pseudo-terminal).
class Packages : public testing::TestWithParam<std::tuple<PackageCase, bool>> {
protected:
    void SetUp() override {
        // Only the serial half needs a pseudo-terminal; the telnet half runs everywhere.
        if (std::get<1>(GetParam()) && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(Packages, InstallToTheEnd) {
    const PackageCase& c = std::get<0>(GetParam());
    const bool serial = std::get<1>(GetParam());
    Rig r(c.router, serial);
    c.package(r);
    // The security scenario is recognised by its "Sec Off" user, since an ordinary login would not
    // have the privilege it needs. The comma makes both assignments depend on the if; the other
    // cases keep the harness's login.
    if (c.router.find("Sec Off") != std::string::npos) r.login.user = "secoff", r.login.password = "s3cure";
    r.op.Answer(MsgResult::No);  // no restart: an empty line instead
    r.Start();
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.BoxTexts().back(), kDone);
    EXPECT_FALSE(r.main.errorExit);
    ExpectFilesOnFlash(r);
    auto commands = WithoutFlashPolls(r.Commands());
    // Cuts the opening queries up to and including "sh ffile check", so that the expected lists
    // start at the first change to the router. The + 1 needs that command to be in the list, which
    // holds for a run that got as far as the loads.
    commands.erase(commands.begin(), std::find(commands.begin(), commands.end(), "sh ffile check") + 1);
    EXPECT_EQ(commands, c.expected);
    // Received() is read here since this final empty line does not appear among the commands.
    EXPECT_EQ(r.router.Received().back().line, "") << "the restart question answered No sends an empty line";
    EXPECT_FALSE(r.channel.TelnetConnected());
    EXPECT_FALSE(r.channel.SerialOpen());
    if (serial) {
        // The same interval that the login uses on the serial path.
        EXPECT_EQ(r.status.Timer2.Interval(), 1500);
    }
}

// Combine pairs each package with false and true, so one new PackageCase gives two tests, for
// example ReleaseOnly_Telnet and ReleaseOnly_Serial, and its expected commands have to hold for
// both paths.
INSTANTIATE_TEST_SUITE_P(
    Install, Packages,
    testing::Combine(testing::Values(
        PackageCase{"ReleaseOnly", kRouter, ReleaseOnly,
                    {"del file=old.rez", "act flash comp", kLoad, "sh load", "sh file=*.rez", "del inst=pref",
                     "set inst=pref rel=vx5-240.rez", "sh inst"}},
        // A patch-only package keeps the router's release and its preference.
        PackageCase{"PatchOnly", kRouter,
                    [](Rig& r) {
                        r.plan.releaseFile.clear();
                        // Equal to the release in kRouter, because the patch is for the release
                        // the router already runs. Only pat= is set afterwards, and no "del
                        // inst=pref" is sent, or the router would lose its preferred release.
                        r.plan.version = "2.3.0";
                        r.plan.patchLevel = "2";
                        r.plan.patchFile = "vx5-230-02.paz";
                        r.plan.patchFileSize = "2304";
                        r.Put("vx5-230-02.paz", Bytes(2304, 7));
                    },
                    // Every old file is of a kind it does not bring: nothing deleted, no compaction.
                    {"load file=vx5-230-02.paz server=127.0.0.1 dest=flash", "sh load",
                     "sh file=*.paz", "set inst=pref pat=vx5-230-02.paz", "sh inst"}},
        // Models that take the new preference without deleting the old one.
        PackageCase{"Vx130",
                    "[router]\nproduct = VX130\nrelease = 2.3.0\n[flash]\nfiles = old.rez:100\n"
                    "[install]\npreferred_release = old.rez\n",
                    [](Rig& r) {
                        ReleaseOnly(r);
                        // This scenario's product is VX130, so the plan is given a list that
                        // contains it. The expected commands differ from ReleaseOnly in one point:
                        // "del inst=pref" is missing.
                        r.plan.modelList = "VX120|VX130|VX160";
                    },
                    {"del file=old.rez", "act flash comp", kLoad, "sh load", "sh file=*.rez",
                     "set inst=pref rel=vx5-240.rez", "sh inst"}},
        PackageCase{"KeepOldFiles", kRouter,
                    [](Rig& r) {
                        ReleaseOnly(r);
                        // old.rez is still on the flash, yet the expected list starts with the
                        // load: without a deletion there is no compaction either.
                        r.plan.keepOldFiles = true;
                    },
                    {kLoad, "sh load", "sh file=*.rez", "del inst=pref", "set inst=pref rel=vx5-240.rez", "sh inst"}},
        // Security mode: every deletion, load and preference asks for the password again.
        PackageCase{"SecurityMode",
                    "[router]\nproduct = VX500\nrelease = 2.3.0\nsecurity = on\n"
                    "[user secoff]\npassword = s3cure\nprivilege = Sec Off\n"
                    "[flash]\nfiles = old.rez:100\n[install]\npreferred_release = old.rez\n",
                    ReleaseOnly,
                    {"del file=old.rez", "(password)", "act flash comp", kLoad, "(password)", "sh load",
                     "sh file=*.rez", "del inst=pref", "set inst=pref rel=vx5-240.rez", "(password)", "sh inst"}},
        // A router whose prompt alone acknowledges a change.
        PackageCase{"PromptAcknowledges",
                    "[router]\nproduct = VX500\nrelease = 1.7.0\nack = off\n[flash]\nfiles = old.rez:100\n"
                    "[install]\npreferred_release = old.rez\n",
                    ReleaseOnly,
                    {"del file=old.rez", "act flash comp", kLoad, "sh load", "sh file=*.rez", "del inst=pref",
                     "set inst=pref rel=vx5-240.rez", "sh inst"}},
        // Nothing to delete (and nothing preferred): no compaction, and "already deleted" is success.
        PackageCase{"EmptyFlash", "[router]\nproduct = VX500\nrelease = 2.3.0\n", ReleaseOnly,
                    {kLoad, "sh load", "sh file=*.rez", "del inst=pref", "set inst=pref rel=vx5-240.rez", "sh inst"}},
        // Kinds the package does not bring stay: no help file, no other files.
        PackageCase{"SkipsKindsNotInThePackage",
                    "[router]\nproduct = VX500\nrelease = 2.3.0\n"
                    "[flash]\nfiles = a.hlp:10, b.hlp:10, c.rsc:10, old.rez:100, d.paz:10\n",
                    ReleaseOnly,
                    {"del file=d.paz", "del file=old.rez", "act flash comp", kLoad, "sh load", "sh file=*.rez",
                     "del inst=pref", "set inst=pref rel=vx5-240.rez", "sh inst"}}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<PackageCase, bool>>& i) {
        return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_Serial" : "_Telnet");
    });

// ---- faults

struct FaultCase {
    const char* name;
    // Each line ends in \n. An empty string leaves the section empty, for cases where the router
    // text alone causes the trouble.
    std::string faults;                 // the [faults] section's lines
    // Exactly as many as the run asks for, as a leftover fails the test. In the cases that end
    // with kDone the last Yes is for the restart question.
    std::vector<MsgResult> answers;     // to the questions, in order
    std::string lastCaption;
    std::string lastText;               // the last box
    bool failure;                       // ErrorExit: both logs written
    // Extra checks for one case, run after the common ones; nullptr for none.
    std::function<void(const Rig&)> check = nullptr;
    // Comes last because few cases change it. A case that does must also give a check, or nullptr,
    // before it. Sections appended to kRouter add to or override its values, as "[router]\nrelease
    // = 1.7.0" does.
    std::string router = kRouter;
};

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndAsTheyMust) {
    const FaultCase& c = GetParam();
    // The faults are appended to the router's text, so that text has to end with a line end.
    Rig r(c.router + "[faults]\n" + c.faults);
    ExamplePackage(r);
    for (MsgResult a : c.answers) r.op.Answer(a);
    r.Start();
    ASSERT_TRUE(r.Run());
    // Must hold before back() is used in the next lines.
    ASSERT_FALSE(r.op.Boxes().empty());
    EXPECT_EQ(r.op.Boxes().back().caption, c.lastCaption);
    EXPECT_EQ(r.op.Boxes().back().text, c.lastText);
    EXPECT_EQ(r.main.errorExit, c.failure);
    EXPECT_EQ(r.op.QueuedAnswers(), 0u) << "every planned answer was asked for";
    // Whatever the ending, the transfer window has to be gone and its TFTP server stopped, or the
    // port would stay taken for the next run.
    EXPECT_FALSE(r.progress.Visible());
    EXPECT_FALSE(r.progress.TFTPsrv1.Active());
    EXPECT_EQ(r.op.GetCursor(), Cursor::Default);
    // A failure writes both logs at once; an ending through the exit question the status log only.
    if (c.failure) {
        EXPECT_TRUE(r.main.logsWritten);
        EXPECT_FALSE(r.main.statusLog.empty());
        // The debug log is the status window's transcript, unshortened.
        EXPECT_EQ(r.main.debugLog, r.status.Transcript());
    } else if (r.main.closed) {
        // A run that neither fails nor closes the main window, such as one that ends with kDone,
        // is not checked for logs.
        EXPECT_FALSE(r.main.statusLog.empty());
        EXPECT_TRUE(r.main.debugLog.empty());
    }
    // An ASSERT inside the callback ends only the callback, so nothing that depends on it should
    // follow here.
    if (c.check) c.check(r);
}

// Names the release because it is the first file sent, and so the one a fault in the load status
// or the size hits.
const char* const kRetryR =
    "下記ファイルの転送に失敗しました。\r\nvx5-240.rez\r\n再度転送を行いますか？\r\n\"いいえ\"を選択した場合、インストーラを終了します。";
// Taken from the main window itself, so a change of its wording does not break the cases that end
// with it.
const char* const kExitQuestion = MainWindow::kExitQuestion;

void SentAgainAfterDeletion(const Rig& r) {
    const auto c = WithoutFlashPolls(r.Commands());
    EXPECT_EQ(Count(c, kLoad), 2);
    // The search for the second load starts one past the first. The two steps back below count on
    // the polls being filtered out; with them in the list, "sh flash" could stand between the
    // compaction and the load.
    const auto second = std::find(std::find(c.begin(), c.end(), kLoad) + 1, c.end(), kLoad);
    // Deleted, compacted, then sent again.
    EXPECT_EQ(*(second - 2), "del file=vx5-240.rez");
    EXPECT_EQ(*(second - 1), "act flash comp");
    ExpectFilesOnFlash(r);
}

// Where a fault has a _count of 1 it strikes once, so that the retry the operator agrees to can
// succeed. The pairs named _Yes and _No take the two answers to the same question: one has to
// finish the install, the other has to end it.
INSTANTIATE_TEST_SUITE_P(
    Install, Faults,
    testing::Values(
        // The router's reply to the load command, rule by rule.
        FaultCase{"N_NoSpace", "load_error = insufficient_memory\n", {}, "転送エラー",
                  "Flashに空き容量がありません。\r\nファイルを削除してFlashに容量を確保して下さい。", true},
        FaultCase{"W_Yes", "load_error = write_error\nload_error_count = 1\n", {MsgResult::Yes, MsgResult::Yes},
                  "情報", kDone, false,
                  [](const Rig& r) {
                      EXPECT_EQ(r.op.Boxes()[0].caption, "書き込みエラー");
                      EXPECT_EQ(r.op.Boxes()[0].text, "Flash への書き込みに失敗しました。\r\n再度実行しますか？");
                      const auto c = WithoutFlashPolls(r.Commands());
                      const auto first = std::find(c.begin(), c.end(), kLoad);
                      ASSERT_NE(first, c.end());
                      // After a write error the flash is compacted and the load repeated at once.
                      // Nothing is deleted first, unlike the retry after a bad load status or
                      // size.
                      EXPECT_EQ(*(first + 1), "act flash comp");
                      EXPECT_EQ(*(first + 2), kLoad);
                      ExpectFilesOnFlash(r);
                  }},
        FaultCase{"W_No", "load_error = write_error\n", {MsgResult::No, MsgResult::Yes}, "確認", kExitQuestion,
                  false},
        FaultCase{"X_MustDelete", "load_error = must_delete\n", {}, "転送エラー",
                  "Flash上に転送するファイルと同名のファイルが存在します。\r\nFlash上のファイルの名前を変更するか、ファイ"
                  "ルを削除して\r\nから再度実行して下さい。",
                  true},
        FaultCase{"T_NoResponse", "load_error = no_response\n", {}, "転送エラー", "TFTPサーバからの応答がありません。",
                  true},
        FaultCase{"F1_NotFound", "load_error = file_not_found\n", {}, "転送エラー", "ファイルが見つかりません。", true},
        FaultCase{"F2_AccessViolation", "load_error = access_violation\n", {}, "転送エラー",
                  "ファイルにアクセスできません。", true},
        FaultCase{"M_NotForModel", "load_error = not_for_model\n", {}, "転送エラー",
                  "このファームウェアはこの機種用のものではありません。\r\nこのまま再起動をせず、対象機種をよくお確かめの"
                  "上、\r\n再度アプリケーションを実行してください。",
                  true},
        FaultCase{"M_HeaderInvalid", "load_error = header_invalid\n", {}, "転送エラー",
                  "このファームウェアはこの機種用のものではありません。\r\nこのまま再起動をせず、対象機種をよくお確かめの"
                  "上、\r\n再度アプリケーションを実行してください。",
                  true},
        FaultCase{"F3_Failed", "load_error = failed\n", {}, "転送エラー", "ファイルの転送に失敗しました。", true},
        FaultCase{"CompactingAtLoad", "compacting_on_load = 1\n", {MsgResult::Yes}, "情報", kDone, false,
                  [](const Rig& r) {
                      const auto c = WithoutFlashPolls(r.Commands());
                      // The first load was refused because the router was compacting. No question
                      // is put to the operator: the single planned answer is for the restart.
                      EXPECT_EQ(Count(c, kLoad), 2) << "the same file again after the flash wait";
                      ExpectFilesOnFlash(r);
                  }},
        FaultCase{"CompactingAtDeletion", "compacting_on_delete = 1\n", {MsgResult::Yes}, "情報", kDone, false,
                  [](const Rig& r) {
                      // The router's own compaction is waited out before the next deletion.
                      const auto c = r.Commands();
                      // old.hlp is the first deletion, since cfg.rsc stays when the package brings
                      // no other files. The poll is what is checked here, so the list is not
                      // filtered.
                      const auto first = std::find(c.begin(), c.end(), "del file=old.hlp");
                      ASSERT_NE(first, c.end());
                      EXPECT_EQ(*(first + 1), "sh flash");
                      ExpectFilesOnFlash(r);
                  }},
        FaultCase{"ConnectionDropsAtLoad", "drop_at = load\n", {}, "通信エラー",
                  "対象機器との接続がキャンセルされました。\r\nケーブルが抜けていないかなどをお確かめの上、\r\n再度実行"
                  "して下さい。",
                  true},
        // A compaction after the deletions that never ends: the flash wait's budget, then P.
        FaultCase{"EndlessCompactionAfterDeletions", "endless_compaction = yes\n", {}, "書き込み準備エラー",
                  "書き込み準備中に対象機器からの応答がありませんでした。\r\nしばらく時間を開けてから再度アプリケーショ"
                  "ンを実行して下さい。",
                  true, [](const Rig& r) { EXPECT_EQ(Count(r.Commands(), kLoad), 0); }},
        // A rough line: replies in random pieces with lone CR line ends, telnet option bytes, and
        // a third of the TFTP data packets lost. The install goes through all the same.
        FaultCase{"RoughLine",
                  "chunks = yes\nline_ends = cr\ntelnet_options = yes\ntftp_loss = 0.3\nseed = 7\n",
                  {MsgResult::Yes}, "情報", kDone, false, [](const Rig& r) { ExpectFilesOnFlash(r); }},
        // Replies no rule knows, and a load that never ends: bounded, with the debug log.
        FaultCase{"UnknownLoadReply", "load_error = other\n", {}, "転送エラー",
                  "ファイル転送の結果を対象機器から確認できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケーショ"
                  "ンを実行して下さい。",
                  true,
                  [](const Rig& r) {
                      // The transcript must show the command that got no usable answer, as it is
                      // what goes into the debug log.
                      EXPECT_NE(r.status.Transcript().find("## Command      = \r\nload file=vx5-240.rez"),
                                std::string::npos);
                      // Not before ten minutes of silence.
                      EXPECT_GE(r.op.Boxes().back().shownAt, 10 * 60 * 1000);
                  }},
        FaultCase{"SilentLoad", "load_error = silent\n", {}, "転送エラー",
                  "ファイル転送の結果を対象機器から確認できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケーショ"
                  "ンを実行して下さい。",
                  true},
        // The load status.
        FaultCase{"R_BadStatus_Yes", "load_status = Load Failed\nload_status_count = 1\n",
                  {MsgResult::Yes, MsgResult::Yes}, "情報", kDone, false,
                  [](const Rig& r) {
                      // The first box is the retry question, the second the restart question,
                      // matching the two planned answers.
                      EXPECT_EQ(r.op.Boxes()[0].text, kRetryR);
                      EXPECT_EQ(r.op.Boxes()[0].caption, "転送エラー");
                      SentAgainAfterDeletion(r);
                  }},
        FaultCase{"R_BadStatus_No", "load_status = Load Failed\n", {MsgResult::No}, "転送エラー", kRetryR, true},
        FaultCase{"NoLastMessage", "no_last_message = yes\n", {}, "転送エラー",
                  "ファイルの転送状態を対象機器から確認できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケーション"
                  "を実行して下さい。",
                  true,
                  [](const Rig& r) { EXPECT_EQ(Count(r.Commands(), "sh load"), 1) << "no new sh load is sent"; }},
        // The size: 101 listings, then question R.
        FaultCase{"R_Size_Yes", "size_offset = 1\nsize_offset_count = 1\n", {MsgResult::Yes, MsgResult::Yes}, "情報",
                  kDone, false,
                  [](const Rig& r) {
                      const auto c = r.Commands();
                      // The deletion of the new file marks where the first attempt ended. Counting
                      // only up to it keeps the listings of the second attempt out: one from the
                      // opening queries and 101 after the load make 102.
                      const auto del = std::find(c.begin(), c.end(), "del file=vx5-240.rez");
                      EXPECT_EQ(std::count(c.begin(), del, "sh file=*.rez"), 101 + 1) << "101 listings + the first";
                      SentAgainAfterDeletion(r);
                  }},
        FaultCase{"R_Size_No", "size_offset = -1\n", {MsgResult::No}, "転送エラー", kRetryR, true,
                  [](const Rig& r) { EXPECT_EQ(Count(r.Commands(), "sh file=*.rez"), 101 + 1); }},
        // Deleting the old install preference.
        FaultCase{"DI_Yes", "clear_pref_error = error_and_ok\nclear_pref_error_count = 1\n",
                  {MsgResult::Yes, MsgResult::Yes}, "情報", kDone, false,
                  [](const Rig& r) {
                      EXPECT_EQ(r.op.Boxes()[0].caption, "削除エラー");
                      EXPECT_EQ(r.op.Boxes()[0].text,
                                "インストール情報を削除できませんでした。\r\n再度、コマンドを実行しますか？");
                      // The refused command and its repetition; a Yes sends the same deletion
                      // again and skips no step.
                      EXPECT_EQ(Count(r.Commands(), "del inst=pref"), 2);
                  }},
        FaultCase{"DI_No_Q", "clear_pref_error = error_and_ok\n", {MsgResult::No}, "情報",
                  "インストーラを終了します。\r\nFlash の状態を確認の上、再度実行してください。", true,
                  [](const Rig& r) { EXPECT_EQ(r.op.Boxes().back().icon, MsgIcon::Information); }},
        FaultCase{"ClearRefusedWithoutSuccess", "clear_pref_error = error\n", {}, "応答エラー",
                  "インストール情報の削除結果を対象機器から確認できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケ"
                  "ーションを実行して下さい。",
                  true},
        // Setting the new preference.
        FaultCase{"WE_WriteError", "set_pref_error = write_error\n", {}, "書き込みエラー",
                  "Flash への書き込みに失敗しました。\r\n再度実行して下さい。", true},
        FaultCase{"N_AtPreference", "set_pref_error = insufficient_memory\n", {}, "転送エラー",
                  "Flashに空き容量がありません。\r\nファイルを削除してFlashに容量を確保して下さい。", true},
        // A router whose prompt acknowledges: the write error asks W.
        FaultCase{"W_AtPreference_Yes", "set_pref_error = write_error\n", {MsgResult::Yes, MsgResult::Yes}, "情報",
                  kDone, false,
                  [](const Rig& r) {
                      // No count is given for this fault, yet the second attempt goes through. The
                      // question appears only with release 1.7.0: the same write error on the
                      // 2.3.0 router of WE_WriteError ends the run without asking. The release
                      // also decides whether a bare prompt counts as an acknowledgement, as
                      // PromptAcknowledges and PreferenceNeverAcknowledged show with ack = off.
                      const auto c = WithoutFlashPolls(r.Commands());
                      const auto set = std::find(c.begin(), c.end(), "set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz");
                      ASSERT_NE(set, c.end());
                      EXPECT_EQ(*(set + 1), "act flash comp");
                      // Compared with the first one found, so the repetition must carry the same
                      // release and patch.
                      EXPECT_EQ(*(set + 2), *set);
                  },
                  std::string(kRouter) + "[router]\nrelease = 1.7.0\n"},
        FaultCase{"W_AtPreference_No_Q", "set_pref_error = write_error\n", {MsgResult::No}, "書き込みエラー",
                  "インストーラを終了します。\r\nFlash の状態を確認の上、再度実行してください。", true,
                  [](const Rig& r) { EXPECT_EQ(r.op.Boxes().back().icon, MsgIcon::Error); },
                  std::string(kRouter) + "[router]\nrelease = 1.7.0\n"},
        FaultCase{"PreferenceNeverAcknowledged", "", {}, "応答エラー",
                  "インストール情報の設定結果を対象機器から確認できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケ"
                  "ーションを実行して下さい。",
                  true, nullptr, std::string(kRouter) + "[router]\nack = off\n"},
        // The install information does not show the new files.
        FaultCase{"V_Yes", "pref_not_shown = yes\npref_not_shown_count = 1\n", {MsgResult::Yes, MsgResult::Yes}, "情報",
                  kDone, false,
                  [](const Rig& r) {
                      EXPECT_EQ(r.op.Boxes()[0].caption, "インストールチェックエラー");
                      // A Yes repeats the setting as well as the check, so both commands appear
                      // twice.
                      EXPECT_EQ(Count(r.Commands(), "sh inst"), 2);
                      EXPECT_EQ(Count(r.Commands(), "set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz"), 2);
                  }},
        FaultCase{"V_No_Q2", "pref_not_shown = yes\n", {MsgResult::No}, "情報",
                  "インストーラを終了します。\r\n対象機器の状態を確認したのち、再度アプリケーションを実行して下さい", true},
        FaultCase{"SilentInstallInfo", "mute_at = sh inst\n", {}, "応答エラー",
                  "インストール情報を対象機器から確認できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケーションを"
                  "実行して下さい。",
                  true},
        // The TFTP server's own failures: the transfer window reports them.
        FaultCase{"TftpTimeout", "tftp_stall = 1\n", {MsgResult::OK, MsgResult::Yes}, "確認", kExitQuestion, false,
                  [](const Rig& r) {
                      // The OK closes this box and the Yes confirms the exit question that
                      // follows, which is why the case ends without counting as a failure.
                      EXPECT_EQ(r.op.Boxes()[0].caption, "転送エラー");
                      EXPECT_EQ(r.op.Boxes()[0].text, "TFTP 通信がタイムアウトしました。");
                      EXPECT_FALSE(r.status.Visible());
                  }},
        FaultCase{"TftpErrorFromTheRouter", "tftp_abort = 1\n", {}, "エラー",
                  "File transfer failed with TFTP error 0, Transfer aborted by the client.", false,
                  [](const Rig& r) {
                      // Only the transfer window closes; the sequence stands, the exit button enabled.
                      EXPECT_TRUE(r.status.Visible());
                      EXPECT_TRUE(r.status.bExitEnabled());
                      // With this timer stopped the sequence takes no further step, and the
                      // operator leaves by the exit button.
                      EXPECT_FALSE(r.status.Timer3.Enabled());
                  }}),
    [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// ---- the TFTP server during an install

TEST(InstallStages, ErrorsFromOtherAddressesEndNothingButTheRoutersOwnDo) {
    // Collects the addresses that could not be tried, so that one of them does not keep the other
    // from being tested.
    std::string notChecked;
    for (const char* from : {"127.0.0.3", "127.0.0.2"}) {
        SCOPED_TRACE(from);
        // The test depends on the source address the server sees. Where the system replaces it,
        // the datagram would not come from the address under test, and the result would say
        // nothing.
        if (!netquirks::LoopbackSourceKept(from)) {
            notChecked += std::string(" ") + from;
            continue;
        }
        Rig r(kRouter);
        ReleaseOnly(r);
        r.op.Answer(MsgResult::Yes);
        UdpSocket sender(r.loop);
        // Port 0 lets the system choose, so the sender shares at most the router's address and not
        // its port.
        ASSERT_TRUE(sender.Open(from, 0));
        // Right when the server starts, before the router has asked for the file.
        r.progress.TFTPsrv1.OnStart = [&](TTFTPsrv& s) {
            // The server's port is known only once it runs, so the router is told here, before it
            // sends its request.
            r.router.SetTftpPort(s.LocalAddress().port);
            // A TFTP ERROR packet: opcode 5, error code 0, the message and a closing zero, ten
            // bytes in all. The length of 4 is needed because the literal starts with a zero byte
            // and would otherwise be taken as empty.
            const std::string error = std::string("\0\5\0\0", 4) + "stray" + std::string(1, '\0');
            // Longer than the 516 bytes of a full default TFTP data packet, and its first two
            // bytes are no TFTP opcode.
            const std::string big(1500, 'x');
            sender.SendTo(error.data(), error.size(), s.LocalAddress());
            sender.SendTo(big.data(), big.size(), s.LocalAddress());
        };
        r.Start();
        ASSERT_TRUE(r.Run());
        if (std::string(from) == "127.0.0.3") {
            EXPECT_EQ(r.BoxTexts().back(), kDone);
            ExpectFilesOnFlash(r);
        } else {
            EXPECT_EQ(r.op.Boxes().front().text, "File transfer failed with TFTP error 0, stray.");
            EXPECT_TRUE(r.status.bExitEnabled());
        }
    }
    // Only after the loop, so the addresses that work here have been checked by then.
    if (!notChecked.empty())
        GTEST_SKIP() << "not checked from" << notChecked << ": datagrams from there arrive from another address here";
}

TEST(InstallStages, ServerThatCannotStartEndsTheRunAfterItsBox) {
    Rig r(kRouter);
    ReleaseOnly(r);
    // Holds a port of the system's choosing for the whole run. The server is then set to the same
    // port on the same host, so its start fails in a predictable way.
    UdpSocket holder(r.loop);
    ASSERT_TRUE(holder.Open("127.0.0.1", 0));
    r.progress.TFTPsrv1.SetPort(holder.LocalAddress().port);
    r.Start();
    ASSERT_TRUE(r.Run());
    // The message is all the operator sees: no retry, restart or exit question follows it.
    ASSERT_EQ(r.op.Boxes().size(), 1u);
    EXPECT_EQ(r.op.Boxes()[0].caption, "エラー");
    EXPECT_EQ(r.op.Boxes()[0].text,
              "TFTP サーバを起動する事が出来ませんでした。\r\n他に TFTP サーバが起動していない事をお確かめの上、\r\n再度ア"
              "プリケーションを実行して下さい");
    EXPECT_TRUE(r.main.errorExit);
    EXPECT_FALSE(r.progress.Visible());
    // The server has to be listening before the router is told to fetch from it, so a failed start
    // must leave no load command behind.
    EXPECT_EQ(Count(r.Commands(), kLoad), 0);
}
