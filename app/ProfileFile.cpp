#include "ProfileFile.h"

#include "platform/files/FileIO.h"
#include "platform/text/Encoding.h"
#include "platform/text/Text.h"

namespace {

bool SameNameNoCase(const std::string& a, const std::string& b) { return text::LowerCase(a) == text::LowerCase(b); }

// A value enclosed in one pair of equal quotes loses them.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

ProfileFile::ProfileFile(const std::string& bytes) {
    std::size_t pos = 0;
    // A UTF-8 byte order mark written by an editor is not part of the first line.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    Section* current = nullptr;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = text::Trim(std::string_view(bytes).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            if (close != std::string::npos) {
                sections_.push_back({line.substr(1, close - 1), {}});
                current = &sections_.back();
                continue;
            }
        }
        // Lines before the first section belong to no section anybody can ask for.
        if (!current) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            current->entries.push_back({line, std::nullopt});
        } else {
            current->entries.push_back({text::TrimRight(line.substr(0, eq)), text::TrimLeft(line.substr(eq + 1))});
        }
    }
}

std::string ProfileFile::Decode(std::string bytes) {
    if (IsValidUtf8(bytes)) return bytes;
    // Bytes that are no CP932 either are kept as they are: nothing read is thrown away.
    std::optional<std::string> converted = Cp932ToUtf8(bytes);
    return converted ? *converted : bytes;
}

ProfileFile ProfileFile::Load(const std::string& path) {
    return ProfileFile(Decode(ReadFileBytes(path).value_or("")));
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    for (const Section& s : sections_) {
        if (!SameNameNoCase(s.name, section)) continue;
        // Only the first section of that name is searched.
        for (const Entry& e : s.entries) {
            if (!SameNameNoCase(e.key, key)) continue;
            std::string v = Unquote(e.value.value_or(""));
            if (v.size() > kMaxValue) v.resize(kMaxValue);
            return v;
        }
        return def;
    }
    return def;
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ProfileIntegerIsNonZero(ReadString(section, key, "")).value_or(def);
}

std::optional<bool> ProfileIntegerIsNonZero(const std::string& value) {
    std::string_view t = value;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    bool hex = false;
    if (!t.empty() && t[0] == '$') {
        hex = true;
        t.remove_prefix(1);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        hex = true;
        t.remove_prefix(2);
    }
    if (t.empty()) return std::nullopt;
    bool nonZero = false;
    for (char c : t) {
        bool digit = c >= '0' && c <= '9';
        bool hexDigit = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
        if (!digit && !hexDigit) return std::nullopt;
        if (c != '0') nonZero = true;
    }
    return nonZero;
}
