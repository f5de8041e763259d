/*
 * Checks the file helpers against real files in a fresh temporary folder, and the file dialog's
 * filter parser and the system text conversion on plain strings. The file tests create their
 * folder, write, read back and compare bytes, then try folders, missing parents and links as paths
 * that must be refused. Expectations differ by platform where links or the ANSI code page do.
 */
#include "platform/files/FileIO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

#include "../Utf8Path.h"
#include "platform/text/WinText.h"
#include "platform/ui/FileDialog.h"

namespace {
// A folder no other test process has, whatever process ids the system hands out.
std::filesystem::path FreshFolder(const std::string& prefix) {
    // Only the path is made up here; the caller creates the folder and removes it.
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           (prefix + std::to_string(random()) + "-" + std::to_string(random()));
}

// A symbolic link to target. Windows lets only privileged users (or developer mode) make one.
bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& link, std::string& why) {
#ifdef _WIN32
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!::CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(), kUnprivileged)) {
        why = "cannot make a symbolic link: " + SystemErrorText(::GetLastError());
        return false;
    }
    // Wine answers success and makes nothing.
    const DWORD attributes = ::GetFileAttributesW(link.wstring().c_str());
    // The attributes are those of the link itself, so a link whose target does not exist still
    // passes.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        why = "the system reported a symbolic link made but there is none";
        return false;
    }
    return true;
#else
    // With an error_code the call reports failure instead of throwing, and why gets its message.
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    why = ec.message();
    return !ec;
#endif
}
}  // namespace

TEST(FileIO, WritesAndReadsBytesAsHeld) {
    auto dir = FreshFolder("morvane-fileio-");
    std::filesystem::create_directories(dir);
    const std::string path = U8String(dir / U8Path("ファイル.log"));
    // The length 9 keeps the zero byte in the string. The mixed line ends would show any text-mode
    // translation, and the last two bytes are not valid UTF-8.
    const std::string bytes("a\r\nb\0c\n\x95\x5C", 9);
    std::string error;
    // The long content goes first, so the 9 bytes read back also prove that the second write cut
    // the file short.
    ASSERT_TRUE(WriteFileBytes(path, std::string(5000, 'x'), error)) << error;
    ASSERT_TRUE(WriteFileBytes(path, bytes, error)) << error;
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_TRUE(IsExistingFile(path));
    EXPECT_TRUE(std::filesystem::exists(dir / std::u8string(u8"ファイル.log"))) << "the name on disk is the Japanese one";
    EXPECT_FALSE(IsExistingFile(dir.string()));
    // A folder has to give no value at all, which differs from the empty content of an empty file.
    EXPECT_FALSE(ReadFileBytes(dir.string()).has_value());
    EXPECT_FALSE(WriteFileBytes((dir / "no" / "x").string(), "x", error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(FileDialogFilter, SplitsDescriptionsAndPatterns) {
    auto f = ParseFileFilter("情報ファイル (*.ini)|*.ini|全て (*.*)|*.*");
    // An assertion that stops the test, since f[1] below needs two entries. The four parts between
    // the bars make two pairs, and a part without a partner makes none.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1], (FileFilterEntry{"全て (*.*)", "*.*"}));
    EXPECT_EQ(ParseFileFilter("dangling").size(), 0u);
    EXPECT_EQ(ParseFileFilter("").size(), 0u);
}

TEST(FileIO, NewFileIsCreatedOnlyWhereNothingIs) {
    auto dir = FreshFolder("morvane-newfile-");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "new.log").string();
    std::string error;
    ASSERT_EQ(CreateNewFileBytes(path, std::string("a\r\nb\0", 5), error), NewFileResult::Written) << error;
    EXPECT_EQ(ReadFileBytes(path), std::string("a\r\nb\0", 5));
    EXPECT_EQ(CreateNewFileBytes(path, "other", error), NewFileResult::Exists);
    // The refused write must leave the first content as it was.
    EXPECT_EQ(ReadFileBytes(path), std::string("a\r\nb\0", 5));
    // A link, even one to nowhere, is not written through.
    const std::string link = (dir / "link.log").string();
    std::string why;
    if (MakeLink(dir / "target", dir / "link.log", why)) {
        EXPECT_EQ(CreateNewFileBytes(link, "x", error), NewFileResult::Exists);
        // The target never existed, so its appearance would mean the write had followed the link.
        EXPECT_FALSE(std::filesystem::exists(dir / "target"));
    } else {
#ifdef _WIN32
        // Printed rather than skipped, because GTEST_SKIP would return here and leave out the last
        // checks and the removal of the folder.
        std::printf("not checked, a link: %s\n", why.c_str());
#else
        ADD_FAILURE() << why;
#endif
    }
    EXPECT_EQ(CreateNewFileBytes((dir / "no" / "x").string(), "x", error), NewFileResult::Failed);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(FileIO, TextForTheSystemsOwnPrograms) {
    const std::string text = "\xE7\x8A\xB6\xE6\x85\x8B OK\r\n\xF0\x9F\x98\x80 \xFF end";  // 状態, an emoji, a stray byte
#ifdef _WIN32
    // The ANSI code page; a Japanese system is the one whose result is known here.
    if (::GetACP() != 932) GTEST_SKIP() << "the ANSI code page is not Shift-JIS";
    // The two kanji become two bytes each, while the four-byte emoji and the stray byte each
    // become a single question mark.
    EXPECT_EQ(ToSystemTextEncoding(text), "\x8F\xF3\x91\xD4 OK\r\n? ? end");
#else
    // UTF-8 as held, whatever the bytes.
    EXPECT_EQ(ToSystemTextEncoding(text), text);
#endif
    EXPECT_EQ(ToSystemTextEncoding(""), "");
}
