#pragma once
// Whole-file reads and writes of bytes as held, for files opened for the length of one
// operation. Paths are UTF-8 byte strings on every platform.

#include <filesystem>
#include <optional>
#include <string>

std::filesystem::path PathFromUtf8(const std::string& path);
std::string Utf8FromPath(const std::filesystem::path& path);

// True when path names an existing plain file: not a folder, and not a pipe or device, whose
// reading may wait for a writer or never end.
bool IsExistingFile(const std::string& path);

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Creates the file anew (replacing one of the same name) and writes bytes without any
// translation. On failure returns false and sets errorText to the system's reason; a file
// left half-written is removed.
bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string& errorText);

enum class NewFileResult { Written, Exists, Failed };

// Creates a file that did not exist before and writes bytes into it, readable by this user
// alone where the system allows. An existing file or link of that name is left alone
// (Exists), which makes it safe in folders that others may write to. On failure errorText
// tells the system's reason and nothing is left behind.
NewFileResult CreateNewFileBytes(const std::string& path, const std::string& bytes, std::string& errorText);

// Text held in UTF-8 as the system's own programs read a text file: on Windows in the ANSI
// code page (Shift-JIS on a Japanese system), where each character the code page lacks, and
// each byte that is no part of a UTF-8 character, becomes "?"; elsewhere unchanged.
std::string ToSystemTextEncoding(const std::string& utf8);
