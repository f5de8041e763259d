/*
 * Checks how a package file, an INI file that names a version and the files to install, is read
 * into an install plan and when it is refused. Each test of ReadPackage writes such a file into a
 * temporary folder or names a path that is none, calls it with a scripted operator, and then looks
 * at the return value, the plan and the boxes shown. The plan is filled even when the package is
 * refused, so several tests look at its values after a refusal too. The operator's answers are
 * queued before the call, since the question about a missing model is asked during it.
 */
#include "app/PackageReader.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TempFolder.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

const char* const kNotFound =
    "バージョンアップ情報ファイルが見つかりません。\r\n"
    "もう一度、バージョンアップ情報ファイルのパスを確認して下さい。";
// Serves two situations: a file that opens but lacks a version or names neither a release nor a
// patch, and a file that exists but cannot be read.
const char* const kMissingInfo =
    "バージョンアップ情報ファイルから必要な情報を読み込むことができませんでした。\r\n"
    "ファイルを確認の上、再度選択してください。";
// Unlike the two above, this box asks: Yes goes on without a model, No refuses the package.
const char* const kNoModel =
    "バージョンアップ情報ファイルから機種判別情報を読み込むことができませんでした。\r\n"
    "このままバージョンアップを行った場合、正常にバージョンアップできないことがあります。\r\n"
    "\r\n"
    "バージョンアップを行いますか？";

// One row of the table: the file's text, the operator's answer, and what the box and the plan must
// hold afterwards. The rows fill it by position, so a field added in the middle has to be added to
// every row.
struct PackageCase {
    const char* what;
    std::string ini;
    MsgResult answer;  // to the model question, when it comes
    bool accepted;
    // the box shown, "" for none
    std::string boxText;
    // plan values after the read
    std::string release, patch, help, patchLevel, version;
};

class ReadPackageTable : public testing::TestWithParam<PackageCase> {};

TEST_P(ReadPackageTable, AcceptsOrRefuses) {
    const PackageCase& c = GetParam();
    TempFolder dir;
    std::string path = dir.Write("pkg.ini", c.ini);
    ScriptedOperator op;
    op.Answer(c.answer);
    InstallPlan plan;
    // The path is absolute, so the current folder must not matter; were /nowhere used, the check
    // of PackageFolder below would fail.
    EXPECT_EQ(ReadPackage(path, "/nowhere", plan, op), c.accepted) << c.what;
    if (c.boxText.empty()) {
        EXPECT_TRUE(op.Boxes().empty()) << c.what;
    } else {
        ASSERT_EQ(op.Boxes().size(), 1u) << c.what;
        EXPECT_EQ(op.Boxes()[0].text, c.boxText) << c.what;
    }
    // Checked for refused packages as well: the row without a version is turned down, yet the plan
    // still holds vx5-240.rez.
    EXPECT_EQ(plan.ReleaseFile(), c.release) << c.what;
    EXPECT_EQ(plan.PatchFile(), c.patch) << c.what;
    EXPECT_EQ(plan.HelpFile(), c.help) << c.what;
    EXPECT_EQ(plan.PatchLevel(), c.patchLevel) << c.what;
    EXPECT_EQ(plan.Version(), c.version) << c.what;
    EXPECT_EQ(plan.PackageFolder(), dir.Slash());
    EXPECT_EQ(plan.PackageFileName(), "pkg.ini");
}

const std::string kType = "[Type]\nModel=VX500\n";
const std::string kVer = "[Version]\nVersion=2.4.0\n";
const std::string kRel = "[Release File]\nRelFile=vx5-240.rez\n";
const std::string kPat = "[Patch File]\nPatFile=vx5-240-01.paz\n[Patch Level]\nPatch=01\n";

// A version plus a release or a patch file is enough for acceptance; a missing model only raises
// the question, and its answer decides. The file names come out in lower case. In the last row
// PATCH="" loses its quotes, leaves an empty value and so gives the level 0, just as a missing key
// does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPackageTable,
    testing::Values(
        PackageCase{"release only", kType + kVer + kRel, MsgResult::None, true, "", "vx5-240.rez", "", "", "0",
                    "2.4.0"},
        PackageCase{"patch only", kType + kVer + kPat, MsgResult::None, true, "", "", "vx5-240-01.paz", "", "01",
                    "2.4.0"},
        PackageCase{"release and patch", kType + kVer + kRel + kPat, MsgResult::None, true, "", "vx5-240.rez",
                    "vx5-240-01.paz", "", "01", "2.4.0"},
        PackageCase{"neither release nor patch", kType + kVer + "[Help File]\nhelp=x.hlp\n", MsgResult::None,
                    false, kMissingInfo, "", "", "x.hlp", "0", "2.4.0"},
        PackageCase{"no version", kType + kRel, MsgResult::None, false, kMissingInfo, "vx5-240.rez", "", "", "0",
                    ""},
        PackageCase{"no model, answered No", kVer + kRel, MsgResult::No, false, kNoModel, "vx5-240.rez", "", "",
                    "0", "2.4.0"},
        PackageCase{"no model, answered Yes", kVer + kRel, MsgResult::Yes, true, kNoModel, "vx5-240.rez", "", "",
                    "0", "2.4.0"},
        PackageCase{"file names in capitals", kType + kVer +
                                                  "[Release File]\nRelFile=VX5-240.REZ\n"
                                                  "[Help File]\nHELP=Vx5-240.HLP\n",
                    MsgResult::None, true, "", "vx5-240.rez", "", "vx5-240.hlp", "0", "2.4.0"},
        PackageCase{"quotes and blanks, other letter case",
                    "[TYPE]\n model = \"VX500\" \n[version]\nversion= '2.4.0'\n"
                    "[release file]\n relfile =  vx5-240.rez  \n[PATCH LEVEL]\nPATCH=\"\"\n",
                    MsgResult::None, true, "", "vx5-240.rez", "", "", "0", "2.4.0"}));

TEST(ReadPackage, StoresEveryKeyWithItsRule) {
    TempFolder dir;
    std::string path = dir.Write("full.ini",
                                 "[Type]\nModel=VX500|VX500B\n[Version]\nVersion=2.4.0\n[Patch Level]\nPatch=3\n"
                                 "[Release File]\nRelFile=A.REZ\nRelFileSize=6144A\n"
                                 "[Patch File]\nPatFile=B.PAZ\nPatFileSize=2304B\n"
                                 "[Help File]\nhelp=C.HLP\nHelpFileSize=3072C\n"
                                 "[Other Files]\nfile=One File.RSC,TWO.RSC\nfilesize=100D\n"
                                 "[Old Firm Delete]\nnotdelete=$1\n[Options]\nOptCompTime=300\n");
    ScriptedOperator op;
    InstallPlan plan;
    ASSERT_TRUE(ReadPackage(path, "", plan, op));
    EXPECT_EQ(plan.ModelList(), "VX500|VX500B");
    EXPECT_EQ(plan.PatchLevel(), "3");
    EXPECT_EQ(plan.ReleaseFile(), "a.rez");
    // The size keys are lowercased like the names, the other files' size is stored as written.
    EXPECT_EQ(plan.ReleaseFileSize(), "6144a");
    EXPECT_EQ(plan.PatchFile(), "b.paz");
    EXPECT_EQ(plan.PatchFileSize(), "2304b");
    EXPECT_EQ(plan.HelpFile(), "c.hlp");
    EXPECT_EQ(plan.HelpFileSize(), "3072c");
    // Unlike the release, patch and help names, these keep their letter case and stay one
    // comma-separated text.
    EXPECT_EQ(plan.OtherFiles(), "One File.RSC,TWO.RSC");
    EXPECT_EQ(plan.OtherFileSize(), "100D");
    // The value $1 reads as hexadecimal 1, and a number other than zero means true.
    EXPECT_TRUE(plan.KeepOldFiles());
    EXPECT_EQ(plan.CompactionTime(), "300");
    EXPECT_TRUE(op.Boxes().empty());
}

TEST(ReadPackage, OtherFilesLoseTheBlanksAroundEachName) {
    struct Case {
        const char* written;
        const char* stored;
    };
    // Blanks go only where they touch a comma or the ends of the list: the two blanks inside the
    // second name stay. An empty entry keeps its place between the commas, and a name made of
    // blanks alone shrinks to nothing, leaving the trailing comma.
    const Case cases[] = {
        {"a.rsc, b.rsc", "a.rsc,b.rsc"},
        {"a.rsc ,\tb.rsc , C.RSC", "a.rsc,b.rsc,C.RSC"},
        {"One File.RSC,  Two  Files.rsc", "One File.RSC,Two  Files.rsc"},
        {"a.rsc,,b.rsc", "a.rsc,,b.rsc"},
        {"a.rsc, ", "a.rsc,"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string path = dir.Write("p.ini", std::string("[Version]\nVersion=2.4.0\n[Release File]\nRelFile=a.rez\n"
                                                                "[Other Files]\nfile=") +
                                                        c.written + "\n");
        ScriptedOperator op;
        // The files in this table have no Type section, so each read asks the model question;
        // without a Yes it would be refused.
        op.Answer(MsgResult::Yes);
        InstallPlan plan;
        ASSERT_TRUE(ReadPackage(path, "", plan, op)) << c.written;
        EXPECT_EQ(plan.OtherFiles(), c.stored) << c.written;
    }
}

TEST(ReadPackage, ShiftJisFileReadsIntoUtf8) {
    TempFolder dir;
    // Japanese comments and a model name in Shift-JIS, whose second bytes include 0x5C ("\").
    std::string path = dir.Write("sjis.ini",
                                 "; \x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x83\x41\x83\x62\x83\x76\r\n"
                                 "[Type]\r\nModel=\x95\x5C\x8E\xA6|VX500\r\n[Version]\r\nVersion=2.4.0\r\n"
                                 "[Release File]\r\nRelFile=vx5-240.rez\r\n");
    ScriptedOperator op;
    InstallPlan plan;
    ASSERT_TRUE(ReadPackage(path, "", plan, op));
    // The bytes 95 5C form one character. Read singly, the 5C would be a backslash, so the match
    // shows that whole characters were converted.
    EXPECT_EQ(plan.ModelList(), "表示|VX500");
    EXPECT_EQ(plan.ReleaseFile(), "vx5-240.rez");
}

// A release file with a Japanese name, in a package file written in Shift-JIS: the name reads
// as it shows, its letters are not mistaken for ASCII ones (the second byte of "ア" is "A"),
// and a UTF-8 file keeps its bytes.
TEST(ReadPackage, JapaneseNamesReadRightInShiftJisAndInUtf8) {
    TempFolder dir;
    const std::string body = "[Type]\r\nModel=VX500\r\n[Version]\r\nVersion=2.4.0\r\n[Release File]\r\nRelFile=";
    ScriptedOperator op;
    InstallPlan plan;
    // アクセス.REZ in Shift-JIS: every second byte lies in A-Z.
    ASSERT_TRUE(ReadPackage(dir.Write("sjis.ini", body + "\x83\x41\x83\x4E\x83\x5A\x83\x58.REZ\r\n"), "", plan, op));
    // Conversion has to come before lowercasing. In Shift-JIS the first letter is 83 41, and
    // lowercasing byte by byte would turn the 41 into 61 and with it the letter into another;
    // after conversion only REZ changes.
    EXPECT_EQ(plan.ReleaseFile(), "アクセス.rez");
    ASSERT_TRUE(ReadPackage(dir.Write("utf8.ini", body + "アクセス.REZ\r\n"), "", plan, op));
    EXPECT_EQ(plan.ReleaseFile(), "アクセス.rez");
    // Neither UTF-8 nor CP932: kept as read.
    ASSERT_TRUE(ReadPackage(dir.Write("odd.ini", body + "a\x81.rez\r\n"), "", plan, op));
    // The byte 81 opens a two-byte character in CP932, but the full stop after it cannot close
    // one, and in UTF-8 81 cannot start a character. The name is left alone instead of being
    // replaced or cut.
    EXPECT_EQ(plan.ReleaseFile(), "a\x81.rez");
    EXPECT_TRUE(op.Boxes().empty());
}

TEST(ReadPackage, MissingFileKeepsTheEarlierPlan) {
    TempFolder dir;
    std::string path = dir.Write("pkg.ini", kType + kVer + kRel + "[Old Firm Delete]\nnotdelete=1\n");
    ScriptedOperator op;
    InstallPlan plan;
    ASSERT_TRUE(ReadPackage(path, "", plan, op));

    EXPECT_FALSE(ReadPackage(dir.File("gone.ini"), "", plan, op));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].caption, "読み込みエラー");
    EXPECT_EQ(op.Boxes()[0].text, kNotFound);
    EXPECT_EQ(op.Boxes()[0].icon, MsgIcon::Error);
    EXPECT_EQ(plan.ReleaseFile(), "vx5-240.rez");
    EXPECT_EQ(plan.Version(), "2.4.0");
    EXPECT_TRUE(plan.KeepOldFiles());
    // Only the folder and the name were taken from the new path.
    EXPECT_EQ(plan.PackageFileName(), "gone.ini");
}

TEST(ReadPackage, NothingOfAnEarlierReadSurvives) {
    TempFolder dir;
    std::string path = dir.Write("pkg.ini",
                                 "[Type]\nModel=VX500\n[Version]\nVersion=2.4.0\n[Patch Level]\nPatch=3\n"
                                 "[Release File]\nRelFile=a.rez\nRelFileSize=6144\n"
                                 "[Patch File]\nPatFile=b.paz\nPatFileSize=2304\n"
                                 "[Help File]\nhelp=c.hlp\nHelpFileSize=3072\n"
                                 "[Other Files]\nfile=o.rsc\nfilesize=100\n"
                                 "[Old Firm Delete]\nnotdelete=1\n[Options]\nOptCompTime=300\n");
    ScriptedOperator op;
    InstallPlan plan;
    ASSERT_TRUE(ReadPackage(path, "", plan, op));

    // The mended file names only what is needed; every other value falls back to empty.
    dir.Write("pkg.ini", "[Version]\nVersion=2.4.1\n[Patch File]\nPatFile=d.paz\n");
    // The new text has no model, so the question comes up and needs a Yes for the read to be
    // accepted.
    op.Answer(MsgResult::Yes);
    ASSERT_TRUE(ReadPackage(path, "", plan, op));
    EXPECT_EQ(plan.ModelList(), "");
    EXPECT_EQ(plan.Version(), "2.4.1");
    // The patch level is the exception: without the key it becomes 0, not empty.
    EXPECT_EQ(plan.PatchLevel(), "0");
    EXPECT_EQ(plan.ReleaseFile(), "");
    EXPECT_EQ(plan.ReleaseFileSize(), "");
    EXPECT_EQ(plan.PatchFile(), "d.paz");
    EXPECT_EQ(plan.PatchFileSize(), "");
    EXPECT_EQ(plan.HelpFile(), "");
    EXPECT_EQ(plan.HelpFileSize(), "");
    EXPECT_EQ(plan.OtherFiles(), "");
    EXPECT_EQ(plan.OtherFileSize(), "");
    EXPECT_FALSE(plan.KeepOldFiles());
    EXPECT_EQ(plan.CompactionTime(), "");
}

TEST(ReadPackage, FolderAndSecondReadSeeEdits) {
    TempFolder dir;
    std::string path = dir.Write("pkg.ini", kType + kVer + kRel + kPat);
    ScriptedOperator op;
    InstallPlan plan;
    ASSERT_TRUE(ReadPackage(path, "", plan, op));
    EXPECT_EQ(plan.PatchFile(), "vx5-240-01.paz");

    // Same path, new contents: a read served from a cache of the first one would still give
    // version 2.4.0 and the patch file.
    dir.Write("pkg.ini", kType + "[Version]\nVersion=2.4.1\n" + kRel);
    ASSERT_TRUE(ReadPackage(path, "", plan, op));
    EXPECT_EQ(plan.Version(), "2.4.1");
    EXPECT_EQ(plan.PatchFile(), "") << "nothing of the earlier read survives";
    EXPECT_EQ(plan.PatchLevel(), "0");
}

TEST(ReadPackage, PathForms) {
    TempFolder dir;
    dir.Write("pkg.ini", kType + kVer + kRel);
    ScriptedOperator op;
    InstallPlan plan;

    // A folder (the initial path ends in a separator) names no file.
    EXPECT_FALSE(ReadPackage(dir.Slash(), "", plan, op));
    EXPECT_EQ(op.Boxes().back().text, kNotFound);
    EXPECT_EQ(plan.PackageFolder(), dir.Slash());
    EXPECT_EQ(plan.PackageFileName(), "");

    // A bare name lies in the current folder.
    EXPECT_TRUE(ReadPackage("pkg.ini", dir.Path(), plan, op));
    EXPECT_EQ(plan.PackageFolder(), dir.Slash());
    EXPECT_EQ(plan.PackageFileName(), "pkg.ini");

    // An empty path names nothing.
    EXPECT_FALSE(ReadPackage("", dir.Path(), plan, op));
    EXPECT_EQ(op.Boxes().back().text, kNotFound);
}

TEST(ReadPackage, PipeOrDeviceIsNoPackageFile) {
#ifndef _WIN32
    // Reading either would wait for a writer, or never end.
    TempFolder dir;
    // Mode 0600 lets the owner read the pipe, so the refusal must come from its kind and not from
    // its permissions.
    ASSERT_EQ(::mkfifo(dir.File("pipe.ini").c_str(), 0600), 0);
    for (const std::string& path : {dir.File("pipe.ini"), std::string("/dev/zero")}) {
        ScriptedOperator op;
        InstallPlan plan;
        EXPECT_FALSE(ReadPackage(path, "", plan, op)) << path;
        ASSERT_EQ(op.Boxes().size(), 1u) << path;
        EXPECT_EQ(op.Boxes()[0].text, kNotFound) << path;
    }
#endif
}

TEST(ReadPackage, UnreadableFileGivesTheMissingInfoBox) {
#ifdef _WIN32
    GTEST_SKIP() << "no permission bits on Windows make a file unreadable to its owner";
#else
    // Permission bits do not hold root back, so the read would succeed and the test would fail for
    // the wrong reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
#endif
    TempFolder dir;
    std::string path = dir.Write("pkg.ini", kType + kVer + kRel);
    // The file is there but cannot be opened, which must give the missing-information box and not
    // the not-found one.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    ScriptedOperator op;
    InstallPlan plan;
    EXPECT_FALSE(ReadPackage(path, "", plan, op));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, kMissingInfo);
}

TEST(ReadPackage, SplitsOnThePlatformsSeparators) {
    std::string folder, name;
    // The current folder counts only for a bare name, so /cwd must not appear in the result.
    SplitPackagePath("/a/b/c.ini", "/cwd", folder, name);
    EXPECT_EQ(folder, "/a/b/");
    EXPECT_EQ(name, "c.ini");
    SplitPackagePath("c.ini", "/cwd", folder, name);
    // The current folder comes in without a closing separator and goes out with one, so folder
    // plus name is a usable path.
    EXPECT_EQ(folder, "/cwd" + kSep);
    EXPECT_EQ(name, "c.ini");
#ifdef _WIN32
    SplitPackagePath("C:\\pkg/sub\\c.ini", "", folder, name);
    // Windows takes both separators, and the cut falls at the last one of either kind.
    EXPECT_EQ(folder, "C:\\pkg/sub\\");
#else
    // A backslash is part of a POSIX file name.
    SplitPackagePath("/a/b\\c.ini", "", folder, name);
    EXPECT_EQ(folder, "/a/");
    EXPECT_EQ(name, "b\\c.ini");
#endif
}

TEST(ReadPackage, ModelQuestionIsAWarningWithNoPreselected) {
    TempFolder dir;
    std::string path = dir.Write("pkg.ini", kVer + kRel);
    ScriptedOperator op;
    InstallPlan plan;
    // No answer was queued, and an unanswered question counts as a refusal.
    EXPECT_FALSE(ReadPackage(path, "", plan, op));
    ASSERT_EQ(op.Boxes().size(), 1u);
    const RecordedBox& box = op.Boxes()[0];
    EXPECT_EQ(box.caption, "警告");
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.defaultButton, MsgResult::No);
}

}  // namespace
