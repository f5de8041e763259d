/*
 * Strips telnet commands with a byte-at-a-time state machine whose state outlives each call, so a
 * command split across two reads is still removed whole.
 */
#include "TelnetFilter.h"

namespace {
constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
}

std::string TelnetFilter::Filter(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::Data:
                if (c == kIac)
                    state_ = State::Iac;
                else
                    out += ch;
                break;
            case State::Iac:
                if (c == kIac) {
                    // A doubled 255 stands for one data byte of 255.
                    out += ch;
                    state_ = State::Data;
                } else if (c >= kWill && c <= kDont) {
                    // The 255 was consumed on entering this state, so it is put back here; Option
                    // adds the third byte.
                    optionCommands_ += static_cast<char>(kIac);
                    optionCommands_ += ch;
                    state_ = State::Option;
                } else if (c == kSb) {
                    state_ = State::Sub;
                } else {
                    state_ = State::Data;  // a two-byte command
                }
                break;
            case State::Option:
                optionCommands_ += ch;
                state_ = State::Data;
                break;
            case State::Sub:
                if (c == kIac) state_ = State::SubIac;
                break;
            case State::SubIac:
                // 255 240 ends the block; after any other byte, such as the second of a doubled
                // 255, skipping goes on.
                state_ = c == kSe ? State::Data : State::Sub;
                break;
        }
    }
    return out;
}
