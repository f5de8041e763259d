#pragma once
// What the windows of the wizard are given by the composition root: the loop and the
// operator-facing services, and what the program was started with.

#include <cstdint>
#include <string>
#include <vector>

class Clock;
class Dialogs;
class EventLoop;
class FileDialog;
class HostInfo;
class IcmpEcho;
class Screen;
class SerialPortSource;

struct AppServices {
    EventLoop& loop;
    Dialogs& dialogs;
    Screen& screen;
    FileDialog& fileDialog;
    const Clock& clock;
    const HostInfo& host;
    // The connection window's reachability check; without one its OK reports an error.
    IcmpEcho* echo = nullptr;
    // The serial ports the system reports for the serial settings window; none given: the
    // system's own.
    const SerialPortSource* serialPorts = nullptr;
};

struct StartupInfo {
    std::vector<std::string> args;  // command-line arguments after the program's name
    std::string currentFolder;      // current at start; becomes StartupDir
    std::string executableFolder;   // the program's own folder
    std::string tempFolder;         // where logs go when the start folder refuses them
    // The router's telnet port and the port the program's TFTP server listens on; a lab moves
    // them to reach a simulated router without privileges.
    std::uint16_t telnetPort = 23;
    std::uint16_t tftpPort = 69;
};
