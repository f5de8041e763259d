// Line-end normalisation and every reply parser on arbitrary router text. The input is split at
// its first two NUL bytes into the reply text and two arguments (file or user name, key,
// version texts). Besides crashes and undefined behaviour it checks what callers rely on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/uGblMthod.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// blank.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Holds normalised text to its contract: CR and LF occur only as the pair CR LF, and a second pass
// changes nothing. The size bound follows from the worst case, where a lone CR or LF becomes two
// characters, so "\n\n" may grow from 2 to 4.
void CheckNormalized(std::string_view in, const std::string& out) {
    Check(out.size() <= 2 * in.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r') Check(i + 1 < out.size() && out[i + 1] == '\n');
        if (out[i] == '\n') Check(i > 0 && out[i - 1] == '\r');
    }
    Check(TGlobalMethod::NormalizeLineEnds(out) == out);
}

// Walks a list in which each name, the last included, ends in CR LF. An empty list passes; an
// empty name fails on e > 0, and a missing final line end fails on npos.
void CheckFileList(const std::string& names) {
    std::string_view rest = names;
    while (!rest.empty()) {
        auto e = rest.find("\r\n");
        Check(e != std::string_view::npos && e > 0);
        for (char c : rest.substr(0, e)) Check(!IsBlank(c) && !(c >= 'A' && c <= 'Z'));
        rest.remove_prefix(e + 2);
    }
}

void RunParsers(std::string_view text, std::string_view a1, std::string_view a2) {
    using G = TGlobalMethod;
    CheckFileList(G::ParseFileList(text, a1, a2));
    CheckFileList(G::ParseFileList(text, "", a2));
    G::HasSecOffPrivilege(text, a1);
    for (const char* key : {"version", "patch", "product", "memory"}) G::GetSystemValue(text, key);
    Check(G::GetSystemValue(text, "version").size() <= 8);
    Check(G::GetSystemValue(text, "patch").size() <= 2);
    Check(G::GetSystemValue(text, "memory").size() <= 6);
    G::GetSystemValue(text, a1);
    std::string status = G::GetLoadStatus(text);
    Check(status.find("\r\n") == std::string::npos);
    std::string size = G::GetFlashFileSize(a1, text);
    for (char c : size) Check(!IsBlank(c));
    G::GetFlashInfoValue(text, "global operation");
    G::GetFlashInfoValue(text, "est compaction time");
    G::GetFlashInfoValue(text, a1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A null pointer gives an empty view whatever the size says, so the code below needs no null
    // test.
    std::string_view input(reinterpret_cast<const char*>(data), data ? size : 0);
    std::string_view text = input, a1, a2;
    if (auto z = text.find('\0'); z != std::string_view::npos) {
        a1 = text.substr(z + 1);
        text = text.substr(0, z);
        if (auto z2 = a1.find('\0'); z2 != std::string_view::npos) {
            a2 = a1.substr(z2 + 1);
            a1 = a1.substr(0, z2);
        }
    }

    std::string normalized = TGlobalMethod::NormalizeLineEnds(input);
    CheckNormalized(input, normalized);

    // The channel hands the parsers normalised text, but they must also survive raw bytes.
    std::string normText = TGlobalMethod::NormalizeLineEnds(text);
    RunParsers(normText, a1, a2);
    RunParsers(text, a1, a2);

    for (int from : {-1, 0, 1, 2, static_cast<int>(text.size()), static_cast<int>(text.size()) + 1}) {
        // Positions count from 1 and 0 means not found, hence p - 1 in the comparison. The starts
        // tried include values before the first character and one past the end.
        int p = TGlobalMethod::PosFrom(a1, text, from);
        Check(p == 0 || (p >= from && text.substr(static_cast<std::size_t>(p - 1), a1.size()) == a1));
    }

    for (std::string_view addr : {text, a1, a2}) {
        if (TGlobalMethod::IsValidIPAddress(addr)) {
            int dots = 0;
            for (char c : addr) {
                Check(c == '.' || (c >= '0' && c <= '9'));
                dots += c == '.';
            }
            Check(dots == 3);
        }
    }

    int ab = TGlobalMethod::CompareVersion(a1, a2);
    int ba = TGlobalMethod::CompareVersion(a2, a1);
    Check(ab >= -1 && ab <= 1 && ba >= -1 && ba <= 1);
    // Swapping the arguments must turn "greater" into "less" and leave "equal" as it is; a caller
    // may ask in either order.
    if (ab == 1) Check(ba == -1);
    if (ab == 0) Check(ba == 0);
    return 0;
}
