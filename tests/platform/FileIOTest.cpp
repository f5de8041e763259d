#include "platform/files/FileIO.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/ui/FileDialog.h"

TEST(FileIO, WritesAndReadsBytesAsHeld) {
    auto dir = std::filesystem::temp_directory_path() / ("morvane-fileio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ファイル.log").string();
    const std::string bytes("a\r\nb\0c\n\x95\x5C", 9);
    std::string error;
    ASSERT_TRUE(WriteFileBytes(path, std::string(5000, 'x'), error)) << error;
    ASSERT_TRUE(WriteFileBytes(path, bytes, error)) << error;
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_TRUE(IsExistingFile(path));
    EXPECT_FALSE(IsExistingFile(dir.string()));
    EXPECT_FALSE(ReadFileBytes(dir.string()).has_value());
    EXPECT_FALSE(WriteFileBytes((dir / "no" / "x").string(), "x", error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(FileDialogFilter, SplitsDescriptionsAndPatterns) {
    auto f = ParseFileFilter("情報ファイル (*.ini)|*.ini|全て (*.*)|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1], (FileFilterEntry{"全て (*.*)", "*.*"}));
    EXPECT_EQ(ParseFileFilter("dangling").size(), 0u);
    EXPECT_EQ(ParseFileFilter("").size(), 0u);
}

TEST(FileIO, NewFileIsCreatedOnlyWhereNothingIs) {
    auto dir = std::filesystem::temp_directory_path() / ("morvane-newfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "new.log").string();
    std::string error;
    ASSERT_EQ(CreateNewFileBytes(path, std::string("a\r\nb\0", 5), error), NewFileResult::Written) << error;
    EXPECT_EQ(ReadFileBytes(path), std::string("a\r\nb\0", 5));
    EXPECT_EQ(CreateNewFileBytes(path, "other", error), NewFileResult::Exists);
    EXPECT_EQ(ReadFileBytes(path), std::string("a\r\nb\0", 5));
    // A link, even one to nowhere, is not written through.
    const std::string link = (dir / "link.log").string();
    std::filesystem::create_symlink(dir / "target", link);
    EXPECT_EQ(CreateNewFileBytes(link, "x", error), NewFileResult::Exists);
    EXPECT_FALSE(std::filesystem::exists(dir / "target"));
    EXPECT_EQ(CreateNewFileBytes((dir / "no" / "x").string(), "x", error), NewFileResult::Failed);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(FileIO, TextForTheSystemsOwnPrograms) {
    const std::string text = "\xE7\x8A\xB6\xE6\x85\x8B OK\r\n\xF0\x9F\x98\x80 \xFF end";  // 状態, an emoji, a stray byte
#ifdef _WIN32
    // The ANSI code page; a Japanese system is the one whose result is known here.
    if (::GetACP() != 932) GTEST_SKIP() << "the ANSI code page is not Shift-JIS";
    EXPECT_EQ(ToSystemTextEncoding(text), "\x8F\xF3\x91\xD4 OK\r\n? ? end");
#else
    // UTF-8 as held, whatever the bytes.
    EXPECT_EQ(ToSystemTextEncoding(text), text);
#endif
    EXPECT_EQ(ToSystemTextEncoding(""), "");
}
