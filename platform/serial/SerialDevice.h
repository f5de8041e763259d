#pragma once
// One serial port as the operating system offers it, in the terms of the Win32 communications
// calls (queue sizes, a DCB-like line state, time-outs, event waits, reads and writes that a
// purge aborts). The Win32 side passes them through; the POSIX side gives the same effects over
// termios. The serial port component is written against this interface, so tests can wrap
// the real device and drive what a pseudo-terminal cannot show (the modem lines).

#include <cstdint>
#include <memory>
#include <string>

// Line state. The flag word uses the bit layout of the Win32 DCB flags.
struct CommState {
    std::uint32_t BaudRate = 9600;
    std::uint8_t ByteSize = 8;  // data bits, 4..8
    std::uint8_t Parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t StopBits = 0;  // 0 one, 1 one and a half, 2 two
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 0;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    std::uint32_t Flags = 0;
};

namespace commflag {
constexpr std::uint32_t Binary = 0x0001;
constexpr std::uint32_t Parity = 0x0002;           // check parity of received bytes
constexpr std::uint32_t OutxCtsFlow = 0x0004;      // output waits for CTS
constexpr std::uint32_t OutxDsrFlow = 0x0008;      // output waits for DSR
constexpr std::uint32_t DtrControlMask = 0x0030;
constexpr std::uint32_t DtrEnable = 0x0010;        // DTR held on
constexpr std::uint32_t DtrHandshake = 0x0020;     // DTR follows the input queue
constexpr std::uint32_t OutX = 0x0100;             // XON/XOFF on output
constexpr std::uint32_t InX = 0x0200;              // XON/XOFF on input
constexpr std::uint32_t RtsControlMask = 0x3000;
constexpr std::uint32_t RtsEnable = 0x1000;        // RTS held on
constexpr std::uint32_t RtsHandshake = 0x2000;     // RTS follows the input queue
}  // namespace commflag

struct CommTimeouts {
    std::uint32_t ReadIntervalTimeout = 0;  // 0xFFFFFFFF with the totals below: return once bytes arrive
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// Line events (the Win32 EV_ values) and modem input lines (the MS_ values).
namespace commevent {
constexpr std::uint32_t RxChar = 0x0001;
constexpr std::uint32_t RxFlag = 0x0002;
constexpr std::uint32_t TxEmpty = 0x0004;
constexpr std::uint32_t Cts = 0x0008;
constexpr std::uint32_t Dsr = 0x0010;
constexpr std::uint32_t Rlsd = 0x0020;
constexpr std::uint32_t Break = 0x0040;
constexpr std::uint32_t Err = 0x0080;
constexpr std::uint32_t Ring = 0x0100;
}  // namespace commevent

namespace modemline {
constexpr std::uint32_t Cts = 0x0010;
constexpr std::uint32_t Dsr = 0x0020;
constexpr std::uint32_t Ring = 0x0040;
constexpr std::uint32_t Rlsd = 0x0080;
}  // namespace modemline

class SerialDevice {
public:
    // Results besides 0 (success) and the platform's error numbers.
    static constexpr int kNotCharDevice = -2;  // Open: the name is not a character device
    static constexpr int kAborted = -3;        // Read, Write: a purge aborted the operation

    virtual ~SerialDevice() = default;

    // Every call returns 0 or an error number (errno on POSIX, GetLastError on Windows).
    // Opens the named port for reading and writing, exclusively, only if it exists.
    virtual int Open(const std::string& name) = 0;
    virtual int SetCommMask(std::uint32_t events) = 0;  // wakes a pending WaitEvent
    virtual int SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) = 0;
    virtual int Purge() = 0;  // drops both queues, aborts pending reads and writes
    virtual int SetTimeouts(const CommTimeouts& timeouts) = 0;
    virtual int GetState(CommState& state) = 0;
    virtual int SetState(const CommState& state) = 0;
    // Creates what the receive and send sides wait on.
    virtual int PrepareIo() = 0;
    // Blocks until a watched event happens; events is 0 when SetCommMask interrupted it.
    virtual int WaitEvent(std::uint32_t& events) = 0;
    // Clears the error state; tells how many bytes wait in either queue.
    virtual int ClearError(std::uint32_t* inQueue, std::uint32_t* outQueue) = 0;
    // Under the time-outs; done may be less than count.
    virtual int Read(void* buffer, std::uint32_t count, std::uint32_t& done) = 0;
    // Takes up to count bytes of what has already been received and returns at once, whatever
    // the time-outs say and whether or not ClearError counts those bytes; done is 0 when
    // nothing waits.
    virtual int ReadWaiting(void* buffer, std::uint32_t count, std::uint32_t& done) = 0;
    virtual int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) = 0;
    virtual int ModemStatus(std::uint32_t& lines) = 0;
    virtual void Close() = 0;
};

std::unique_ptr<SerialDevice> CreateSerialDevice();

// The system's text for an error number of a SerialDevice.
std::string SerialErrorText(int code);

// The device path a port name stands for: on POSIX "COMn" is the n-th serial device
// ("/dev/ttyS" followed by n - 1); on Windows "COMn" gets the device namespace prefix, which
// ports above 9 need. Any other name is used as given.
std::string SerialDevicePath(const std::string& name);
