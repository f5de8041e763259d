// Where a run writes, checked before any router is contacted: the log folder, unmade again
// when the run is refused after it was made, and the report's place, probed without leaving
// anything behind.

#include <gtest/gtest.h>

#include <fstream>

#include "Utf8Path.h"
#include "app/cli/OpenFileLimit.h"
#include "app/cli/RunOutputs.h"

namespace fs = std::filesystem;

namespace {

// Makes and unmakes log folders, probes places for the report, and checks that the installs an
// open-file limit allows match the files they need. The two folder tests work on the real file
// system under dir_, which SetUp empties first and TearDown removes. Names start as UTF-8 strings
// and become full paths through In, so Japanese names are tried as well. The open-file test is
// arithmetic alone and needs no folder.
class RunOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("morvane-outputs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left this folder behind, and its files would change what
        // the tests find.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string In(const std::string& utf8) const { return U8String(dir_ / U8Path(utf8)); }
    fs::path dir_;
};

TEST_F(RunOutputsTest, ALogFolderIsMadeWithTheFoldersAboveItAndUnmadeOnlyWhileEmpty) {
    LogFolder logs;
    ASSERT_EQ(logs.Make(In("拠点/a/b")), "");
    EXPECT_TRUE(fs::is_directory(U8Path(In("拠点/a/b"))));
    EXPECT_EQ(logs.Path(), In("拠点/a/b"));
    logs.Unmake();
    // 拠点, a and b were all missing before Make, so all three go; dir_ was there before and stays,
    // although it is empty again.
    EXPECT_FALSE(fs::exists(U8Path(In("拠点"))));
    EXPECT_TRUE(fs::is_directory(dir_));

    // A folder that was there stays; one that got a file stays with the folders above it.
    fs::create_directories(U8Path(In("old")));
    LogFolder more;
    ASSERT_EQ(more.Make(In("old/new/inner")), "");
    std::ofstream(U8Path(In("old/new/inner/kept.log"))) << "x";
    more.Unmake();
    EXPECT_TRUE(fs::exists(U8Path(In("old/new/inner/kept.log"))));

    std::ofstream(U8Path(In("file"))) << "x";
    LogFolder onFile;
    EXPECT_NE(onFile.Make(In("file")), "");
    EXPECT_NE(onFile.Make(In("file/below")), "");
    EXPECT_TRUE(fs::is_regular_file(U8Path(In("file"))));
}

TEST_F(RunOutputsTest, TheReportsPlaceIsCheckedAndNothingIsLeftThere) {
    std::ofstream(U8Path(In("old.json"))) << "earlier run";
    fs::create_directories(U8Path(In("folder")));
    struct Case {
        std::string path;
        std::string fault;
    } cases[] = {
        {In("新.json"), ""},
        {In("old.json"), ""},
        {In("missing/r.json"), "no folder " + In("missing")},
        {In("folder"), "a folder, not a file"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportPlaceFault(c.path), c.fault) << c.path;
    EXPECT_FALSE(fs::exists(U8Path(In("新.json"))));
    EXPECT_FALSE(fs::exists(U8Path(In("missing"))));
    std::ifstream old(U8Path(In("old.json")));
    std::string kept;
    std::getline(old, kept);
    EXPECT_EQ(kept, "earlier run");
}

TEST(OpenFileLimit, TheInstallsALimitHoldsNeedNoMoreThanIt) {
    for (int n : {1, 8, 100, 256}) {
        EXPECT_EQ(InstallsWithin(OpenFilesNeeded(n)), n);
        // One file fewer than n installs need leaves room for n - 1 of them; for n = 1 that is
        // none.
        EXPECT_EQ(InstallsWithin(OpenFilesNeeded(n) - 1), n - 1);
    }
    EXPECT_EQ(InstallsWithin(OpenFilesNeeded(0)), 0);
}

}  // namespace
