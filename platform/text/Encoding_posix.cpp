#include <iconv.h>

#include <cerrno>

#include "platform/text/Encoding.h"

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // One byte (a half-width katakana) becomes at most three, and so does a pair.
    std::string out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // Invalid or cut-off sequences (EILSEQ, EINVAL) make the bytes no CP932 text.
    const std::size_t r = ::iconv(cd, &in, &inLeft, &to, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}
