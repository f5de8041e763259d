#pragma once
// The state of a pick-only list or a radio group: its items and the one selected. Windows
// keep one per control; the views draw it and report the operator's choice.

#include <string>
#include <vector>

struct PickList {
    std::vector<std::string> Items;
    int ItemIndex = -1;  // -1: nothing selected

    // The selected item's text, "" when nothing is selected.
    std::string Text() const {
        return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : std::string();
    }
    // Selects an item by its index; false (and nothing changes) for an index off the list.
    bool Select(int index) {
        if (index < -1 || index >= static_cast<int>(Items.size())) return false;
        ItemIndex = index;
        return true;
    }
    int IndexOf(const std::string& text) const {
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i] == text) return static_cast<int>(i);
        return -1;
    }
};
