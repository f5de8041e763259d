/*
 * Fetches the arguments and environment values through the wide Windows calls and converts them to
 * UTF-8, ignoring the argc and argv passed in.
 */
#include "platform/text/ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/text/WinText.h"

std::vector<std::string> CommandLineArguments(int, char**) {
    std::vector<std::string> args;
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide) return args;
    for (int i = 1; i < n; ++i) args.push_back(WideToUtf8(wide[i], static_cast<int>(wcslen(wide[i]))));
    // The array and its strings are one block, so a single call frees both.
    LocalFree(wide);
    return args;
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
    const std::wstring wname = Utf8ToWide(name);
    // Clears any older error, so that the test below sees only this call's result.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (size == 0) {
        // Set but empty also reads as 0: only a missing variable is "not set".
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(), size);
    // Size counts the terminator but n does not: "abc" gives 4, then 3.
    if (n >= size) return std::nullopt;  // changed between the two calls
    return WideToUtf8(value.data(), static_cast<int>(n));
}
