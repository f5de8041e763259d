#pragma once
// Router replies in the forms the reply parsers accept, as they stand in a reply buffer (line
// ends already CR LF, the command echo first, the prompt last). A simulated router that prints
// these forms is understood by the install sequence; the parser tests and the fuzz seeds use them.
//
// What the parsers rely on:
//   sh sys    "Release Version" / "Software Version" lines: ": " then the version, "-", two
//             patch digits, all within 8 characters (2.7.1-03). "DRAM :" followed by the size
//             right-aligned in 6 characters. "SysDescription" present; the model is the third
//             word of the fourth line of the text handed over (the sequence hands over the text
//             from "System Status" on, whose fourth line is the base board line) and must be
//             followed by a space.
//   sh user=  "Username: <name>", then "Privilege: <privilege>" followed by two spaces.
//   sh file   a "Filename" heading line and one rule line, then one line per file: the name first,
//             then "flash", then the size followed by a space; the prompt last.
//   sh load   a "Status" line with a dotted leader: "Status ....... Load Complete" CR LF, and
//             "Last Message" further down.
//   sh flash  "label ..... value" lines; the value is what follows the line's last ".".

namespace samples {

inline constexpr const char* kShSys =
    "sh sys\r\n"
    "\r\n"
    "Router System Status                                    Time 10:21:33 Date 14-Mar-2003.\r\n"
    "Board       ID  Bay Board Name                          Rev   Serial number\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Base        83      VX300-20 Base Board                 M2-0  52342101\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Memory - DRAM : 16384 kB   FLASH :  8192 kB\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "SysDescription\r\n"
    "Router software version 2.7.1-03 14-Mar-2003\r\n"
    "SysContact\r\n"
    "\r\n"
    "SysLocation\r\n"
    "\r\n"
    "SysName\r\n"
    "vx300\r\n"
    "SysUpTime\r\n"
    "1234567 ( 03:25:45 )\r\n"
    "Boot Image         : bbr-1.6.0.bin size 184336 04-Jan-2003\r\n"
    "Release Version    : 2.7.1-03 14-Mar-2003\r\n"
    "Patch Installed    : Release patch 03\r\n"
    "Software Version   : 2.7.1-03 14-Mar-2003\r\n"
    "Territory          : japan\r\n"
    "Help File          : 27-271.hlp\r\n"
    "\r\n"
    "Configuration\r\n"
    "Boot configuration file: boot.cfg (exists)\r\n"
    "Current configuration: boot.cfg\r\n"
    "\r\n"
    "Security Mode      : Disabled\r\n"
    "\r\n"
    "Manager > ";

inline constexpr const char* kShUser =
    "sh user=manager\r\n"
    "\r\n"
    "User Authentication Database\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Username: manager (Manager Account)\r\n"
    "  Status: enabled     Privilege: Sec Off      Telnet: yes   Login: yes\r\n"
    "  Logins: 3           Fails: 0                Sent: 0       Rcvd: 0\r\n"
    "  Authentications: 0  Fails: 0\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "\r\n"
    "Manager > ";

inline constexpr const char* kShFileRez =
    "sh file=*.rez\r\n"
    "\r\n"
    "Filename        Device     Size     Created              Locks\r\n"
    "-----------------------------------------------------------------\r\n"
    "27-271.rez      flash      3456789  14-Mar-2003 09:12:44    0\r\n"
    "-----------------------------------------------------------------\r\n"
    "\r\n"
    "Manager > ";

inline constexpr const char* kShFileNone =
    "sh file=*.paz\r\n"
    "\r\n"
    "No files found.\r\n"
    "\r\n"
    "Manager > ";

inline constexpr const char* kShLoad =
    "sh load\r\n"
    "\r\n"
    "Load Information\r\n"
    "----------------------------------------------------------------------\r\n"
    "Status ............................ Load Complete\r\n"
    "Load Type ......................... Download to flash\r\n"
    "Server ............................ 127.0.0.1\r\n"
    "Filename .......................... 27-271.rez\r\n"
    "Destination ....................... FLASH\r\n"
    "Bytes transferred ................. 3456789\r\n"
    "Last Message:\r\n"
    "  File transfer successfully completed.\r\n"
    "----------------------------------------------------------------------\r\n"
    "\r\n"
    "Manager > ";

inline constexpr const char* kShFlash =
    "sh flash\r\n"
    "\r\n"
    "FFS info:\r\n"
    " global operation ...... none\r\n"
    " compaction ............ not required\r\n"
    " est compaction time ... 120 seconds\r\n"
    " files ................. 3565440 bytes (5 files)\r\n"
    " garbage ............... 0 bytes\r\n"
    " free .................. 4519680 bytes\r\n"
    " total ................. 8388608 bytes\r\n"
    "\r\n"
    "Flash chip information\r\n"
    "--------------------------------------\r\n"
    " flash chip count ...... 2\r\n"
    "--------------------------------------\r\n"
    "\r\n"
    "Manager > ";

}  // namespace samples
