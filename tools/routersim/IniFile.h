#pragma once
// A small INI reader for scenario files: [sections], key = value lines, ";" or "#" comments
// (whole lines, or after a blank inside a value). Section and key names compare without
// regard to letter case; later keys override earlier ones.

#include <map>
#include <string>
#include <vector>

class IniFile {
public:
    // Parses text; a line that is neither a section, a key nor a comment is an error
    // ("line N: ..."), returned through error, and Parse gives false.
    bool Parse(const std::string& text, std::string& error);
    // Reads and parses a file; error says why it could not.
    bool Load(const std::string& path, std::string& error);

    bool Has(const std::string& section, const std::string& key) const;
    std::string Get(const std::string& section, const std::string& key, const std::string& fallback = "") const;
    // Section names as written, in file order.
    std::vector<std::string> Sections() const { return sectionOrder_; }
    // Keys of a section as written (lower-cased lookup), in file order.
    std::vector<std::string> Keys(const std::string& section) const;

private:
    struct Section {
        std::map<std::string, std::string> values;  // lower-cased key -> value
        std::vector<std::string> order;              // lower-cased keys in file order
    };
    std::map<std::string, Section> sections_;  // lower-cased section name
    std::vector<std::string> sectionOrder_;
};
