#pragma once
// The composition root: creates every window of the program once, in the program's order,
// wires their references, and runs the wizard until the main window closes. The GUI builds it
// over the Qt loop and views; tests build it over the virtual loop and a scripted operator.

#include <memory>

#include "AppServices.h"
#include "WizardWindows.h"

class ConsoleChannel;
class DeviceChannel;
class LoginAccount;
class TProductDlg;
class TStartDlg;
class TStatusDlg;
class TLoginDlg;
class TProgressDlg;
class TCompactionDlg;
class TSelectDlg;
class TSerialSetDlg;
class TTFTPSet;
class SerialPortSource;

class Program {
public:
    // The application's title.
    static constexpr const char* kTitle = "Tessarine";
    // The name of the single-instance lock.
    static constexpr const char* kInstanceLock = "verodize";

    Program(const AppServices& services, const StartupInfo& startup);
    ~Program();

    TProductDlg& ProductDlg() { return *productDlg_; }
    TStartDlg& StartDlg() { return *startDlg_; }
    TStatusDlg& StatusDlg() { return *statusDlg_; }
    TLoginDlg& LoginDlg() { return *loginDlg_; }
    TProgressDlg& ProgressDlg() { return *progressDlg_; }
    // The console channel: the telnet client and the serial port, created once before the
    // status window; the login, status and serial settings windows are given it.
    ConsoleChannel& Channel() { return *channel_; }
    TCompactionDlg& CompactionDlg() { return *compactionDlg_; }
    TSelectDlg& SelectDlg() { return *selectDlg_; }
    TSerialSetDlg& SerialSetDlg() { return *serialSetDlg_; }
    TTFTPSet& TFTPSet() { return *tftpSet_; }
    WizardWindows& Windows() { return windows_; }

    // Shows the main window, the only one visible at start.
    void Start();
    // Runs the loop until the main window has closed.
    void Run();
    bool Ended() const;
    // What the program ends with: 1 after a failed install, so that a script or a launcher can
    // tell; 0 otherwise.
    int ExitStatus() const;

    // A later start of the program asked to see this one.
    void RaiseRequested();

private:
    AppServices services_;
    WizardWindows windows_;
    std::unique_ptr<TProductDlg> productDlg_;
    std::unique_ptr<TStartDlg> startDlg_;
    std::unique_ptr<ConsoleChannel> channel_;
    std::unique_ptr<DeviceChannel> channelLink_;
    std::unique_ptr<LoginAccount> loginAccount_;
    std::unique_ptr<TStatusDlg> statusDlg_;
    std::unique_ptr<TLoginDlg> loginDlg_;
    std::unique_ptr<TProgressDlg> progressDlg_;
    std::unique_ptr<TCompactionDlg> compactionDlg_;
    std::unique_ptr<TSelectDlg> selectDlg_;
    std::unique_ptr<TSerialSetDlg> serialSetDlg_;
    std::unique_ptr<TTFTPSet> tftpSet_;
    std::unique_ptr<SerialPortSource> systemSerialPorts_;  // when the services name no port list
};
