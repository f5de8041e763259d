#pragma once
// Reads an INI-style profile file the way the Windows profile interface reads it: section and
// key names in any letter case, blanks around values removed, one pair of enclosing quotes
// removed, comment lines, the first of two equal sections or keys wins, values cut at 2047
// characters. Parsing leaves the bytes untouched, whatever their encoding; Load first turns a
// file written in the Japanese systems' code page into UTF-8.

#include <optional>
#include <string>
#include <vector>

class ProfileFile {
public:
    static constexpr std::size_t kMaxValue = 2047;

    // Parses the text of a profile file.
    explicit ProfileFile(const std::string& bytes);
    // Reads and parses the file at path; a file that cannot be read gives an empty profile, so
    // that every key takes its default.
    static ProfileFile Load(const std::string& path);
    // The text of a file as read: UTF-8 as it is; anything else is taken as CP932 (Shift-JIS,
    // what Japanese Windows systems write) and converted to UTF-8.
    static std::string Decode(std::string bytes);

    // The value of key in section, or def when the section or the key is absent.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // The value read as an integer (decimal, or hexadecimal after "0x", "0X" or "$"):
    // non-zero is true, zero false; absent, empty or no integer gives def.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

private:
    struct Entry {
        std::string key;
        std::optional<std::string> value;  // a line without "=" is a key with no value
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
};

// The integer rule of profile booleans: true when text is an integer other than zero.
// std::nullopt when text is no integer.
std::optional<bool> ProfileIntegerIsNonZero(const std::string& text);
