#pragma once
// The folders a program start is placed in, and the folder separators of the platform.
// Paths are UTF-8 byte strings on every platform.

#include <string>

// The folder current at the moment of the call; "" when the system does not tell it.
std::string CurrentFolder();
// The path of the running program's executable; "" when the system does not tell it.
std::string ExecutablePath();
// The folder of the running program's executable, without a trailing separator.
std::string ExecutableFolder();
// The system's folder for temporary files, without a trailing separator.
std::string TempFolder();

// "\" on Windows, "/" elsewhere: the separator the program writes.
char FolderSeparator();
// Windows takes both "\" and "/" between folders; POSIX only "/".
bool IsFolderSeparator(char c);
