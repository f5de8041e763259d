#pragma once
// The simulated router's flash file system: named files with sizes, free space, and the
// space of deleted files that only a compaction gives back.

#include <cstdint>
#include <string>
#include <vector>

class Flash {
public:
    struct File {
        std::string name;        // as it was created; lookups ignore letter case
        std::int64_t size = 0;   // the size listings show
        std::uint64_t hash = 0;  // FNV-1a of the bytes received (0 for files of the scenario)
        std::string data;        // the bytes received (empty for files of the scenario)
    };

    Flash() = default;
    explicit Flash(std::int64_t freeBytes) : free_(freeBytes) {}

    const std::vector<File>& Files() const { return files_; }
    const File* Find(const std::string& name) const;
    // Files whose names match a pattern with "*" and "?", in creation order.
    std::vector<File> Match(const std::string& pattern) const;

    // Takes space bytes of the free space (which may differ from the listed size). False
    // when a file of that name exists or the free space is too small.
    bool Add(const File& file, std::int64_t space);
    // Deleting leaves the file's space to the next compaction.
    bool Remove(const std::string& name);
    void Compact();

    std::int64_t Free() const { return free_; }
    std::int64_t Reclaimable() const { return reclaimable_; }
    std::int64_t Used() const;

    static bool Matches(const std::string& pattern, const std::string& name);

private:
    std::vector<File> files_;
    std::int64_t free_ = 0;
    std::int64_t reclaimable_ = 0;
};
