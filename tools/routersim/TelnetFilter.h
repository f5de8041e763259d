#pragma once
// Takes telnet commands and option negotiation out of what a client types, so that a
// telnet program used by hand reaches the command line with plain text. The router answers
// no option: it only keeps the bytes from reaching the shell.

#include <string>
#include <string_view>

class TelnetFilter {
public:
    std::string Filter(std::string_view bytes);
    // The option commands the client sent (IAC, verb, option), in order.
    const std::string& OptionCommands() const { return optionCommands_; }

    // Sent at connect by the telnet_options fault: will echo, will suppress go-ahead,
    // do terminal type.
    static std::string_view OptionsAtConnect() { return {"\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x18", 9}; }
    // Sent after each prompt by the telnet_go_ahead fault.
    static std::string_view GoAhead() { return {"\xFF\xF9", 2}; }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    State state_ = State::Data;
    std::string optionCommands_;
};
