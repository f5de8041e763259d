/*
 * Takes serial settings through CommStateToTermios and back through TermiosToCommState on plain
 * structs, so no device is opened. One test runs a table of valid settings in both directions; the
 * other covers a refused setting and a speed that is accepted but reported as not standard.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/serial/SerialTermios.h"

namespace {

TEST(SerialTermios, DataBitsParityAndStopBits) {
    struct Case {
        std::uint8_t bits, parity, stop;
        tcflag_t size, parityBits;
        bool stopb;
    };
    // Parity 1 is odd, 2 even, 3 mark and 4 space; the last two need CMSPAR, with PARODD telling
    // mark from space. StopBits 0 means one stop bit.
    const Case cases[] = {
        {5, 0, 1, CS5, 0, true},  // 1.5 stop bits: what a UART sends for "two" at 5 bits
        {6, 1, 0, CS6, PARENB | PARODD, false},
        {7, 2, 2, CS7, PARENB, true},
        {8, 3, 0, CS8, PARENB | PARODD | CMSPAR, false},
        {8, 4, 0, CS8, PARENB | CMSPAR, false},
    };
    for (const Case& c : cases) {
        termios t{};
        // Every flag starts set, so a conversion that only adds bits fails: the first row expects
        // no parity bits at all.
        t.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB;
        t.c_lflag = ICANON | ECHO;
        CommState s;
        s.ByteSize = c.bits;
        s.Parity = c.parity;
        s.StopBits = c.stop;
        s.BaudRate = 9600;
        s.Flags = commflag::Binary | commflag::Parity;
        bool standard = false;
        ASSERT_EQ(CommStateToTermios(s, t, standard), 0);
        EXPECT_TRUE(standard);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopb);
        EXPECT_TRUE(t.c_iflag & INPCK);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);

        // Read back, the same settings come out.
        CommState back;
        back.StopBits = c.stop;  // 1.5 and 2 look alike in termios; the device remembers which
        TermiosToCommState(t, back);
        EXPECT_EQ(back.ByteSize, c.bits);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stop);
    }
}

TEST(SerialTermios, UnsupportedSettingsAndNonStandardSpeeds) {
    termios t{};
    CommState s;
    // Starts true, so the false expected at the end must come from a conversion.
    bool standard = true;
    s.ByteSize = 4;
    EXPECT_EQ(CommStateToTermios(s, t, standard), EINVAL);
    s.ByteSize = 8;
    s.BaudRate = 14400;
    EXPECT_EQ(CommStateToTermios(s, t, standard), 0);
    EXPECT_FALSE(standard);
}

}  // namespace
