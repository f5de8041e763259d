/*
 * Reads INI text into sections of keys and values, then answers lookups from them. Section and key
 * names are stored and looked up in lower case, so letter case does not matter, while values keep
 * theirs. Load reads the whole file and leaves the work to Parse, which stops at the first
 * malformed line with its number in the error.
 */
#include "IniFile.h"

#include <fstream>
#include <sstream>

#include "platform/text/Text.h"

namespace {

std::string StripComment(const std::string& value) {
    // A comment inside a value starts at ";" or "#" after a blank, so that names such as
    // "a#b" survive.
    for (std::size_t i = 1; i < value.size(); ++i) {
        if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t'))
            return value.substr(0, i);
    }
    return value;
}

}  // namespace

// Earlier contents are dropped first. After a failure the sections and keys read before the bad
// line remain.
bool IniFile::Parse(const std::string& textIn, std::string& error) {
    sections_.clear();
    sectionOrder_.clear();
    std::string text = textIn;
    // A UTF-8 byte order mark would otherwise hide the "[" of a header on the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream in(text);
    std::string raw;
    std::string current;
    bool haveSection = false;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = text::Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            auto close = line.find(']');
            if (close == std::string::npos) {
                error = "line " + std::to_string(lineNo) + ": section header without \"]\"";
                return false;
            }
            std::string name = text::Trim(line.substr(1, close - 1));
            std::string rest = text::Trim(line.substr(close + 1));
            // Only a comment may follow the bracket: "[a] ; note" passes, "[a] b" is refused.
            if (name.empty() || (!rest.empty() && rest[0] != ';' && rest[0] != '#')) {
                error = "line " + std::to_string(lineNo) + ": malformed section header";
                return false;
            }
            current = text::LowerCase(name);
            // A repeated section adds to the earlier one, and the order list keeps the spelling
            // seen first.
            if (!sections_.count(current)) sectionOrder_.push_back(name);
            sections_[current];
            haveSection = true;
            continue;
        }
        auto eq = line.find('=');
        // The first "=" divides the line, so "a=b=c" gives the value "b=c". An empty key is an
        // error, an empty value is not.
        if (eq == std::string::npos || eq == 0) {
            error = "line " + std::to_string(lineNo) + ": expected \"key = value\"";
            return false;
        }
        if (!haveSection) {
            error = "line " + std::to_string(lineNo) + ": key outside any section";
            return false;
        }
        std::string key = text::LowerCase(text::Trim(line.substr(0, eq)));
        // The comment goes before the trimming, since the blank in front of it marks it: "k= ;x"
        // gives an empty value, but "k=;x" gives ";x".
        std::string value = text::Trim(StripComment(line.substr(eq + 1)));
        Section& s = sections_[current];
        // Must come before the assignment, which creates the key. A duplicate key keeps its first
        // place but takes the last value.
        if (!s.values.count(key)) s.order.push_back(key);
        s.values[key] = value;
    }
    return true;
}

bool IniFile::Load(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream buf;
    buf << f.rdbuf();
    if (!Parse(buf.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
    auto s = sections_.find(text::LowerCase(section));
    return s != sections_.end() && s->second.values.count(text::LowerCase(key)) > 0;
}

// The fallback stands in only for a missing section or key; a key with an empty value returns the
// empty string.
std::string IniFile::Get(const std::string& section, const std::string& key, const std::string& fallback) const {
    auto s = sections_.find(text::LowerCase(section));
    if (s == sections_.end()) return fallback;
    auto v = s->second.values.find(text::LowerCase(key));
    return v == s->second.values.end() ? fallback : v->second;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    auto s = sections_.find(text::LowerCase(section));
    return s == sections_.end() ? std::vector<std::string>{} : s->second.order;
}
