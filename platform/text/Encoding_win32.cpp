/*
 * Converts CP932 to UTF-8 by way of UTF-16, measuring the wide text first and then filling a
 * buffer of that size.
 */
#include <windows.h>

#include "platform/text/Encoding.h"
#include "platform/text/WinText.h"

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    constexpr UINT kCp932 = 932;
    const int len = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS bad bytes would silently become default characters.
    const int n = ::MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), len, nullptr, 0);
    // Empty input has already returned, so 0 here can only mean a failed conversion.
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (::MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), len, wide.data(), n) != n)
        return std::nullopt;
    return WideToUtf8(wide.data(), n);
}
