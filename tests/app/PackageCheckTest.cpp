// The checks of the package's files before the router is contacted: every file the install
// sends is there, inside the package folder, readable to its end and of the size the package
// gives it.

#include "app/PackageCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TempFolder.h"
#include "app/InstallPlan.h"

namespace {

const char* const kNoRelease =
    "カレントディレクトリにリリースファイルが見つかりません。\r\nリリースファイルをカレントディレクトリにコピーして下さい。";
const char* const kNoPatch =
    "カレントディレクトリにパッチファイルが見つかりません。\r\nパッチファイルをカレントディレクトリにコピーして下さい。";

std::string NoFile(const std::string& name) {
    return "カレントディレクトリに下記のファイルが見つかりません。\r\n" + name +
           "\r\nファイルをカレントディレクトリにコピーして下さい。";
}
std::string Outside(const std::string& name) {
    return "下記のファイルはカレントディレクトリの外を指しているため、転送できません。\r\n" + name +
           "\r\nバージョンアップ情報ファイルを確認して下さい。";
}
std::string Unreadable(const std::string& name) {
    return "下記のファイルを読み込めませんでした。\r\n" + name +
           "\r\nファイルのアクセス権や、他のアプリケーションが使用中でないかをお確かめ下さい。";
}
std::string WrongSize(const std::string& name, const std::string& size, const std::string& written) {
    return "下記のファイルのサイズがバージョンアップ情報ファイルの記載と一致しません。\r\n" + name +
           "\r\nファイルのサイズ: " + size + " バイト\r\n記載されたサイズ: " + written +
           " バイト\r\nファイルが正しいかを確認して下さい。";
}

// A package of every kind: release, patch, help and two other files, each with its size.
struct Package {
    TempFolder folder;
    InstallPlan plan;
    Package() {
        plan.SetPackageFolder(folder.Slash());
        plan.SetReleaseFile("r.rez");
        plan.SetReleaseFileSize("6144");
        plan.SetPatchFile("p.paz");
        plan.SetPatchFileSize("2304");
        plan.SetHelpFile("h.hlp");
        plan.SetHelpFileSize("3072");
        plan.SetOtherFiles("o1.rsc,notes");
        plan.SetOtherFileSize("100");
        folder.Write("r.rez", std::string(6144, 'r'));
        folder.Write("p.paz", std::string(2304, 'p'));
        folder.Write("h.hlp", std::string(3072, 'h'));
        folder.Write("o1.rsc", std::string(100, 'o'));
        folder.Write("notes", "no size is given for a name of no known kind");
    }
};

struct CheckCase {
    const char* what;
    std::function<void(Package&)> change;
    std::string file;  // at fault; "" when the package passes
    std::string text;
};

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, FirstFaultInSendingOrder) {
    const CheckCase& c = GetParam();
    Package p;
    c.change(p);
    const PackageCheck check = CheckPackageFiles(p.plan);
    EXPECT_EQ(check.ok, c.file.empty()) << c.what;
    EXPECT_EQ(check.file, c.file) << c.what;
    EXPECT_EQ(check.text, c.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Package, Checks,
    testing::Values(
        CheckCase{"all there", [](Package&) {}, "", ""},
        CheckCase{"names differ in letter case only",
                  [](Package& p) {
                      std::filesystem::rename(p.folder.File("r.rez"), p.folder.File("R.REZ"));
                      p.plan.SetOtherFiles("O1.RSC,notes");
                  },
                  "", ""},
        CheckCase{"release and patch missing: the release is told first",
                  [](Package& p) {
                      std::filesystem::remove(p.folder.File("r.rez"));
                      std::filesystem::remove(p.folder.File("p.paz"));
                  },
                  "r.rez", kNoRelease},
        CheckCase{"a folder is no patch file",
                  [](Package& p) {
                      std::filesystem::remove(p.folder.File("p.paz"));
                      std::filesystem::create_directory(p.folder.File("p.paz"));
                  },
                  "p.paz", kNoPatch},
        CheckCase{"an other file missing stops the install now, not after the deletions",
                  [](Package& p) { std::filesystem::remove(p.folder.File("notes")); }, "notes", NoFile("notes")},
        CheckCase{"an empty entry in the list is no file", [](Package& p) { p.plan.SetOtherFiles("o1.rsc,,notes,"); },
                  "", ""},
        CheckCase{"a release a byte short",
                  [](Package& p) { p.folder.Write("r.rez", std::string(6143, 'r')); }, "r.rez",
                  WrongSize("r.rez", "6143", "6144")},
        CheckCase{"the other files' size applies to each of kind .rsc",
                  [](Package& p) {
                      p.folder.Write("o2.rsc", std::string(99, 'o'));
                      p.plan.SetOtherFiles("o1.rsc,o2.rsc");
                  },
                  "o2.rsc", WrongSize("o2.rsc", "99", "100")},
        CheckCase{"sizes compare as numbers", [](Package& p) { p.plan.SetHelpFileSize("003072"); }, "", ""},
        CheckCase{"a size not written in digits is left to the router's listing",
                  [](Package& p) { p.plan.SetReleaseFileSize("6,144"); }, "", ""},
        CheckCase{"a name leading out of the package folder",
                  [](Package& p) { p.plan.SetOtherFiles("o1.rsc,../secret.rsc"); }, "../secret.rsc",
                  Outside("../secret.rsc")}));

#ifndef _WIN32
TEST(PackageCheck, ALinkLeadingOutOfThePackageFolderIsRefusedAsTheServerWould) {
    Package p;
    TempFolder elsewhere;
    elsewhere.Write("x.rsc", std::string(100, 'x'));
    std::filesystem::create_symlink(elsewhere.File("x.rsc"), p.folder.File("link.rsc"));
    p.plan.SetOtherFiles("link.rsc");
    const PackageCheck check = CheckPackageFiles(p.plan);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.text, Outside("link.rsc"));
}
#endif

#ifdef __linux__
TEST(PackageCheck, AFileIsReadToItsEnd) {
    // This process's memory file opens, but reading it from its start fails.
    InstallPlan plan;
    plan.SetPackageFolder("/proc/self/");
    plan.SetVersion("2.4.0");
    plan.SetReleaseFile("mem");
    const PackageCheck check = CheckPackageFiles(plan);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.file, "mem");
    EXPECT_EQ(check.text, Unreadable("mem"));
}
#endif

TEST(PackageCheck, TellsTheFilesAndTheirSizesInSendingOrder) {
    Package p;
    const PackageCheck check = CheckPackageFiles(p.plan);
    ASSERT_TRUE(check.ok);
    std::vector<std::pair<std::string, std::uint64_t>> files;
    for (const auto& f : check.files) files.emplace_back(f.name, f.size);
    EXPECT_EQ(files, (std::vector<std::pair<std::string, std::uint64_t>>{
                         {"r.rez", 6144}, {"p.paz", 2304}, {"h.hlp", 3072}, {"o1.rsc", 100}, {"notes", 44}}));
}

}  // namespace
