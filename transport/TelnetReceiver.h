#pragma once
// The telnet layer of the router's connection, on the receiving side. The program uses no
// telnet option: every request to use one (DO, WILL) is refused (WONT, DONT), and option
// negotiation, subnegotiation and the other telnet commands (go-ahead after a prompt, say)
// are taken out of the text, so that the router's prompt is the last thing the readers see.
// A doubled IAC is one data byte 0xFF. A sequence cut between two reads is carried over.

#include <string>
#include <string_view>
#include <vector>

class TelnetReceiver {
public:
    // One piece of what arrived, in order: the router's text, or a telnet sequence as it came.
    struct Piece {
        bool telnet;
        std::string bytes;
    };
    struct Received {
        std::vector<Piece> pieces;
        std::string answer;  // the refusals to send back, in the order of the requests
    };

    Received Take(std::string_view bytes);
    // A new connection: nothing of the old one is carried over.
    void Reset() { state_ = State::Data; }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    State state_ = State::Data;
    unsigned char verb_ = 0;  // DO, DONT, WILL or WONT awaiting its option byte
};
