#pragma once
// How a serial line state maps onto termios on POSIX systems. Kept apart from the device so
// that tests can check the mapping of settings a pseudo-terminal does not keep (it forces
// 8 data bits and no parity whatever is written to it).

#include <termios.h>

#include <cstdint>

#include "platform/serial/SerialDevice.h"

// Writes the state into t: raw (binary) mode, speed when it has a B-constant (standard is
// then true; otherwise the speed is left to SetLineSpeed), data bits, parity, stop bits,
// XON/XOFF and RTS/CTS. Returns 0, or EINVAL for what termios cannot express.
int CommStateToTermios(const CommState& state, termios& t, bool& standard);

// Reads back what termios holds into state; the fields termios cannot hold are left alone.
void TermiosToCommState(const termios& t, CommState& state);

// The output speed of a B-constant in bit/s, 0 when it is not one of the known constants.
std::uint32_t TermiosSpeed(const termios& t);
