/*
 * Keeps the files in creation order beside two byte counts. Add draws on the free space, Remove
 * sets the file's listed size aside as reclaimable, and Compact moves that amount back to free.
 * Names are compared in lower case throughout.
 */
#include "Flash.h"

#include "platform/text/Text.h"

namespace {

// A "*" tries each possible rest of the name, the empty one included: for "a*c" and "abc" it first
// tries "c" against "bc", then against "c", which matches.
bool MatchFrom(const std::string& p, std::size_t pi, const std::string& s, std::size_t si) {
    while (pi < p.size()) {
        if (p[pi] == '*') {
            for (std::size_t k = si; k <= s.size(); ++k)
                if (MatchFrom(p, pi + 1, s, k)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (p[pi] != '?' && p[pi] != s[si]) return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

}  // namespace

bool Flash::Matches(const std::string& pattern, const std::string& name) {
    return MatchFrom(text::LowerCase(pattern), 0, text::LowerCase(name), 0);
}

// The pointer leads into files_, so a later Add or Remove can leave it dangling.
const Flash::File* Flash::Find(const std::string& name) const {
    const std::string low = text::LowerCase(name);
    for (const auto& f : files_)
        if (text::LowerCase(f.name) == low) return &f;
    return nullptr;
}

std::vector<Flash::File> Flash::Match(const std::string& pattern) const {
    std::vector<File> out;
    for (const auto& f : files_)
        if (Matches(pattern, f.name)) out.push_back(f);
    return out;
}

bool Flash::Add(const File& file, std::int64_t space) {
    if (Find(file.name) || space > free_) return false;
    files_.push_back(file);
    free_ -= space;
    return true;
}

bool Flash::Remove(const std::string& name) {
    const std::string low = text::LowerCase(name);
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (text::LowerCase(it->name) == low) {
            // The size is read before the erase, which invalidates the iterator.
            reclaimable_ += it->size;
            files_.erase(it);
            return true;
        }
    }
    return false;
}

void Flash::Compact() {
    free_ += reclaimable_;
    reclaimable_ = 0;
}

std::int64_t Flash::Used() const {
    std::int64_t n = 0;
    for (const auto& f : files_) n += f.size;
    return n;
}
