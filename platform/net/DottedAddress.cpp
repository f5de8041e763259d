/*
 * Reads the text in one pass, shifting each field into the result; ip is written only on success,
 * so a refused text leaves it unchanged.
 */
#include "platform/net/DottedAddress.h"

bool ParseDottedDecimal(std::string_view text, std::uint32_t& ip) {
    std::uint32_t result = 0;
    std::size_t i = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        unsigned v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + unsigned(text[i] - '0');
            // Tested after each digit, so v never exceeds 2559 and a long field cannot overflow.
            if (v > 255) return false;
            ++i;
        }
        result = (result << 8) | v;
    }
    if (i != text.size()) return false;
    ip = result;
    return true;
}

bool SameDottedAddress(std::string_view a, std::string_view b) {
    std::uint32_t x = 0, y = 0;
    return ParseDottedDecimal(a, x) && ParseDottedDecimal(b, y) && x == y;
}
