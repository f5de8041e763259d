#include "platform/serial/SerialTermios.h"

#include <cerrno>

namespace {
struct SpeedConstant {
    std::uint32_t speed;
    speed_t constant;
};

constexpr SpeedConstant kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
#endif
};
}  // namespace

int CommStateToTermios(const CommState& s, termios& t, bool& standard) {
    tcflag_t size;
    switch (s.ByteSize) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return EINVAL;  // 4 data bits: no UART driver here offers them
    }
    if (s.BaudRate == 0 || s.Parity > 4 || s.StopBits > 2) return EINVAL;
#ifndef CMSPAR
    if (s.Parity >= 3) return EINVAL;
#endif

    // Binary mode: bytes pass untouched in both directions.
    t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // A serial line here never depends on the carrier, as on the other platform.
    t.c_cflag |= CREAD | CLOCAL;

    if (s.Flags & commflag::Parity)
        t.c_iflag |= INPCK;
    else
        t.c_iflag &= ~INPCK;

    t.c_cflag = (t.c_cflag & ~CSIZE) | size;

    t.c_cflag &= ~(PARENB | PARODD);
#ifdef CMSPAR
    t.c_cflag &= ~CMSPAR;
#endif
    switch (s.Parity) {
        case 1: t.c_cflag |= PARENB | PARODD; break;
        case 2: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
        case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;  // parity bit always 1
        case 4: t.c_cflag |= PARENB | CMSPAR; break;           // parity bit always 0
#endif
        default: break;
    }

    // One and a half stop bits: a UART asked for two stop bits sends one and a half with 5
    // data bits, which is the only size at which one and a half exist.
    if (s.StopBits == 0)
        t.c_cflag &= ~CSTOPB;
    else
        t.c_cflag |= CSTOPB;

    if (s.Flags & commflag::OutX) t.c_iflag |= IXON;
    if (s.Flags & commflag::InX) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(s.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(s.XoffChar);

    // The kernel couples CTS output flow and RTS input handshake in one flag.
    const bool rtsHandshake = (s.Flags & commflag::RtsControlMask) == commflag::RtsHandshake;
    if ((s.Flags & commflag::OutxCtsFlow) || rtsHandshake)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;

    standard = false;
    for (const auto& entry : kSpeeds) {
        if (entry.speed == s.BaudRate) {
            cfsetispeed(&t, entry.constant);
            cfsetospeed(&t, entry.constant);
#ifdef CIBAUD
            // A speed set through the extended interface leaves its own input speed in these
            // bits, which the C library never touches; cleared, the input follows the output.
            t.c_cflag &= ~CIBAUD;
#endif
            standard = true;
        }
    }
    return 0;
}

void TermiosToCommState(const termios& t, CommState& s) {
    switch (t.c_cflag & CSIZE) {
        case CS5: s.ByteSize = 5; break;
        case CS6: s.ByteSize = 6; break;
        case CS7: s.ByteSize = 7; break;
        default: s.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB)) {
        s.Parity = 0;
    } else {
        bool odd = (t.c_cflag & PARODD) != 0;
#ifdef CMSPAR
        if (t.c_cflag & CMSPAR) {
            s.Parity = odd ? 3 : 4;
        } else
#endif
        {
            s.Parity = odd ? 1 : 2;
        }
    }
    if (!(t.c_cflag & CSTOPB))
        s.StopBits = 0;
    else if (s.StopBits == 0)
        s.StopBits = 2;

    auto setFlag = [&](std::uint32_t flag, bool on) { s.Flags = on ? (s.Flags | flag) : (s.Flags & ~flag); };
    setFlag(commflag::Parity, (t.c_iflag & INPCK) != 0);
    setFlag(commflag::OutX, (t.c_iflag & IXON) != 0);
    setFlag(commflag::InX, (t.c_iflag & IXOFF) != 0);
    setFlag(commflag::Binary, !(t.c_lflag & ICANON));
    const bool crtscts = (t.c_cflag & CRTSCTS) != 0;
    if (!crtscts) {
        s.Flags &= ~commflag::OutxCtsFlow;
        if ((s.Flags & commflag::RtsControlMask) == commflag::RtsHandshake)
            s.Flags = (s.Flags & ~commflag::RtsControlMask) | commflag::RtsEnable;
    } else if (!(s.Flags & commflag::OutxCtsFlow) &&
               (s.Flags & commflag::RtsControlMask) != commflag::RtsHandshake) {
        s.Flags |= commflag::OutxCtsFlow;
        s.Flags = (s.Flags & ~commflag::RtsControlMask) | commflag::RtsHandshake;
    }
    s.XonChar = static_cast<char>(t.c_cc[VSTART]);
    s.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
}

std::uint32_t TermiosSpeed(const termios& t) {
    const speed_t constant = cfgetospeed(&t);
    for (const auto& entry : kSpeeds)
        if (entry.constant == constant) return entry.speed;
    return 0;
}
