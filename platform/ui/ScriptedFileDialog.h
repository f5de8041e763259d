#pragma once
// The file dialog of headless tests: returns queued picks (nothing means "cancelled") and
// records every time it was opened.

#include <deque>

#include "platform/ui/FileDialog.h"

class ScriptedFileDialog : public FileDialog {
public:
    struct Opened {
        std::string title;
        std::vector<FileFilterEntry> filter;
        std::string initialPath;
    };

    // Queues the result of the next opening; std::nullopt is a cancel.
    void Pick(std::optional<std::string> path) { queue_.push_back(std::move(path)); }

    std::optional<std::string> OpenFile(const std::string& title, const std::vector<FileFilterEntry>& filter,
                                        const std::string& initialPath) override {
        opened_.push_back({title, filter, initialPath});
        if (queue_.empty()) return std::nullopt;
        auto pick = std::move(queue_.front());
        queue_.pop_front();
        return pick;
    }

    const std::vector<Opened>& Openings() const { return opened_; }

private:
    std::deque<std::optional<std::string>> queue_;
    std::vector<Opened> opened_;
};
