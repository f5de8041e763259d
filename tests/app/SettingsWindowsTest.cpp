// The serial port and TFTP server settings windows and what they write into their components.

#include <gtest/gtest.h>

#include "app/TFTPSetDlg.h"
#include "app/uSerialSetDlg.h"
#include "platform/loop/VirtualLoop.h"
#include "transport/MyComm.h"
#include "transport/TFTPsrv.h"

namespace {

struct Serial {
    VirtualLoop loop;
    TMyComm comm{loop};
    TSerialSetDlg dlg{loop, comm};
};

TEST(SerialSettings, StartsOnTheDesignedSelectionsAndOKWithoutChangeSwitchesOnRtsCts) {
    Serial s;
    EXPECT_EQ(s.dlg.Caption(), "ｼﾘｱﾙﾎﾟｰﾄの設定");
    EXPECT_EQ(s.dlg.cmbPort.Items,
              (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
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
    const TMyCommByteSize sizes[] = {cbs4, cbs5, cbs6, cbs7, cbs8};
    const TMyCommParity parities[] = {cpEven, cpOdd, cpNone, cpMark, cpSpace};
    const TMyCommStopBits stops[] = {csb1, csb15, csb2};
    const TMyCommFlowControls flows[] = {{}, {cfXonXoff}, {cfRtsCts}, {cfXonXoff, cfRtsCts}};
    const std::uint32_t speeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                    19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

    // Walk each list through all of its items, the others wrapping round, OK after every pick.
    for (int i = 0; i < 16; ++i) {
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
    s.dlg.Pick(s.dlg.cmbPort, -1);
    EXPECT_EQ(s.dlg.cmbPort.Text(), "COM8");
}

TEST(SerialSettings, CancelLeavesThePortAndKeepsTheUnappliedPicks) {
    Serial s;
    s.dlg.Show();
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
    EXPECT_EQ(t.errors, (std::vector<std::string>{"'four' is not a valid integer value"}));
    EXPECT_TRUE(t.dlg.Visible()) << "the window stays open";
    EXPECT_EQ(t.server.GetMaxTimeout(), 7);
    EXPECT_EQ(t.server.GetMaxRetry(), 4);

    // A word in the time-out applies nothing.
    t.dlg.SetTimeout("");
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
    t.dlg.Show();
    EXPECT_EQ(t.dlg.Timeout(), "10");
    EXPECT_EQ(t.dlg.Retry(), "4");
}

TEST(TftpSettings, IntegerConversion) {
    EXPECT_EQ(StrToInt("0"), 0);
    EXPECT_EQ(StrToInt("+15"), 15);
    EXPECT_EQ(StrToInt("  -3"), -3);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", " ", "-", "1.5", "1e3", "12a", "2147483648", "-2147483649", "99999999999999999999", "１"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

}  // namespace
