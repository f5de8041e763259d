#include "uSerialSetDlg.h"

#include <algorithm>
#include <stdexcept>

#include "platform/serial/SerialDevice.h"
#include "transport/MyComm.h"

namespace {

template <typename T>
struct Choice {
    const char* item;
    T value;
};

const Choice<TMyCommByteSize> kByteSizes[] = {{"4", cbs4}, {"5", cbs5}, {"6", cbs6}, {"7", cbs7}, {"8", cbs8}};
const Choice<TMyCommParity> kParities[] = {
    {"Even", cpEven}, {"Odd", cpOdd}, {"None", cpNone}, {"Mark", cpMark}, {"Space", cpSpace}};
const Choice<TMyCommStopBits> kStopBits[] = {{"1", csb1}, {"1.5", csb15}, {"2", csb2}};
// "Xon/RTS" names XON/XOFF and RTS, and that is what it gives: both handshakes together. (It
// could be read as the DTR/DSR handshake alone, which its caption does not mention; an operator
// choosing it by its caption expects XON/XOFF and RTS/CTS.)
const Choice<TMyCommFlowControls> kFlowControls[] = {
    {"なし", {}},
    {"Xon/Xoff", {cfXonXoff}},
    {"RTS", {cfRtsCts}},
    {"Xon/RTS", {cfXonXoff, cfRtsCts}},
};

template <typename T, std::size_t N>
PickList ListOf(const Choice<T> (&choices)[N], const char* selected) {
    PickList list;
    for (const auto& c : choices) list.Items.push_back(c.item);
    list.ItemIndex = list.IndexOf(selected);
    return list;
}

template <typename T, std::size_t N>
T ValueOf(const Choice<T> (&choices)[N], const std::string& item) {
    for (const auto& c : choices)
        if (item == c.item) return c.value;
    throw std::invalid_argument("'" + item + "' is not a choice of this list");
}

PickList Strings(std::initializer_list<const char*> items, const char* selected) {
    PickList list;
    for (const char* i : items) list.Items.push_back(i);
    list.ItemIndex = list.IndexOf(selected);
    return list;
}

}  // namespace

TSerialSetDlg::TSerialSetDlg(EventLoop& loop, TMyComm& myComm, const SerialPortSource& ports)
    : Form(loop, "TSerialSetDlg"), myComm_(myComm) {
    SetCaption(kCaption);
    cmbPort = Strings({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}, "COM1");
    portPaths_ = cmbPort.Items;
    // A reported port joins unless the list already holds it, by its name or by the device that
    // a listed name opens (on Linux COM1 is /dev/ttyS0).
    std::vector<std::string> devices;
    for (const std::string& item : cmbPort.Items) devices.push_back(SerialDevicePath(item));
    for (const SerialPortName& port : ports.Ports()) {
        if (port.name.empty() || port.path.empty() || cmbPort.IndexOf(port.name) >= 0) continue;
        const std::string device = SerialDevicePath(port.path);
        if (std::find(devices.begin(), devices.end(), device) != devices.end()) continue;
        devices.push_back(device);
        cmbPort.Items.push_back(port.name);
        portPaths_.push_back(port.path);
    }
    cmbSpeed = Strings({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400",
                        "56000", "57600", "115200", "128000", "256000"},
                       "9600");
    cmbData = ListOf(kByteSizes, "8");
    cmbParity = ListOf(kParities, "None");
    cmbStop = ListOf(kStopBits, "1");
    rgFlow = ListOf(kFlowControls, "RTS");
}

void TSerialSetDlg::Pick(PickList& list, int index) {
    // A pick-only list always has a selection.
    if (index < 0 || !list.Select(index)) return;
    Changed();
}

std::string TSerialSetDlg::PortPath(int index) const {
    return index >= 0 && index < static_cast<int>(portPaths_.size()) ? portPaths_[index] : std::string();
}

int TSerialSetDlg::PortIndexOf(const std::string& nameOrPath) const {
    const int named = cmbPort.IndexOf(nameOrPath);
    if (named >= 0) return named;
    for (std::size_t i = 0; i < portPaths_.size(); ++i)
        if (portPaths_[i] == nameOrPath) return static_cast<int>(i);
    return -1;
}

TMyCommByteSize TSerialSetDlg::ByteSizeOf(const std::string& item) { return ValueOf(kByteSizes, item); }
TMyCommParity TSerialSetDlg::ParityOf(const std::string& item) { return ValueOf(kParities, item); }
TMyCommStopBits TSerialSetDlg::StopBitsOf(const std::string& item) { return ValueOf(kStopBits, item); }
TMyCommFlowControls TSerialSetDlg::FlowControlsOf(const std::string& item) { return ValueOf(kFlowControls, item); }

void TSerialSetDlg::Button1Click() {
    // In this order: a port already open takes each line setting as it is written.
    myComm_.SetMyCommName(PortPath(cmbPort.ItemIndex));
    myComm_.SetBaudRate(static_cast<std::uint32_t>(std::stoul(cmbSpeed.Text())));
    myComm_.SetByteSize(ByteSizeOf(cmbData.Text()));
    myComm_.SetParity(ParityOf(cmbParity.Text()));
    myComm_.SetStopBits(StopBitsOf(cmbStop.Text()));
    myComm_.SetFlowControls(FlowControlsOf(rgFlow.Text()));
    Close();
}
