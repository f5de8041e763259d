#pragma once
// The serial ports the system reports, for the serial settings window to offer beside the
// classic COM1 to COM8. On Windows: the ports of the system's serial device map (a USB adapter
// is often COM9 or higher). On Linux: the tty devices of real serial hardware (USB adapters,
// ACM modems, the ttyS ports that have a UART), by their /dev/serial/by-id names where those
// exist, since those are the names an operator recognises. The list is read once, when asked;
// a port that vanishes afterwards fails when the serial port component opens it.

#include <string>
#include <utility>
#include <vector>

struct SerialPortName {
    std::string name;  // as the list shows it: "COM9", "usb-FTDI_FT232R_USB_UART_A1-if00-port0", "/dev/ttyACM0"
    std::string path;  // what the serial port component opens: "COM9", "/dev/serial/by-id/usb-...", "/dev/ttyACM0"
    bool operator==(const SerialPortName&) const = default;
};

class SerialPortSource {
public:
    virtual ~SerialPortSource() = default;
    virtual std::vector<SerialPortName> Ports() const = 0;
};

// The system's ports, read from the registry (Windows) or from /dev and /sys (Linux).
class SystemSerialPorts : public SerialPortSource {
public:
    std::vector<SerialPortName> Ports() const override;
};

// A list given in advance, for tests and pictures.
class FixedSerialPorts : public SerialPortSource {
public:
    explicit FixedSerialPorts(std::vector<SerialPortName> ports = {}) : ports_(std::move(ports)) {}
    std::vector<SerialPortName> Ports() const override { return ports_; }

private:
    std::vector<SerialPortName> ports_;
};

#ifndef _WIN32
// The ports of a system whose /dev and /sys are found below root ("/" for this one). Paths in
// the result start with root's dev folder; names are as the operator sees them.
std::vector<SerialPortName> ListSerialPorts(const std::string& root);
#endif
