#pragma once
// A package folder in the temporary folder for the files a transfer window serves, removed
// with the object that names it.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace seqtest {

class PackageFolder {
public:
    explicit PackageFolder(const std::string& prefix = "mv_seq_") {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               (prefix + std::to_string(::getpid()) + "_" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    ~PackageFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    const std::filesystem::path& Dir() const { return dir_; }
    // The folder as a plan names it, with its closing separator.
    std::string Path() const { return dir_.string() + "/"; }

private:
    std::filesystem::path dir_;
};

}  // namespace seqtest
