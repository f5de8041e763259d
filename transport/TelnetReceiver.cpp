#include "transport/TelnetReceiver.h"

namespace {
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
}

TelnetReceiver::Received TelnetReceiver::Take(std::string_view bytes) {
    Received r;
    auto text = [&r](char c) {
        if (r.pieces.empty() || r.pieces.back().telnet) r.pieces.push_back({false, {}});
        r.pieces.back().bytes += c;
    };
    auto telnet = [&r](char c) {
        if (r.pieces.empty() || !r.pieces.back().telnet) r.pieces.push_back({true, {}});
        r.pieces.back().bytes += c;
    };
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::Data:
                if (c == kIac) {
                    state_ = State::Iac;  // the IAC is placed once the next byte shows what it is
                } else {
                    text(ch);
                }
                break;
            case State::Iac:
                if (c == kIac) {
                    text(ch);  // the data byte 0xFF, sent doubled
                    state_ = State::Data;
                    break;
                }
                telnet(static_cast<char>(kIac));
                telnet(ch);
                if (c >= kWill && c <= kDont) {
                    verb_ = c;
                    state_ = State::Option;
                } else if (c == kSb) {
                    state_ = State::Sub;
                } else {
                    state_ = State::Data;  // a command of two bytes: go-ahead, no-op, ...
                }
                break;
            case State::Option:
                telnet(ch);
                if (verb_ == kDo || verb_ == kWill) {
                    r.answer += static_cast<char>(kIac);
                    r.answer += static_cast<char>(verb_ == kDo ? kWont : kDont);
                    r.answer += ch;
                }
                state_ = State::Data;
                break;
            case State::Sub:
                telnet(ch);
                if (c == kIac) state_ = State::SubIac;
                break;
            case State::SubIac:
                telnet(ch);
                state_ = c == kSe ? State::Data : State::Sub;
                break;
        }
    }
    return r;
}
