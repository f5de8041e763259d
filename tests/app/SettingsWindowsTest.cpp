// The serial port and TFTP server settings windows and what they write into their components.

#include <gtest/gtest.h>

#include "app/TFTPSetDlg.h"
#include "app/uSerialSetDlg.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/serial/SerialPorts.h"
#include "transport/MyComm.h"
#include "transport/TFTPsrv.h"

#ifndef _WIN32
#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#endif

namespace {

// Drives the serial port and TFTP server settings windows without a screen and checks what their
// buttons write into the port and server components. Each fixture builds a virtual loop, then the
// component, then the window on both, so the members must stay in that order. A test shows the
// window, changes its fields, calls a button handler and reads the component back. Serial picks
// stay in the window until OK writes them and survive a Cancel, while the TFTP window takes the
// server's values again when it is shown.
struct Serial {
    explicit Serial(std::vector<SerialPortName> reported = {}) : ports(std::move(reported)) {}
    VirtualLoop loop;
    TMyComm comm{loop};
    FixedSerialPorts ports;
    TSerialSetDlg dlg{loop, comm, ports};
};

// The window lists these eight even when no port is reported. Index n holds COM(n+1), so the first
// reported extra lands at index 8.
const std::vector<std::string> kClassicPorts = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};

TEST(SerialSettings, StartsOnTheDesignedSelectionsAndOKWithoutChangeSwitchesOnRtsCts) {
    Serial s;
    EXPECT_EQ(s.dlg.Caption(), "ｼﾘｱﾙﾎﾟｰﾄの設定");
    EXPECT_EQ(s.dlg.cmbPort.Items, kClassicPorts);
    EXPECT_EQ(s.dlg.cmbSpeed.Items,
              (std::vector<std::string>{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800",
                                        "38400", "56000", "57600", "115200", "128000", "256000"}));
    EXPECT_EQ(s.dlg.cmbData.Items, (std::vector<std::string>{"4", "5", "6", "7", "8"}));
    EXPECT_EQ(s.dlg.cmbParity.Items, (std::vector<std::string>{"Even", "Odd", "None", "Mark", "Space"}));
    EXPECT_EQ(s.dlg.cmbStop.Items, (std::vector<std::string>{"1", "1.5", "2"}));
    EXPECT_EQ(s.dlg.rgFlow.Items, (std::vector<std::string>{"なし", "Xon/Xoff", "RTS", "Xon/RTS"}));
    EXPECT_EQ(s.dlg.cmbPort.Text(), "COM1");
    EXPECT_EQ(s.dlg.cmbSpeed.Text(), "9600");
    EXPECT_EQ(s.dlg.cmbData.Text(), "8");
    EXPECT_EQ(s.dlg.cmbParity.Text(), "None");
    EXPECT_EQ(s.dlg.cmbStop.Text(), "1");
    EXPECT_EQ(s.dlg.rgFlow.Text(), "RTS");
    // The port itself starts without flow control ...
    EXPECT_TRUE(s.comm.FlowControls().Empty());

    s.dlg.Show();
    s.dlg.Button1Click();
    EXPECT_FALSE(s.dlg.Visible());
    // ... so OK on the window as it opens switches RTS/CTS on and leaves the rest as it was.
    EXPECT_EQ(s.comm.FlowControls(), (TMyCommFlowControls{cfRtsCts}));
    EXPECT_EQ(s.comm.MyCommName(), "COM1");
    EXPECT_EQ(s.comm.BaudRate(), 9600u);
    EXPECT_EQ(s.comm.ByteSize(), cbs8);
    EXPECT_EQ(s.comm.Parity(), cpNone);
    EXPECT_EQ(s.comm.StopBits(), csb1);
}

TEST(SerialSettings, EveryChoiceReachesThePort) {
    Serial s;
    // These arrays follow the order of the items in the window's lists, so one index serves for
    // both the pick and the expected value. Reordering a list means reordering its array here.
    const TMyCommByteSize sizes[] = {cbs4, cbs5, cbs6, cbs7, cbs8};
    const TMyCommParity parities[] = {cpEven, cpOdd, cpNone, cpMark, cpSpace};
    const TMyCommStopBits stops[] = {csb1, csb15, csb2};
    const TMyCommFlowControls flows[] = {{}, {cfXonXoff}, {cfRtsCts}, {cfXonXoff, cfRtsCts}};
    const std::uint32_t speeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                    19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

    // Walk each list through all of its items, the others wrapping round, OK after every pick.
    for (int i = 0; i < 16; ++i) {
        // OK hides the window, so each pass shows it again. Sixteen passes cover the longest list,
        // the speeds, once and wrap the shorter ones. At i = 15 the picks are COM8, 256000, 4 data
        // bits, Even, 1 stop bit and Xon/RTS.
        s.dlg.Show();
        s.dlg.Pick(s.dlg.cmbPort, i % 8);
        s.dlg.Pick(s.dlg.cmbSpeed, i);
        s.dlg.Pick(s.dlg.cmbData, i % 5);
        s.dlg.Pick(s.dlg.cmbParity, i % 5);
        s.dlg.Pick(s.dlg.cmbStop, i % 3);
        s.dlg.Pick(s.dlg.rgFlow, i % 4);
        s.dlg.Button1Click();
        EXPECT_EQ(s.comm.MyCommName(), "COM" + std::to_string(i % 8 + 1));
        EXPECT_EQ(s.comm.BaudRate(), speeds[i]);
        EXPECT_EQ(s.comm.ByteSize(), sizes[i % 5]);
        EXPECT_EQ(s.comm.Parity(), parities[i % 5]) << s.dlg.cmbParity.Text();
        EXPECT_EQ(s.comm.StopBits(), stops[i % 3]);
        EXPECT_EQ(s.comm.FlowControls(), flows[i % 4]) << s.dlg.rgFlow.Text();
    }
    // A pick off the list changes nothing.
    s.dlg.Pick(s.dlg.cmbPort, 8);
    // The valid indexes are 0 to 7 here, so 8 is one past the end and -1 is just before the start.
    s.dlg.Pick(s.dlg.cmbPort, -1);
    // The last pass picked 15 % 8 = 7, which is COM8, and both bad indexes leave that selection
    // alone.
    EXPECT_EQ(s.dlg.cmbPort.Text(), "COM8");
}

TEST(SerialSettings, CancelLeavesThePortAndKeepsTheUnappliedPicks) {
    Serial s;
    s.dlg.Show();
    // Index 2 is COM3, 13 is 115200 and parity 0 is Even, all different from what the port starts
    // with, so a write made before OK would show up below. Flow 0 equals the port's own empty set
    // and proves nothing about the port; it matters for the second showing.
    s.dlg.Pick(s.dlg.cmbPort, 2);
    s.dlg.Pick(s.dlg.cmbSpeed, 13);
    s.dlg.Pick(s.dlg.cmbParity, 0);
    s.dlg.Pick(s.dlg.rgFlow, 0);
    s.dlg.Button2Click();
    EXPECT_FALSE(s.dlg.Visible());
    EXPECT_EQ(s.comm.MyCommName(), "COM1");
    EXPECT_EQ(s.comm.BaudRate(), 9600u);
    EXPECT_EQ(s.comm.Parity(), cpNone);
    EXPECT_TRUE(s.comm.FlowControls().Empty());

    // The close box does the same; the next showing has the picks as they were left.
    s.dlg.Show();
    EXPECT_EQ(s.dlg.cmbPort.Text(), "COM3");
    EXPECT_EQ(s.dlg.cmbSpeed.Text(), "115200");
    EXPECT_EQ(s.dlg.cmbParity.Text(), "Even");
    EXPECT_EQ(s.dlg.rgFlow.Text(), "なし");
    EXPECT_TRUE(s.dlg.Close());
    EXPECT_EQ(s.comm.MyCommName(), "COM1");
}

TEST(SerialSettings, ReportedPortsFollowTheClassicOnesOnceAndOKWritesWhatOpensThem) {
    // Each entry pairs the text to list with the name to open. Three of them end up in the list:
    // the repeated COM12 is taken once, COM3 is already there as a classic port, and the entry
    // with an empty text is left out.
    std::vector<SerialPortName> reported = {
        {"COM3", "COM3"},  // the map names a classic port too
        {"COM12", "COM12"},
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"COM12", "COM12"},
        {"", "/dev/ttyUSB9"},
    };
#ifndef _WIN32
    reported.push_back({"/dev/ttyS2", "/dev/ttyS2"});  // a UART that COM3 already opens
#endif
    Serial s(reported);
    std::vector<std::string> items = kClassicPorts;
    // New ports keep the order in which they were reported, after the eight classic ones.
    items.insert(items.end(), {"COM12", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyACM0"});
    EXPECT_EQ(s.dlg.cmbPort.Items, items);
    EXPECT_EQ(s.dlg.cmbPort.Text(), "COM1");

    // A port can be looked up by its listed text or by the name it opens: the third and fourth
    // rows find the same entry. What reaches the component is the opened name in both cases.
    const struct {
        const char* pick;
        const char* opened;
    } cases[] = {
        {"COM2", "COM2"},
        {"COM12", "COM12"},
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
    };
    for (const auto& c : cases) {
        const int index = s.dlg.PortIndexOf(c.pick);
        // Stop here on a miss, because Pick ignores -1 and the port would then keep the name from
        // the row before.
        ASSERT_GE(index, 0) << c.pick;
        s.dlg.Show();
        s.dlg.Pick(s.dlg.cmbPort, index);
        s.dlg.Button1Click();
        EXPECT_EQ(s.comm.MyCommName(), c.opened) << c.pick;
    }
    // The entry without a text was not listed, so its device path finds nothing either.
    EXPECT_EQ(s.dlg.PortIndexOf("/dev/ttyUSB9"), -1);
}

#ifndef _WIN32
TEST(SerialSettings, ListsTheUsbAdapterLinuxReportsAndAVanishedOneFailsAtOpen) {
    namespace fs = std::filesystem;
    // The folder plays the part of the file system root, with just the parts of /dev and /sys that
    // one USB adapter needs. No real hardware is read.
    TempFolder root;
    const fs::path dev = fs::path(root.Path()) / "dev", tty = fs::path(root.Path()) / "sys/class/tty/ttyUSB0";
    fs::create_directories(dev / "serial/by-id");
    fs::create_directories(tty);
    fs::create_directories(fs::path(root.Path()) / "sys/devices/usb1/ttyUSB0");
    // The target is relative to the folder holding the link: three steps up from
    // sys/class/tty/ttyUSB0 is sys, and from there it leads to the device folder made above.
    fs::create_directory_symlink("../../../devices/usb1/ttyUSB0", tty / "device");
    // A plain file stands in for the device node; the test never gets as far as talking to it.
    std::ofstream(dev / "ttyUSB0").put('\0');
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-Prolific_PL2303-if00-port0");

    // Runs the real port listing, but beneath the given root instead of the machine's own.
    struct RootPorts : SerialPortSource {
        std::string root;
        std::vector<SerialPortName> Ports() const override { return ListSerialPorts(root); }
    } ports;
    // Must be set before the window is made, since the window has its port list filled as soon as
    // it is constructed, without a Show.
    ports.root = root.Path();
    VirtualLoop loop;
    TMyComm comm{loop};
    TSerialSetDlg dlg{loop, comm, ports};
    std::vector<std::string> items = kClassicPorts;
    items.push_back("usb-Prolific_PL2303-if00-port0");
    ASSERT_EQ(dlg.cmbPort.Items, items);

    // Unplugged after the window was made: the port component's own open error.
    dlg.Show();
    // Index 8 is the adapter, the first entry after the classic ports.
    dlg.Pick(dlg.cmbPort, 8);
    dlg.Button1Click();
    // The component receives the full path of the by-id link, not the short text in the list and
    // not the node the link points to.
    EXPECT_EQ(comm.MyCommName(), root.Path() + "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");
    // Only the node goes. The link remains but now leads nowhere, so opening it fails with the
    // system's own message for a missing file.
    fs::remove(dev / "ttyUSB0");
    try {
        comm.Open();
        // Reached only if Open returns normally, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "a vanished port opened";
    } catch (const EMyCommError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(comm.IsOpen());
}
#endif

// The TFTP window on its server, with the text of each error that escapes a click collected in
// errors, in order. Calling a handler directly instead of through Click would let its exception
// end the test.
struct Tftp {
    VirtualLoop loop;
    TTFTPsrv server{loop};
    TTFTPSet dlg{loop, server};
    std::vector<std::string> errors;
    Tftp() {
        loop.SetErrorHandler([this](const std::string& text) { errors.push_back(text); });
    }
    // As the view forwards a click: under the top-level error handler.
    void Click(const std::function<void()>& handler) { loop.Invoke(handler); }
};

TEST(TftpSettings, ShowsTheValuesInForceAndOKAppliesBoth) {
    Tftp t;
    EXPECT_EQ(t.dlg.Caption(), "TFTP サーバ設定");
    t.dlg.Show();
    EXPECT_EQ(t.dlg.Timeout(), "10");
    EXPECT_EQ(t.dlg.Retry(), "4");

    t.dlg.SetTimeout("3");
    // Blanks around the number are accepted. The next showing has the stored number, so the field
    // reads -2 without them.
    t.dlg.SetRetry(" -2 ");
    t.Click([&] { t.dlg.OKBtnClick(); });
    EXPECT_TRUE(t.errors.empty());
    EXPECT_FALSE(t.dlg.Visible());
    EXPECT_EQ(t.server.GetMaxTimeout(), 3);
    EXPECT_EQ(t.server.GetMaxRetry(), -2) << "no range is enforced";
    t.dlg.Show();
    EXPECT_EQ(t.dlg.Timeout(), "3");
    EXPECT_EQ(t.dlg.Retry(), "-2");
}

TEST(TftpSettings, AWordInTheRetryFieldAppliesTheTimeoutAndReportsTheError) {
    Tftp t;
    t.dlg.Show();
    t.dlg.SetTimeout("7");
    t.dlg.SetRetry("four");
    t.Click([&] { t.dlg.OKBtnClick(); });
    // OK converts and stores the time-out first, then converts the retry count. The word throws at
    // that second step, after 7 was stored but before the window is hidden, so the server keeps
    // its old retry count of 4.
    EXPECT_EQ(t.errors, (std::vector<std::string>{"'four' is not a valid integer value"}));
    EXPECT_TRUE(t.dlg.Visible()) << "the window stays open";
    EXPECT_EQ(t.server.GetMaxTimeout(), 7);
    EXPECT_EQ(t.server.GetMaxRetry(), 4);

    // A word in the time-out applies nothing.
    t.dlg.SetTimeout("");
    // The retry count is valid this time but never reached: the empty time-out throws first, so
    // both server values stay as they were.
    t.dlg.SetRetry("9");
    t.Click([&] { t.dlg.OKBtnClick(); });
    EXPECT_EQ(t.errors.size(), 2u);
    EXPECT_EQ(t.errors[1], "'' is not a valid integer value");
    EXPECT_EQ(t.server.GetMaxTimeout(), 7);
    EXPECT_EQ(t.server.GetMaxRetry(), 4);
}

TEST(TftpSettings, CancelChangesNothingAndTheNextShowingHasTheValuesInForce) {
    Tftp t;
    t.dlg.Show();
    t.dlg.SetTimeout("99");
    t.dlg.SetRetry("99");
    t.Click([&] { t.dlg.CancelBtnClick(); });
    EXPECT_FALSE(t.dlg.Visible());
    EXPECT_EQ(t.server.GetMaxTimeout(), 10);
    EXPECT_EQ(t.server.GetMaxRetry(), 4);
    // Unlike the serial window, this one drops what was typed before Cancel: the 99s are replaced
    // by the server's values.
    t.dlg.Show();
    EXPECT_EQ(t.dlg.Timeout(), "10");
    EXPECT_EQ(t.dlg.Retry(), "4");
}

// The whole text must be one decimal integer that fits 32 bits with a sign; leading blanks and a
// plus sign are allowed.
TEST(TftpSettings, IntegerConversion) {
    EXPECT_EQ(StrToInt("0"), 0);
    EXPECT_EQ(StrToInt("+15"), 15);
    EXPECT_EQ(StrToInt("  -3"), -3);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    // The two ten-digit numbers lie just one beyond each limit. The last entry is a full-width
    // digit, which does not count as a digit.
    for (const char* bad : {"", " ", "-", "1.5", "1e3", "12a", "2147483648", "-2147483649", "99999999999999999999", "１"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

}  // namespace
