// The package description file is outside input: any bytes must read without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Through the decoding that a file read from disk takes (UTF-8 kept, otherwise CP932).
    ProfileFile ini(ProfileFile::Decode(std::string(reinterpret_cast<const char*>(data), size)));
    const char* keys[][2] = {{"Type", "Model"},       {"Version", "Version"},   {"Patch Level", "Patch"},
                             {"Release File", "RelFile"}, {"Other Files", "file"}, {"Options", "OptCompTime"}};
    for (auto& k : keys) {
        std::string v = ini.ReadString(k[0], k[1], "");
        if (v.size() > ProfileFile::kMaxValue) __builtin_trap();
    }
    ini.ReadBool("Old Firm Delete", "notdelete", false);
    return 0;
}
