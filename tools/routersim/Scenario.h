#pragma once
// What a simulated router is: model and firmware, accounts, flash contents, install
// information, its TFTP client's settings and the faults it injects. Read from an INI
// scenario file; every key is listed in tools/routersim/README.md.

#include <cstdint>
#include <string>
#include <vector>

class IniFile;

struct ScenarioUser {
    std::string name;
    std::string password;
    std::string privilege = "Manager";  // "Manager", "Sec Off" or "User"
};

struct ScenarioFile {
    std::string name;
    std::int64_t size = 0;
};

// The load failures the install sequence tells apart, injected by the scenario.
enum class LoadFault {
    None,
    FileNotFound,
    AccessViolation,
    NoResponse,
    NotForModel,
    HeaderInvalid,
    InsufficientMemory,
    WriteError,
    MustDelete,
    Failed,
    Other,   // a reply that names none of the failures above
    Silent,  // the load never ends and prints nothing more
};

// How "delete install=preferred" fails.
enum class ClearPrefFault {
    None,
    ErrorAndOk,  // an error line and "Operation successful." in one reply
    Error,       // an error line alone
};

// How the router ends the lines it prints.
enum class LineEnds { CrLf, Cr, Lf, LfCr, CrCrLf };

struct ScenarioFaults {
    bool locked = false;             // the device is locked out from the start
    int compactingOnDelete = 0;      // so many deletions start a compaction of their own
    int compactingOnLoad = 0;        // so many loads find the flash compacting and are refused
    LoadFault loadError = LoadFault::None;
    std::string loadErrorFile;       // only loads of this file fail (empty: any file)
    int loadErrorCount = 0;          // so many loads fail, then they succeed (0: all of them)
    std::string loadStatus;          // "sh load" status after a good transfer ("" = Load Complete)
    int loadStatusCount = 0;         // so many good loads show that status (0: all of them)
    bool noLastMessage = false;      // "sh load" has no "Last Message" line
    std::int64_t sizeOffset = 0;     // added to the size a loaded file is listed with
    int sizeOffsetCount = 0;         // so many good loads are listed so (0: all of them)
    bool endlessCompaction = false;  // a started compaction never ends
    bool restartBootsOld = false;    // a restart comes back on the release that ran before it
    bool restartGone = false;        // a restart never comes back
    std::string restartPassword;     // after a restart every account has this password ("": as before)
    bool noEstimate = false;         // "sh flash" has no compaction estimate line
    bool prefNotShown = false;       // "set inst=pref" is acknowledged but "sh inst" does not change
    int prefNotShownCount = 0;       // ... for so many of them (0: all)
    LoadFault setPrefError = LoadFault::None;  // WriteError or InsufficientMemory only
    ClearPrefFault clearPrefError = ClearPrefFault::None;
    int clearPrefErrorCount = 0;     // so many "delete install=preferred" fail (0: all of them)
    int tftpStall = -1;              // the TFTP client falls silent after so many data blocks (-1: never)
    int tftpAbort = -1;              // the TFTP client aborts with an error packet after so many blocks
    int dropInTransfer = -1;         // the console that asked for a load drops after so many of its blocks
    std::string dropAt;              // the connection drops when this command arrives
    int dropAfter = 1;               // ... at its so-maniest arrival
    std::string muteAt;              // the router prints nothing at all for this command ...
    int muteAfter = 1;               // ... from its so-maniest arrival on
    double tftpLoss = 0.0;           // share of received TFTP data packets thrown away
    bool chunks = false;             // replies go out in pieces cut at random places
    int chunkDelayMs = 20;           // longest pause between two pieces
    std::uint32_t seed = 1;          // seed of every random choice
    LineEnds lineEnds = LineEnds::CrLf;
    bool telnetOptions = false;      // option bytes at connect
    bool telnetGoAhead = false;      // a telnet go-ahead after every prompt
    std::string busyAt;              // a command starting so is echoed, then nothing for busyMs ...
    int busyMs = 15000;              // ... before it runs and is answered
    std::string endlessAt;           // a command starting so is answered with lines without end
    // Reply forms the installer must tell apart by their exact words.
    std::string loadErrorText;       // a failing load ends with this text instead of its kind's own
    std::string setPrefErrorText;    // the failing "set install=preferred" says this instead
    std::string clearPrefErrorText;  // the failing "delete install=preferred" (error) says this instead
    // Pauses at fixed places: after the output has shown one of these texts, nothing more
    // leaves for pauseMs (as a slow line or a busy router stops in the middle of a reply).
    std::vector<std::string> pauseAfter;
    int pauseMs = 5000;
};

struct Scenario {
    // [router]
    std::string product = "VX500";
    std::string release = "2.3.0";
    std::string patch = "00";
    std::string memory = "16384";      // DRAM, kB
    std::string flashSize = "16384";   // kB, shown in "sh sys"
    std::string sysName = "router";
    bool security = false;
    bool echo = true;
    bool ack = true;                   // prints "Operation successful." after changes
    bool securityLine = true;          // "sh sys" shows the "Security Mode" line
    int page = 22;                     // page length of a new session (0: no pager)
    std::string sysExtra;              // a line "sh sys" prints after its security mode line
    bool noticePrompt = true;          // the prompt is printed again after a message of its own
    bool emptyLinePrompt = true;       // an empty command line is answered with the prompt
    int lockoutAfter = 3;              // failed logins in a row before the lock (0: never)
    int lockoutTime = 900;             // seconds
    int restartTime = 5;               // seconds the router is away after "restart reb"

    std::vector<ScenarioUser> users;

    // [flash]
    std::vector<ScenarioFile> files;
    std::int64_t freeBytes = 16000000;
    int compaction = 120;              // estimate shown by "sh flash", seconds
    int compactionRun = 30;            // how long a compaction really runs, seconds
    std::vector<std::string> alwaysListed;  // names every file listing shows, whatever its pattern
    std::string compactionText;        // the estimate's value as printed, instead of "N seconds"
    int compactionReclaim = -1;        // estimate while deleted files wait for a compaction (-1: compaction)

    // [install]
    std::string currentRelease;
    std::string currentPatch;
    std::string preferredRelease;
    std::string preferredPatch;
    std::string installNote;           // a line "show install" prints under its heading
    // What runs after a restart ("": what the first lines of the booted files name).
    std::string restartRelease;
    std::string restartPatch;

    // [tftp]
    int tftpTimeout = 5;               // seconds before the client sends its last packet again
    int tftpRetries = 5;
    std::uint16_t tftpPort = 69;
    // The loopback address its fetches come from ("": the address it is reached at), as a
    // router with several interfaces fetches from one it is not known by.
    std::string tftpSource;

    ScenarioFaults faults;

    // Fills a scenario from a parsed file. Unknown sections or keys and bad values are
    // errors, so that a misspelt fault never passes silently.
    static bool FromIni(const IniFile& ini, Scenario& out, std::string& error);
    static bool LoadFile(const std::string& path, Scenario& out, std::string& error);
    static bool Parse(const std::string& text, Scenario& out, std::string& error);

    const ScenarioUser* FindUser(const std::string& name) const;
};

// Names of load faults as written in scenario files ("file_not_found", ...).
bool ParseLoadFault(const std::string& text, LoadFault& out);
