// The wizard's first two windows and its endings, clicked through headless.

#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "app/Program.h"
#include "app/uProductDlg.h"
#include "app/uSelectDlg.h"
#include "app/uStartDlg.h"
#include "sequence/uStatusDlg.h"
#include "platform/loop/Clock.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "platform/loop/VirtualLoop.h"

namespace {

// MORVANE_SOURCE_DIR has to come from the build as a string. The version, model and sizes expected
// below are those of this example package, so editing it changes what the tests must expect.
const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";
// Compared with the whole text of a box, so new wording in the program has to be repeated here.
const char* const kExitQuestion = "終了してもよろしいですか？";

// A complete program run without a screen: scripted operator and file dialog, fixed clock and host
// address, and two fresh folders. Members are destroyed in reverse order, so program, declared
// last, goes first, while the loop, the services and the folders it was given still exist. Keep it
// last.
struct Wizard {
    TempFolder startup, temp;
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    // The name of the status log comes from this time: year 2026, month 12, day 15, then 1:46:50,
    // gives 261215_014650.log. Change one and the file names in the tests below must follow.
    FixedClock clock{{2026, 12, 15, 1, 46, 50}};
    FixedHostInfo host{"192.0.2.10"};
    AppServices services{loop, op, op, files, clock, host};
    std::unique_ptr<Program> program;

    // Start() runs here, so the package window is already open when a test gets its Wizard. An
    // empty list stands for a start without arguments; leaving the argument out means the example
    // package.
    explicit Wizard(std::vector<std::string> args = {kExample}) {
        program = std::make_unique<Program>(
            services, StartupInfo{std::move(args), startup.Path(), "/opt/morvane/bin", temp.Path()});
        program->Start();
    }
    TProductDlg& product() { return program->ProductDlg(); }
    TStartDlg& start() { return program->StartDlg(); }
    // What the status window would hold at the end of a run.
    void Record(const std::string& status, const std::string& transcript) {
        // Status text is appended while the transcript is replaced. At the end of the program the
        // first goes into the log named after the time, the second into debug.log, each under its
        // own condition.
        program->StatusDlg().AppendStatusText(status);
        program->StatusDlg().Transcript() = transcript;
    }

    // The operator clicks, as the view forwards it.
    void Click(const std::function<void()>& handler) {
        // The handler runs through the loop, and RunPending then works off what is due on it, so a
        // test can look at the windows as soon as Click returns. A question is asked within the
        // click, so its answer must be queued with op.Answer beforehand.
        loop.Invoke(handler);
        loop.RunPending();
    }
    void CloseBox(Form& f) { Click([&] { f.Close(); }); }
    // Needs the package window open. The ASSERT leaves this helper alone, not the test that called
    // it: when the plan window stays shut the failure is recorded and the test still runs on.
    void ToPlan(const std::string& path = kExample) {
        product().SeteInfFilePath(path);
        Click([&] { product().NextClick(); });
        ASSERT_TRUE(start().Visible()) << "the plan window did not open";
    }
    std::size_t CountBoxes(const std::string& text) const {
        std::size_t n = 0;
        // The comparison yields 0 or 1, so n grows by one for each box with exactly this text.
        // Boxes are counted from the start of the Wizard: a question answered No and later Yes
        // counts 2.
        for (const auto& b : op.Boxes()) n += b.text == text;
        return n;
    }
};

TEST(Wizard, StartShowsOnlyThePackageWindowWithThePathFilledIn) {
    Wizard w;
    EXPECT_TRUE(w.product().Visible());
    EXPECT_FALSE(w.start().Visible());
    EXPECT_EQ(w.product().Caption(), "製品の選択");
    EXPECT_EQ(w.product().eInfFilePath(), kExample);
    EXPECT_EQ(w.product().StartupDir(), w.startup.Path());
    EXPECT_FALSE(w.product().ErrorExit());
    EXPECT_FALSE(w.product().CloseRefused());

    // The empty vector is spelled out because a Wizard without an argument would take the example
    // package.
    Wizard bare(std::vector<std::string>{});
    // Without a package argument the field starts with the program's own folder, ending in the
    // platform's separator so that a file name can be typed straight after it.
    EXPECT_EQ(bare.product().eInfFilePath(), "/opt/morvane/bin" + kSep);
    // The program's folder holds no package file of that name.
    bare.Click([&] { bare.product().NextClick(); });
    EXPECT_EQ(bare.op.Boxes().back().caption, "読み込みエラー");
    EXPECT_TRUE(bare.product().Visible());
}

TEST(Wizard, NextAndBackKeepWhatWasEntered) {
    Wizard w;
    w.ToPlan();
    EXPECT_FALSE(w.product().Visible());
    EXPECT_EQ(w.start().Caption(), "インストール内容");
    // The package has both a release and a patch, so the text gives the version and patch level,
    // not the file names.
    EXPECT_EQ(w.start().welcomeMsg1(), "このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0 pl.01 をｲﾝｽﾄｰﾙします。");
    EXPECT_EQ(w.start().welcomeMsg2(),
              "ﾌｧｰﾑｳｴｱのｲﾝｽﾄｰﾙを始める前に、このｱﾌﾟﾘｹｰｼｮﾝを実行しているPCと,ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ対象の製品が"
              "Ethernetを経由して通信できるように設定をしてからお使い下さい。");
    EXPECT_EQ(w.start().HostAddress(), "192.0.2.10");
    EXPECT_EQ(w.start().ModelList(), "VX500");
    EXPECT_EQ(w.start().ReleaseFileSize(), "6144");

    // Back only swaps the windows. The path typed earlier and the plan read from it both survive,
    // and it is the next click on Next that reads the package again.
    w.Click([&] { w.start().bReturnClick(); });
    EXPECT_TRUE(w.product().Visible());
    EXPECT_FALSE(w.start().Visible());
    EXPECT_EQ(w.product().eInfFilePath(), kExample);
    EXPECT_EQ(w.start().Version(), "2.4.0") << "the plan stays until Next reads again";

    // The PC's address is found afresh on every show.
    w.host.Set("198.51.100.7");
    w.Click([&] { w.product().NextClick(); });
    EXPECT_TRUE(w.start().Visible());
    EXPECT_EQ(w.start().HostAddress(), "198.51.100.7");
    // Going forward, back and forward again must not have raised a question or an error on the
    // way.
    EXPECT_TRUE(w.op.Boxes().empty());
}

TEST(Wizard, BrowsingFillsThePathAndCancelChangesNothing) {
    Wizard w;
    // Pick queues the result of the next file dialog; std::nullopt, further down, is the operator
    // cancelling it.
    w.files.Pick("/somewhere/else.ini");
    w.Click([&] { w.product().bRefClick(); });
    EXPECT_EQ(w.product().eInfFilePath(), "/somewhere/else.ini");
    w.files.Pick(std::nullopt);
    w.Click([&] { w.product().bRefClick(); });
    EXPECT_EQ(w.product().eInfFilePath(), "/somewhere/else.ini");

    // Both clicks opened a dialog, the cancelled one too. As an ASSERT it also guards the indexing
    // of Openings() below.
    ASSERT_EQ(w.files.Openings().size(), 2u);
    const auto& filter = w.files.Openings()[0].filter;
    ASSERT_EQ(filter.size(), 2u);
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(filter[0], (FileFilterEntry{"情報ファイル (*.ini)", "*.ini"}));
    EXPECT_EQ(filter[1], (FileFilterEntry{"全て (*.*)", "*.*"}));
}

// The plan window's close box and its cancel button both lead to the program's one exit question,
// and the answer decides for the whole program, not for that window alone.
TEST(Wizard, CloseBoxOfThePlanWindowAsksOnceAndNoLeavesEverything) {
    Wizard w;
    w.ToPlan();
    w.op.Answer(MsgResult::No);
    w.CloseBox(w.start());

    ASSERT_EQ(w.op.Boxes().size(), 1u);
    const RecordedBox& box = w.op.Boxes()[0];
    EXPECT_EQ(box.caption, "確認");
    EXPECT_EQ(box.text, kExitQuestion);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    // With No as the default button, confirming the box without choosing does not end the program.
    EXPECT_EQ(box.defaultButton, MsgResult::No);
    EXPECT_TRUE(w.start().Visible());
    EXPECT_FALSE(w.product().Visible());
    // The refusal is kept on the package window although the plan window was the one being closed.
    // A later Yes clears it again, as checked below.
    EXPECT_TRUE(w.product().CloseRefused());
    EXPECT_FALSE(w.program->Ended());

    // Cancel is the same as the close box; Yes ends the program, with nothing to log.
    w.op.Answer(MsgResult::Yes);
    w.Click([&] { w.start().bCancelClick(); });
    EXPECT_EQ(w.CountBoxes(kExitQuestion), 2u);
    EXPECT_FALSE(w.product().CloseRefused());
    EXPECT_TRUE(w.program->Ended());
    // No status text and no error exit: neither log may be created, so the start folder stays as
    // empty as it was made.
    EXPECT_TRUE(std::filesystem::is_empty(w.startup.Path()));
}

TEST(Wizard, ExitFromThePackageWindow) {
    Wizard w;
    w.op.Answer(MsgResult::No);
    // The Exit button and the close box are tried one after the other on the same window; a count
    // of 2 at the end shows that both asked.
    w.Click([&] { w.product().ExitClick(); });
    EXPECT_TRUE(w.product().Visible());
    EXPECT_FALSE(w.program->Ended());
    w.op.Answer(MsgResult::Yes);
    w.CloseBox(w.product());
    EXPECT_TRUE(w.program->Ended());
    EXPECT_EQ(w.CountBoxes(kExitQuestion), 2u);
}

TEST(Wizard, YesWritesTheStatusLogOnlyWhenThereIsStatusText) {
    Wizard w;
    w.Record("install complete\r\n", "router output");
    w.op.Answer(MsgResult::Yes);
    w.CloseBox(w.product());
    EXPECT_TRUE(w.program->Ended());
    EXPECT_EQ(w.program->ExitStatus(), 0);
    // TempFolder reads in binary, so this also proves that the line end is written as it was
    // recorded, without translation.
    EXPECT_EQ(w.startup.Read("261215_014650.log"), "install complete\r\n");
    // A transcript was recorded, but on an ordinary exit it is dropped; debug.log belongs to the
    // error exit.
    EXPECT_FALSE(w.startup.Exists("debug.log"));

    Wizard empty;
    // The counterpart of the case above: with a transcript but no status text, an ordinary exit
    // writes nothing at all.
    empty.Record("", "router output");
    empty.op.Answer(MsgResult::Yes);
    empty.CloseBox(empty.product());
    EXPECT_TRUE(empty.program->Ended());
    EXPECT_TRUE(std::filesystem::is_empty(empty.startup.Path()));
}

TEST(Wizard, ErrorExitEndsWithoutAQuestionAndWritesBothLogs) {
    Wizard w;
    w.ToPlan();
    w.Record("failed\r\n", "Login:\r\n");
    // Must be set before the close: it is what makes the close skip the question, write debug.log
    // and turn the exit status into 1.
    w.product().SetErrorExit();
    // The failing window asks the main window to close, as the status window will.
    w.CloseBox(w.start());
    EXPECT_TRUE(w.program->Ended());
    EXPECT_EQ(w.program->ExitStatus(), 1) << "a script or a launcher must see the failure";
    EXPECT_TRUE(w.op.Boxes().empty());
    EXPECT_EQ(w.startup.Read("261215_014650.log"), "failed\r\n");
    EXPECT_EQ(w.startup.Read("debug.log"), "Login:\r\n");
}

TEST(Wizard, FailureBeforeTheStatusWindowShowedAnythingStillLeavesTheDebugLog) {
    Wizard w;
    w.ToPlan();
    // Status text empty, transcript not. On an error exit the two logs are decided separately:
    // debug.log is written, the one named after the time is left out.
    w.Record("", "Login: manager\r\nsh file=*.rsc\r\n");
    w.product().SetErrorExit();
    w.CloseBox(w.start());
    EXPECT_TRUE(w.program->Ended());
    EXPECT_EQ(w.program->ExitStatus(), 1);
    EXPECT_EQ(w.startup.Read("debug.log"), "Login: manager\r\nsh file=*.rsc\r\n");
    EXPECT_FALSE(w.startup.Exists("261215_014650.log")) << "the status log keeps its rule";
}

TEST(Wizard, UnwritableStartFolderStillLetsTheProgramEnd) {
    Wizard w;
    w.Record("failed", "");
    w.product().SetErrorExit();
    // With its folder gone the log cannot be created there. TempFolder's destructor copes with
    // that, since its file system calls report through an error code instead of throwing.
    std::filesystem::remove_all(w.startup.Path());
    w.CloseBox(w.product());
    EXPECT_TRUE(w.program->Ended());
    // The text is not lost: it goes to the temporary folder under the same name, and a single box
    // tells the operator about the failed write.
    EXPECT_EQ(w.temp.Read("261215_014650.log"), "failed");
    ASSERT_EQ(w.op.Boxes().size(), 1u);
    EXPECT_EQ(w.op.Boxes()[0].caption, "書き込みエラー");
}

// One package folder and what Next must say about it. The files not listed in present are the
// missing ones.
struct MissingFileCase {
    const char* what;
    std::vector<std::string> present;  // files put into the package folder
    std::string expectedBox;           // "" when Next goes on
    // The default lets most rows leave this member out.
    std::vector<std::string> folders = {};  // folders put there under a file's name
};

class PlanFileChecks : public testing::TestWithParam<MissingFileCase> {};

// Names one file of each kind and two others, so every check has something to look for and a row
// fails just by leaving a file out of the folder.
const std::string kPackage =
    "[Type]\nModel=VX500\n[Version]\nVersion=2.4.0\n[Release File]\nRelFile=r.rez\n"
    "[Patch File]\nPatFile=p.paz\n[Help File]\nhelp=h.hlp\n[Other Files]\nfile=o1.rsc,o2.rsc\n";
const char* const kNoRelease =
    "カレントディレクトリにリリースファイルが見つかりません。\r\nリリースファイルをカレントディレクトリにコピーして下さい。";
const char* const kNoPatch =
    "カレントディレクトリにパッチファイルが見つかりません。\r\nパッチファイルをカレントディレクトリにコピーして下さい。";
const char* const kNoHelp =
    "カレントディレクトリにヘルプファイルが見つかりません。\r\nヘルプファイルをカレントディレクトリにコピーして下さい。";
// Next stops at the first kind that is missing, in the order release, patch, help, other files,
// and shows one box for it. With nothing missing it opens the connection window.
TEST_P(PlanFileChecks, NextChecksTheFilesInOrder) {
    const MissingFileCase& c = GetParam();
    Wizard w;
    TempFolder pkg;
    // The content does not matter here, only that a regular file of that name exists beside
    // pkg.ini.
    for (const auto& f : c.present) pkg.Write(f, "data");
    for (const auto& f : c.folders) std::filesystem::create_directory(pkg.File(f));
    w.ToPlan(pkg.Write("pkg.ini", kPackage));
    w.Click([&] { w.start().bOKClick(); });
    if (c.expectedBox.empty()) {
        EXPECT_TRUE(w.op.Boxes().empty()) << c.what;
        EXPECT_FALSE(w.start().Visible()) << c.what;
        EXPECT_TRUE(w.program->SelectDlg().Visible()) << c.what;
        return;
    }
    // Exactly one box: later files may be missing as well, but they are not reported in the same
    // click.
    ASSERT_EQ(w.op.Boxes().size(), 1u) << c.what;
    const RecordedBox& box = w.op.Boxes()[0];
    EXPECT_EQ(box.caption, "読み込みエラー") << c.what;
    EXPECT_EQ(box.text, c.expectedBox) << c.what;
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_TRUE(w.start().Visible()) << c.what;
    EXPECT_FALSE(w.program->SelectDlg().Visible()) << c.what;
}

// In the help row o1.rsc and o2.rsc are missing too, yet the box is about the help file, which
// fixes the order. Where only the letter case differs, R.REZ must satisfy r.rez even on a file
// system that tells them apart. In the row with o1.rsc present, the box lists o2.rsc alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanFileChecks,
    testing::Values(MissingFileCase{"all missing: release first", {}, kNoRelease},
                    MissingFileCase{"patch missing", {"r.rez", "h.hlp"}, kNoPatch},
                    MissingFileCase{"help missing though release and patch are there", {"r.rez", "p.paz"}, kNoHelp},
                    MissingFileCase{"names differ in letter case only",
                                    {"R.REZ", "P.paz", "h.HLP", "o1.rsc", "O2.Rsc"}, ""},
                    MissingFileCase{"an other file absent stops Next: the router would miss it after the deletions",
                                    {"r.rez", "p.paz", "h.hlp", "o1.rsc"},
                                    "カレントディレクトリに下記のファイルが見つかりません。\r\no2.rsc\r\n"
                                    "ファイルをカレントディレクトリにコピーして下さい。"},
                    MissingFileCase{"a folder is no release file", {"p.paz", "h.hlp"}, kNoRelease, {"r.rez"}},
                    MissingFileCase{"a folder is no patch file", {"r.rez", "h.hlp"}, kNoPatch, {"p.paz"}},
                    MissingFileCase{"a folder is no help file, whatever its letter case",
                                    {"r.rez", "p.paz"}, kNoHelp, {"H.HLP"}}));

TEST(Wizard, ShiftJisPackageFindsItsJapaneseReleaseFile) {
    Wizard w;
    TempFolder pkg;
    // The file has a UTF-8 name while the description holds Shift-JIS bytes, so Next finds it only
    // if the text was converted when the package was read.
    pkg.Write("アクセス.rez", "data");
    // The description file as a Japanese system writes it: Shift-JIS.
    w.ToPlan(pkg.Write("pkg.ini", "[Type]\r\nModel=VX500\r\n[Version]\r\nVersion=2.4.0\r\n[Release File]\r\n"
                                  "RelFile=\x83\x41\x83\x4E\x83\x5A\x83\x58.rez\r\n"));
    EXPECT_EQ(w.start().welcomeMsg1(), "このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0のﾘﾘｰｽﾌｧｲﾙアクセス.rez をｲﾝｽﾄｰﾙします。");
    w.Click([&] { w.start().bOKClick(); });
    EXPECT_TRUE(w.op.Boxes().empty()) << "the release file was not found";
    EXPECT_TRUE(w.program->SelectDlg().Visible());
}

TEST(Wizard, PatchOnlyPackageNeverLooksForAReleaseFile) {
    Wizard w;
    TempFolder pkg;
    pkg.Write("p.paz", "data");
    // Without a [Release File] section the plan has no release name, and that check is passed
    // over; the same goes for the help and other files.
    w.ToPlan(pkg.Write("pkg.ini", "[Type]\nModel=VX500\n[Version]\nVersion=2.4.0\n[Patch File]\nPatFile=p.paz\n"));
    EXPECT_EQ(w.start().welcomeMsg1(), "このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0用のﾊﾟｯﾁﾌｧｲﾙp.paz をｲﾝｽﾄｰﾙします。");
    w.Click([&] { w.start().bOKClick(); });
    EXPECT_TRUE(w.op.Boxes().empty());
    EXPECT_TRUE(w.program->SelectDlg().Visible());
}

TEST(Wizard, WelcomeTextByKindOfPackage) {
    InstallPlan plan;
    plan.SetVersion("2.4.0");
    plan.SetPatchLevel("01");
    // With neither a release nor a patch file the second argument comes back unchanged, although
    // version and patch level are already set.
    EXPECT_EQ(TStartDlg::WelcomeText(plan, "earlier"), "earlier");
    plan.SetReleaseFile("vx5-240.rez");
    // A release alone is named by its file, and the patch level 01 is left out. Once a patch file
    // joins it, below, the names give way to version and level.
    EXPECT_EQ(TStartDlg::WelcomeText(plan, ""), "このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0のﾘﾘｰｽﾌｧｲﾙvx5-240.rez をｲﾝｽﾄｰﾙします。");
    plan.SetPatchFile("vx5-240-01.paz");
    EXPECT_EQ(TStartDlg::WelcomeText(plan, ""), "このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0 pl.01 をｲﾝｽﾄｰﾙします。");
    // Values are put in as text, never used as a format.
    plan.SetVersion("%s%n");
    EXPECT_EQ(TStartDlg::WelcomeText(plan, ""), "このTessarineは、ﾌｧｰﾑｳｴｱVer.%s%n pl.01 をｲﾝｽﾄｰﾙします。");
}

TEST(Wizard, RaiseRequestBringsTheVisibleWindowForward) {
    Wizard w;
    std::vector<std::string> raised;
    w.product().Subscribe([&](FormEvent e) { if (e == FormEvent::Raise) raised.push_back("product"); });
    w.start().Subscribe([&](FormEvent e) { if (e == FormEvent::Raise) raised.push_back("start"); });
    // Only the package window is open, so it alone may answer. Each request must raise one window
    // and none of the hidden ones that are being listened to.
    w.program->RaiseRequested();
    w.program->SelectDlg().Subscribe([&](FormEvent e) { if (e == FormEvent::Raise) raised.push_back("select"); });
    w.ToPlan();
    w.program->RaiseRequested();
    // The example package has all its files beside it, so Next goes through and the connection
    // window becomes the one to raise.
    w.Click([&] { w.start().bOKClick(); });
    w.program->RaiseRequested();
    EXPECT_EQ(raised, (std::vector<std::string>{"product", "start", "select"}));
}

}  // namespace
