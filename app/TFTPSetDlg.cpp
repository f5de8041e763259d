/*
 * Backs the TFTP settings window with two texts, which showing it fills from the server and OK
 * sends back through StrToInt. The edits stay plain text until OK, so half-typed numbers raise no
 * error while the operator types.
 */
#include "TFTPSetDlg.h"

#include <climits>

#include "transport/TFTPsrv.h"

int StrToInt(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    std::size_t i = b;
    const bool negative = i < e && text[i] == '-';
    if (i < e && (text[i] == '-' || text[i] == '+')) ++i;
    bool valid = i < e;
    long long value = 0;
    for (; valid && i < e; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            valid = false;
            break;
        }
        value = value * 10 + (text[i] - '0');
        // Stopping one past INT_MAX keeps value from overflowing on long digit runs, yet lets
        // 2147483648 through, because with a minus sign it is INT_MIN. Without the sign, the range
        // check after the loop refuses it.
        if (value > static_cast<long long>(INT_MAX) + 1) valid = false;
    }
    if (negative) value = -value;
    if (!valid || value > INT_MAX || value < INT_MIN) throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

TTFTPSet::TTFTPSet(EventLoop& loop, TTFTPsrv& server) : Form(loop, "TTFTPSet"), server_(server) {
    SetCaption(kCaption);
}

void TTFTPSet::SetTimeout(const std::string& text) {
    timeout_ = text;
    Changed();
}

void TTFTPSet::SetRetry(const std::string& text) {
    retry_ = text;
    Changed();
}

void TTFTPSet::FormShow() {
    timeout_ = std::to_string(server_.GetMaxTimeout());
    retry_ = std::to_string(server_.GetMaxRetry());
    Changed();
}

void TTFTPSet::OKBtnClick() {
    server_.SetMaxTimeout(StrToInt(timeout_));
    server_.SetMaxRetry(StrToInt(retry_));
    Close();
}
