#include "console/ReceivedLineEnds.h"

namespace {
const char kCrLf[] = "\r\n";
}

std::string ReceivedLineEnds::Next(std::string_view chunk) {
    std::string out;
    out.reserve(chunk.size() + chunk.size() / 8 + 2);
    for (char c : chunk) {
        switch (after_) {
            case After::Cr:
                if (c == '\r') {
                    ++heldCrs_;
                    continue;
                }
                if (c == '\n') {
                    // CR LF or CR CR LF: the run's first CR was the line end.
                    heldCrs_ = 0;
                    after_ = After::Text;
                    continue;
                }
                for (; heldCrs_ > 0; --heldCrs_) out += kCrLf;
                break;
            case After::Lf:
                if (c == '\r') {
                    // LF CR: one line end, given out at the LF.
                    after_ = After::Text;
                    continue;
                }
                break;
            case After::Text:
                break;
        }
        if (c == '\r') {
            out += kCrLf;
            after_ = After::Cr;
        } else if (c == '\n') {
            out += kCrLf;
            after_ = After::Lf;
        } else {
            out += c;
            after_ = After::Text;
        }
    }
    return out;
}

std::string ReceivedLineEnds::Flush() {
    std::string out;
    for (; heldCrs_ > 0; --heldCrs_) out += kCrLf;
    after_ = After::Text;
    return out;
}

void ReceivedLineEnds::Reset() {
    after_ = After::Text;
    heldCrs_ = 0;
}
