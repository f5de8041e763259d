#pragma once
// Windows only: paths and texts are UTF-8 byte strings in the program; the system's wide
// calls take UTF-16, so that names outside the ANSI code page work too.

#ifdef _WIN32
#include <string>

std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const wchar_t* w, int len);
// The system's text for an error number, in UTF-8 and without the trailing line break.
std::string SystemErrorText(unsigned long code);
#endif
