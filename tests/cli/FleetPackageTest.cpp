// A fleet's package is read whole before any router is contacted: what the package window
// would refuse, and every file it names, found and read in the package folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/cli/FleetPackage.h"
#include "tests/app/TempFolder.h"

namespace {

const std::string kModel = "[Type]\nModel=VX500\n";
const std::string kRest =
    "[Version]\nVersion=2.4.0\n[Release File]\nRelFile=vx.rez\nRelFileSize=4\n"
    "[Help File]\nhelp=vx.hlp\nHelpFileSize=2\n[Other Files]\nfile=a.cfg,b.cfg\nfilesize=1\n";

TEST(FleetPackage, ThePackageWindowsChecksAndEveryFileItNames) {
    struct Case {
        const char* name;
        std::string ini;
        std::vector<const char*> files;  // written beside it ("dir/": a folder of that name)
        AnswerPolicy answer;
        std::string why;  // "" when it will serve; FOLDER stands for the package folder
    } cases[] = {
        {"whole", kModel + kRest, {"vx.rez", "VX.HLP", "a.cfg", "b.cfg"}, AnswerPolicy::Yes, ""},
        {"help missing",
         kModel + kRest,
         {"vx.rez", "a.cfg", "b.cfg"},
         AnswerPolicy::Yes,
         "no file vx.hlp in FOLDER"},
        {"other missing",
         kModel + kRest,
         {"vx.rez", "vx.hlp", "a.cfg"},
         AnswerPolicy::Yes,
         "no file b.cfg in FOLDER"},
        {"folder as file",
         kModel + kRest,
         {"vx.rez/", "vx.hlp", "a.cfg", "b.cfg"},
         AnswerPolicy::Yes,
         "no file vx.rez in FOLDER"},
        {"no version",
         kModel + "[Release File]\nRelFile=vx.rez\n",
         {"vx.rez"},
         AnswerPolicy::Yes,
         "読み込みエラー: バージョンアップ情報ファイルから必要な情報を読み込むことができませんでした。 "
         "ファイルを確認の上、再度選択してください。"},
        {"no model, yes", kRest, {"vx.rez", "vx.hlp", "a.cfg", "b.cfg"}, AnswerPolicy::Yes, ""},
        {"no model, no",
         kRest,
         {"vx.rez", "vx.hlp", "a.cfg", "b.cfg"},
         AnswerPolicy::No,
         "警告: バージョンアップ情報ファイルから機種判別情報を読み込むことができませんでした。 "
         "このままバージョンアップを行った場合、正常にバージョンアップできないことがあります。 "
         "バージョンアップを行いますか？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string ini = dir.Write("pkg.ini", c.ini);
        for (const std::string file : c.files) {
            if (file.back() == '/')
                std::filesystem::create_directory(U8Path(dir.File(file.substr(0, file.size() - 1))));
            else
                dir.Write(file, "data");
        }
        std::string why = c.why;
        if (const auto at = why.find("FOLDER"); at != std::string::npos) why.replace(at, 6, dir.Slash());
        EXPECT_EQ(CheckFleetPackage(ini, c.answer), why);
    }
}

}  // namespace
