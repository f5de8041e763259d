/*
 * Sets and reads arbitrary line speeds through the kernel's termios2 structure, which carries them
 * as plain numbers.
 */
#include "platform/serial/SerialSpeed.h"

#include <cerrno>

#ifdef __linux__
#include <asm/termbits.h>
#include <sys/ioctl.h>

int SetLineSpeed(int fd, std::uint32_t speed) {
    struct termios2 t;
    // Reading the current state first keeps the line's other settings.
    if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER, in the output and the input field, makes the kernel take the numbers below.
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = speed;
    t.c_ospeed = speed;
    if (::ioctl(fd, TCSETS2, &t) != 0) return errno;
    return 0;
}

int GetLineSpeed(int fd, std::uint32_t& speed, std::uint32_t* inputSpeed) {
    struct termios2 t;
    if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
    speed = t.c_ospeed;
    if (inputSpeed) *inputSpeed = t.c_ispeed;
    return 0;
}
#else
int SetLineSpeed(int, std::uint32_t) { return EINVAL; }
int GetLineSpeed(int, std::uint32_t&, std::uint32_t*) { return EINVAL; }
#endif
