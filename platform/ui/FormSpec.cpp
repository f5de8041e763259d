/*
 * Looks up controls and bindings by name, giving null for an unknown one, and sorts typed
 * characters.
 */
#include "platform/ui/FormSpec.h"

const ControlSpec* FormSpec::Find(const std::string& controlName) const {
    for (const ControlSpec& c : controls)
        if (controlName == c.name) return &c;
    return nullptr;
}

const ControlBinding* FormBinding::Find(const std::string& controlName) const {
    auto it = controls.find(controlName);
    return it == controls.end() ? nullptr : &it->second;
}

int TypedCharacter(char32_t typed) {
    // Both codes lie below 0x20, so they must be let through before control characters are
    // refused.
    if (typed == '\r' || typed == '\b') return static_cast<int>(typed);
    if (typed < 0x20 || typed == 0x7F) return -1;
    if (typed > 0x7F) return 0x7F;
    return static_cast<int>(typed);
}
