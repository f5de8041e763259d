/*
 * Builds the reply texts of the simulated router's show commands from state passed in by the
 * caller; nothing here changes that state. Each function appends lines to one string, with Format
 * for fixed columns and Dotted for label and value lines. Column positions, rules and word order
 * are part of the contract, since the reader of a reply finds its values by them. Dates and times
 * come from the local clock at the moment of the call.
 */
#include "Replies.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace replies {

namespace {

const char* const kRule80 =
    "--------------------------------------------------------------------------------\r\n";
// The flash reply's end is recognised by this rule of exactly 38 hyphens.
const char* const kRule38 = "--------------------------------------\r\n";

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    // vsnprintf cuts a longer result to 511 characters without an error, so text of unbounded
    // length, such as sysExtra, is appended to the reply directly instead.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

void LocalTime(const std::time_t& t, std::tm& tm) {
#ifdef _WIN32
    // The Windows function takes its two arguments in the opposite order to the POSIX one.
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
}

std::string Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    LocalTime(t, tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d-%b-%Y", &tm);
    return buf;
}

std::string NowTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    LocalTime(t, tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

// A label, a dotted leader to column 32 and the value.
std::string Dotted(const std::string& label, const std::string& value, int indent = 1) {
    std::string line(static_cast<std::size_t>(indent), ' ');
    // For "files" with indent 1 the line is 7 characters long here, so 24 dots follow and the
    // value starts after 32 characters. A label that already reaches 31 characters gets no dots,
    // and its value moves right.
    line += label + " ";
    while (line.size() < 31) line += '.';
    return line + " " + value + "\r\n";
}

std::string OrNone(const std::string& s) { return s.empty() ? "none" : s; }

}  // namespace

std::string ShowSystem(const Scenario& sc, const InstallInfo& install, std::int64_t uptimeMs) {
    // What runs now wins over the scenario's starting values, each part on its own: release 2.4.0
    // and patch 01 give "2.4.0-01", exactly eight characters.
    const std::string version = (install.runningRelease.empty() ? sc.release : install.runningRelease) + "-" +
                                (install.runningPatch.empty() ? sc.patch : install.runningPatch);
    // The date is read once, so that all lines of the reply agree even when midnight passes.
    const std::string date = Today();
    std::string r;
    r += Format("System Status                                   Time %s Date %s.\r\n", NowTime().c_str(),
                date.c_str());
    r += "\r\n";
    r += "Board       ID  Bay Board Name                      Rev   Serial number\r\n";
    // The model is the third word of this line: the bay column stays empty.
    r += Format("Base       291      %-33s M2-1  61802742\r\n", sc.product.c_str());
    r += kRule80;
    // "DRAM" is followed by two characters and the size right-aligned in six.
    r += Format("Memory -  DRAM :%6s kB   FLASH :%6s kB\r\n", sc.memory.c_str(), sc.flashSize.c_str());
    r += kRule80;
    r += "SysDescription\r\n";
    r += Format("%s Router software version %s %s\r\n", sc.product.c_str(), version.c_str(), date.c_str());
    r += "SysContact\r\n\r\n";
    r += "SysLocation\r\n\r\n";
    r += Format("SysName\r\n%s\r\n", sc.sysName.c_str());
    // Ticks are hundredths of a second. An uptime of 3725000 ms prints as "372500 ( 01:02:05 )";
    // hours are not wrapped into days and simply grow past two digits.
    const long long ticks = static_cast<long long>(uptimeMs / 10);
    const long long secs = uptimeMs / 1000;
    r += Format("SysUpTime\r\n%lld ( %02lld:%02lld:%02lld )\r\n", ticks, secs / 3600, (secs / 60) % 60, secs % 60);
    r += kRule80;
    // The version is read from the eight characters after "Version: ", cut at "-"; the
    // patch level is the two characters after that "-".
    r += Format("Software Version: %s %s\r\n", version.c_str(), date.c_str());
    r += Format("Release Version : %s %s\r\n", version.c_str(), date.c_str());
    // These two lines name the files of the current install, whereas the version lines above tell
    // the levels that run.
    r += Format("Release File    : %s\r\n", OrNone(install.currentRelease).c_str());
    r += Format("Patch Installed : %s\r\n", OrNone(install.currentPatch).c_str());
    r += "Territory       : japan\r\n";
    r += "Main PSU        : On       RPS Monitor : Off\r\n";
    if (sc.securityLine) r += Format("Security Mode   : %s\r\n", sc.security ? "Enabled" : "Disabled");
    if (!sc.sysExtra.empty()) r += sc.sysExtra + "\r\n";
    return r;
}

std::string ShowFiles(const Flash& flash, const std::string& pattern, const std::vector<std::string>& alsoListed) {
    // Match returns copies, so the names added below appear in this listing only and never enter
    // the flash.
    auto files = flash.Match(pattern);
    // A name that fits the pattern is left to Match, which keeps a stored file from being listed
    // twice. The others get a listed size of 1024.
    for (const auto& name : alsoListed)
        if (!Flash::Matches(pattern, name)) files.push_back({name, 1024, 0, {}});
    if (files.empty()) return "No files found.\r\n";
    std::string r;
    r += "Filename                Device   Size        Created               Locks\r\n";
    r += "------------------------------------------------------------------------\r\n";
    // Files carry no creation time, so every row shows today's date.
    const std::string date = Today();
    for (const auto& f : files) {
        // The size is the first word after the device name "flash".
        r += Format("%-23s flash    %-11lld %s 09:00:00  0\r\n", f.name.c_str(), static_cast<long long>(f.size),
                    date.c_str());
    }
    r += "------------------------------------------------------------------------\r\n";
    return r;
}

std::string ShowFlash(const Flash& flash, const Scenario& sc, bool compacting, int compactions) {
    std::string r;
    r += "FFS info:\r\n";
    r += "\r\n";
    // The operation comes from the caller because Flash itself does not know whether a compaction
    // is running.
    r += Dotted("global operation", compacting ? "compaction" : "none");
    r += Dotted("compaction count", std::to_string(compactions));
    // With this fault the whole line is missing, not just its value.
    if (!sc.faults.noEstimate) {
        // Deleted files waiting for a compaction may change what the router expects it to take.
        const int seconds = sc.compactionReclaim >= 0 && flash.Reclaimable() > 0 ? sc.compactionReclaim : sc.compaction;
        // The scenario's text replaces the complete value, including the word "seconds".
        r += Dotted("est compaction time",
                    sc.compactionText.empty() ? std::to_string(seconds) + " seconds" : sc.compactionText);
    }
    r += Dotted("files", std::to_string(flash.Files().size()) + " (" + std::to_string(flash.Used()) + " bytes)");
    // Free and reclaimable are separate amounts: a deleted file's bytes show under reclaimable and
    // count as free only after a compaction.
    r += Dotted("free", std::to_string(flash.Free()) + " bytes");
    r += Dotted("reclaimable", std::to_string(flash.Reclaimable()) + " bytes");
    r += kRule38;
    return r;
}

std::string ShowLoad(const LoadInfo& load, bool noLastMessage) {
    std::string r;
    r += "Load Information\r\n";
    r += "------------------------------------------------------------------------\r\n";
    // The status is what follows the first ". " after "Status", up to the line's end.
    r += Dotted("Status", load.status, 0);
    r += Dotted("Load Type", "Flash", 0);
    // Before the first load the names are empty and print as "none", so the line always has a
    // value after its dots.
    r += Dotted("File Name", OrNone(load.fileName), 0);
    r += Dotted("Server", OrNone(load.server), 0);
    r += Dotted("Destination", "Flash", 0);
    r += Dotted("Bytes received", std::to_string(load.bytes), 0);
    if (!noLastMessage) r += Dotted("Last Message", load.lastMessage, 0);
    r += "------------------------------------------------------------------------\r\n";
    return r;
}

std::string ShowInstall(const InstallInfo& install, const std::string& note) {
    std::string r;
    r += "Install Information\r\n";
    // The note pushes the following lines down by one, so a reader cannot rely on fixed line
    // numbers.
    if (!note.empty()) r += note + "\r\n";
    r += "------------------------------------------------------------------------\r\n";
    r += "Current install\r\n";
    r += Dotted("Release", OrNone(install.currentRelease), 2);
    r += Dotted("Patch", OrNone(install.currentPatch), 2);
    r += "Preferred install\r\n";
    r += Dotted("Release", OrNone(install.preferredRelease), 2);
    r += Dotted("Patch", OrNone(install.preferredPatch), 2);
    r += "Default install\r\n";
    // The default install is fixed text and does not depend on the scenario.
    r += Dotted("Release", "EPROM", 2);
    r += Dotted("Patch", "none", 2);
    r += "------------------------------------------------------------------------\r\n";
    return r;
}

// The login count is passed in because it belongs to the router's running state, not to the
// scenario's account.
std::string ShowUser(const ScenarioUser& user, int logins) {
    std::string r;
    r += Format("Username: %s\r\n", user.name.c_str());
    // The privilege is read up to the first two-space gap after "Privilege: ".
    r += Format("  Status: enabled    Privilege: %s    Telnet: yes    Login: yes\r\n", user.privilege.c_str());
    r += Format("  Logins: %-8d Fails: 0        Sent: 0        Rcvd: 0\r\n", logins);
    r += "  Authentications: 0        Fails: 0\r\n";
    return r;
}

std::string FileSystemCheck(const Flash& flash) {
    std::string r;
    r += "Flash file system check\r\n";
    // Only the number of files is real; the error count is always 0.
    r += Dotted("files checked", std::to_string(flash.Files().size()));
    r += Dotted("errors", "0");
    r += "The flash file system is consistent.\r\n";
    return r;
}

}  // namespace replies
