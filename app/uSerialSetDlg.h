#pragma once
// The serial port settings window: port, speed, data bits, parity, stop bits and flow control
// of the serial line the install uses on the serial control path. OK writes them straight into
// the serial port component; Cancel leaves the component as it was. Opened, not modal, from
// the connection window; nothing is stored between runs. The port list holds COM1 to COM8 and
// after them the ports the system reports (USB adapters, COM9 and higher), read once when the
// window is made.

#include "PickList.h"
#include "platform/serial/SerialPorts.h"
#include "platform/ui/Form.h"
#include "transport/MyCommTypes.h"

class TMyComm;

class TSerialSetDlg : public Form {
public:
    static constexpr const char* kCaption = "ｼﾘｱﾙﾎﾟｰﾄの設定";
    static constexpr const char* kLabel1 = "ﾎﾟｰﾄ:";
    static constexpr const char* kSpeedBox = "通信速度";
    static constexpr const char* kLineBox = "接続設定";
    static constexpr const char* kDataLabel = "ﾃﾞｰﾀﾋﾞｯﾄ:";
    static constexpr const char* kParityLabel = "ﾊﾟﾘﾃｨ:";
    static constexpr const char* kStopLabel = "ｽﾄｯﾌﾟﾋﾞｯﾄ:";
    static constexpr const char* kFlowBox = "ﾌﾛｰ制御";
    static constexpr const char* kButton1 = "OK";
    static constexpr const char* kButton2 = "キャンセル";

    // The selections are made here, once; showing the window again keeps the operator's.
    // myComm: the console channel's serial port, which OK writes to; ports: the system's ports
    // beyond COM1 to COM8.
    TSerialSetDlg(EventLoop& loop, TMyComm& myComm, const SerialPortSource& ports);

    PickList cmbPort;
    PickList cmbSpeed;
    PickList cmbData;
    PickList cmbParity;
    PickList cmbStop;
    PickList rgFlow;

    // The operator picks an item of one of the lists above.
    void Pick(PickList& list, int index);

    // What the component opens for an item of cmbPort: the item itself for COM1 to COM8, the
    // device for a port the system reported ("" off the list).
    std::string PortPath(int index) const;
    // The item of cmbPort shown as name or opening path, -1 when none is.
    int PortIndexOf(const std::string& nameOrPath) const;

    // What each choice of the lists means to the component.
    static TMyCommByteSize ByteSizeOf(const std::string& item);
    static TMyCommParity ParityOf(const std::string& item);
    static TMyCommStopBits StopBitsOf(const std::string& item);
    static TMyCommFlowControls FlowControlsOf(const std::string& item);

    void Button1Click();
    void Button2Click() { Close(); }

private:
    TMyComm& myComm_;
    std::vector<std::string> portPaths_;  // one per item of cmbPort
};
