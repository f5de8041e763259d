#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../Utf8Path.h"

// The platform's path separator, which the program puts at the end of a folder it holds.
inline const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

class TempFolder {
public:
    TempFolder() {
        // Process ids alone are not enough: Wine hands out the same small ones again and again.
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("morvane-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // Windows removes no read-only file, and a folder closed to its owner cannot be emptied.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ignored;
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Paths in UTF-8, as the program holds them; names are UTF-8 too.
    std::string Path() const { return U8String(path_); }
    // The folder with a trailing separator, as the package folder is held.
    std::string Slash() const { return Path() + kSep; }
    std::string File(const std::string& name) const { return U8String(path_ / U8Path(name)); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ / U8Path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        return File(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / U8Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / U8Path(name)); }

private:
    std::filesystem::path path_;
};
