// The serial ports a Linux system reports, read from a folder that stands in for / with the
// /dev and /sys entries of serial hardware, placeholders and virtual terminals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../app/TempFolder.h"
#include "platform/serial/SerialPorts.h"

namespace fs = std::filesystem;

void PrintTo(const SerialPortName& p, std::ostream* os) { *os << "{" << p.name << ", " << p.path << "}"; }

namespace {

class FakeRoot {
public:
    // A tty in /sys/class/tty; device: it has hardware behind it; type: the file of an 8250 port.
    void Tty(const std::string& name, bool device, const char* type = nullptr, bool node = true) {
        const fs::path entry = Root() / "sys/class/tty" / name;
        fs::create_directories(entry);
        if (device) {
            fs::create_directories(Root() / "sys/devices/hw" / name);
            fs::create_directory_symlink("../../../devices/hw/" + name, entry / "device");
        }
        if (type) std::ofstream(entry / "type") << type << "\n";
        if (node) Node(name);
    }
    void Node(const std::string& name) {
        fs::create_directories(Root() / "dev");
        std::ofstream(Root() / "dev" / name);
    }
    void ById(const std::string& link, const std::string& device) {
        fs::create_directories(Root() / "dev/serial/by-id");
        fs::create_symlink("../../" + device, Root() / "dev/serial/by-id" / link);
    }
    fs::path Root() const { return folder_.Path(); }
    std::string Dev(const std::string& relative) const { return folder_.Path() + "/dev/" + relative; }

private:
    TempFolder folder_;
};

TEST(SerialPorts, ListsHardwareTtysByTheirByIdNamesAndLeavesOutTheRest) {
    FakeRoot r;
    r.Tty("ttyUSB0", true);
    r.ById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    r.Tty("ttyACM0", true);
    r.Tty("ttyS0", true, "4");   // a 16550A UART
    r.Tty("ttyS1", true, "0");   // the 8250 driver's placeholder: no UART
    r.Tty("ttyS2", true);        // no type to read: not known to be a UART
    r.Tty("tty0", false);        // a virtual console
    r.Tty("ptmx", false);
    r.Tty("ttyUSB3", true, nullptr, false);  // in sysfs, but its node is gone
    r.Node("ttyUSB10");          // no sysfs (a container): still a USB adapter by its name
    r.Node("ttyUSB2");
    r.Node("ttyACM1");
    r.ById("usb-Arduino_Uno_1234-if00", "ttyACM1");
    r.ById("pci-stale-link", "ttyUSB7");  // leads nowhere

    const std::vector<SerialPortName> expected = {
        {"/dev/ttyACM0", r.Dev("ttyACM0")},
        {"/dev/ttyS0", r.Dev("ttyS0")},
        {"/dev/ttyUSB2", r.Dev("ttyUSB2")},
        {"/dev/ttyUSB10", r.Dev("ttyUSB10")},
        {"usb-Arduino_Uno_1234-if00", r.Dev("serial/by-id/usb-Arduino_Uno_1234-if00")},
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
         r.Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")},
    };
    EXPECT_EQ(ListSerialPorts(r.Root().string()), expected);
    EXPECT_EQ(ListSerialPorts(r.Root().string() + "/"), expected);
}

TEST(SerialPorts, ASystemWithoutSerialHardwareOrWithoutDevAndSysListsNothing) {
    FakeRoot r;
    EXPECT_TRUE(ListSerialPorts(r.Root().string()).empty());
    r.Tty("tty1", false);
    r.Tty("ttyS0", true, "0");
    EXPECT_TRUE(ListSerialPorts(r.Root().string()).empty());
}

}  // namespace
