#pragma once
// Line speeds without a B-constant (14400, 28800, 56000, ...) through the kernel's extended
// termios. Its header clashes with <termios.h>, so it lives in a translation unit of its own.
// Linux only; elsewhere only the standard speeds exist and these return EINVAL.

#include <cstdint>

// Both return 0 or an errno value.
int SetLineSpeed(int fd, std::uint32_t speed);
// The speed in bit/s as the kernel holds it, standard or not; the input speed too if asked.
int GetLineSpeed(int fd, std::uint32_t& speed, std::uint32_t* inputSpeed = nullptr);
