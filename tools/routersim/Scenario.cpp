/*
 * Turns INI text into a checked Scenario. Parse and LoadFile both hand their IniFile to FromIni,
 * which refuses unknown sections, then runs the section readers in a fixed order and reads the
 * user sections last. The order matters, because the install defaults come from the file list that
 * the flash section has just filled. The readers share SectionReader, which leaves a default in
 * place when a key is absent and keeps the first failure's text. The result is built in a local
 * Scenario and moved to the caller only on success, so a failed read leaves the caller's copy as
 * it was.
 */
#include "Scenario.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "IniFile.h"
#include "platform/net/Socket.h"
#include "platform/text/Text.h"

namespace {

// Reads one section's keys and reports the first bad one.
class SectionReader {
public:
    // Keeps references to the ini and the error string, so both must outlive the reader. The error
    // string is written only when something fails.
    SectionReader(const IniFile& ini, std::string section, std::string& error)
        : ini_(ini), section_(std::move(section)), error_(error) {}

    // Once false it stays false; a later good key doesn't reset it.
    bool Ok() const { return ok_; }

    // An absent key leaves out alone, so whatever the caller put there beforehand serves as the
    // default.
    void String(const char* key, std::string& out) {
        Use(key);
        if (ini_.Has(section_, key)) out = ini_.Get(section_, key);
    }

    // Case doesn't matter, so "ON" and "Yes" both count. Any other value, an empty one included,
    // fails and leaves out unchanged.
    void Bool(const char* key, bool& out) {
        Use(key);
        if (!ini_.Has(section_, key)) return;
        std::string v = text::LowerCase(ini_.Get(section_, key));
        if (v == "on" || v == "yes" || v == "true" || v == "1")
            out = true;
        else if (v == "off" || v == "no" || v == "false" || v == "0")
            out = false;
        else
            Fail(key, "expected on or off");
    }

    // Both limits are allowed values. Text that isn't a number and a number out of range give the
    // same message, and out then keeps its old value.
    void Int(const char* key, std::int64_t& out, std::int64_t min, std::int64_t max) {
        Use(key);
        if (!ini_.Has(section_, key)) return;
        std::int64_t v = 0;
        if (!ParseInt(ini_.Get(section_, key), v) || v < min || v > max)
            Fail(key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        else
            out = v;
    }

    // Starts from the current value, so an absent or bad key writes the same number back. The cast
    // loses nothing, since an accepted value lies between two int limits.
    void Int(const char* key, int& out, int min, int max) {
        std::int64_t v = out;
        Int(key, v, min, max);
        out = static_cast<int>(v);
    }

    // Later failures are dropped, so a caller can read a whole section in a row, check Ok once at
    // the end and still report the earliest problem.
    void Fail(const std::string& key, const std::string& why) {
        if (!ok_) return;
        ok_ = false;
        error_ = "[" + section_ + "] " + key + ": " + why;
    }

    // Every key of the section must have been asked for.
    void CheckUnknown() {
        // Call this after the last read of the section, or a valid key not yet asked for is
        // reported as unknown. The names in used_ are lower case, so the match relies on Keys
        // giving lower-case names too.
        for (const auto& k : ini_.Keys(section_)) {
            if (!used_.count(k)) {
                Fail(k, "unknown key");
                return;
            }
        }
    }

    // Accepts a sign and leading blanks, as strtoll does, but nothing after the digits: "12"
    // passes and "12x" fails. On failure v is left untouched.
    static bool ParseInt(const std::string& s, std::int64_t& v) {
        if (s.empty()) return false;
        // strtoll never clears errno itself, so an old value would make a good number look like an
        // overflow.
        errno = 0;
        char* end = nullptr;
        long long r = std::strtoll(s.c_str(), &end, 10);
        if (errno != 0 || *end != '\0') return false;
        v = r;
        return true;
    }

private:
    // Records the key even when the section lacks it; only having been asked for makes a key
    // known.
    void Use(const char* key) { used_.insert(text::LowerCase(key)); }

    const IniFile& ini_;
    std::string section_;
    std::string& error_;
    std::set<std::string> used_;
    bool ok_ = true;
};

// Stricter than ParseInt: a sign or a blank fails, and so does an empty string.
bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Splits at commas, trims the items and drops empty ones, so "a, ,b" gives "a" and "b".
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // With "a,b" (size 3) start goes 0, 2, 4. The last item sets comma to the size, so start ends
    // one past it and the loop stops.
    while (start <= s.size()) {
        auto comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        std::string item = text::Trim(s.substr(start, comma - start));
        if (!item.empty()) out.push_back(item);
        start = comma + 1;
    }
    return out;
}

bool ReadRouter(const IniFile& ini, Scenario& sc, std::string& error) {
    SectionReader r(ini, "router", error);
    r.String("product", sc.product);
    r.String("release", sc.release);
    r.String("patch", sc.patch);
    r.String("memory", sc.memory);
    r.String("flash", sc.flashSize);
    r.String("name", sc.sysName);
    r.Bool("security", sc.security);
    r.Bool("echo", sc.echo);
    r.Bool("ack", sc.ack);
    r.Bool("security_line", sc.securityLine);
    r.Int("page", sc.page, 0, 500);
    r.Int("lockout_after", sc.lockoutAfter, 0, 1000);
    r.Int("lockout_time", sc.lockoutTime, 0, 86400);
    r.Int("restart_time", sc.restartTime, 0, 3600);
    r.String("sys_extra", sc.sysExtra);
    r.Bool("notice_prompt", sc.noticePrompt);
    r.Bool("empty_line_prompt", sc.emptyLinePrompt);
    r.CheckUnknown();
    // Stops here on a bad or unknown key, so the format checks below see only values that were
    // read without error.
    if (!r.Ok()) return false;
    // "sh sys" prints these into fixed columns that the reply parsers read by position.
    if (sc.product.empty() || sc.product.find(' ') != std::string::npos)
        r.Fail("product", "expected one word");
    else if (sc.release.empty() || sc.release.size() > 7 || sc.release.find_first_not_of("0123456789.") != std::string::npos)
        r.Fail("release", "expected numbers joined by dots, at most 7 characters");
    else if (!AllDigits(sc.patch) || sc.patch.size() > 2)
        r.Fail("patch", "expected one or two digits");
    else if (!AllDigits(sc.memory) || sc.memory.size() > 6)
        r.Fail("memory", "expected up to 6 digits (kB)");
    else if (!AllDigits(sc.flashSize) || sc.flashSize.size() > 6)
        r.Fail("flash", "expected up to 6 digits (kB)");
    // Pads to two digits, so "5" becomes "05".
    if (sc.patch.size() == 1) sc.patch = "0" + sc.patch;
    return r.Ok();
}

// Fills the file list that ReadInstall searches for its default release, so it has to run first.
bool ReadFlash(const IniFile& ini, Scenario& sc, std::string& error) {
    SectionReader r(ini, "flash", error);
    std::string files;
    // Tells an absent key from one without items: absent keeps the scenario's default files, while
    // a present key replaces them, if need be with an empty list.
    bool haveFiles = ini.Has("flash", "files");
    r.String("files", files);
    r.Int("free", sc.freeBytes, 0, std::int64_t(1) << 40);
    r.Int("compaction", sc.compaction, 0, 86400);
    r.Int("compaction_run", sc.compactionRun, 0, 86400);
    std::string alwaysListed;
    r.String("always_listed", alwaysListed);
    r.String("compaction_text", sc.compactionText);
    r.Int("compaction_reclaim", sc.compactionReclaim, -1, 86400);
    r.CheckUnknown();
    if (!r.Ok()) return false;
    // Unlike the file list, this one is emptied even when its key is absent.
    sc.alwaysListed.clear();
    for (const auto& item : SplitList(alwaysListed)) {
        const std::string name = text::Trim(item);
        if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
            r.Fail("always_listed", "expected file names separated by commas, got \"" + item + "\"");
            return false;
        }
        sc.alwaysListed.push_back(name);
    }
    if (!haveFiles) return true;
    sc.files.clear();
    for (const auto& item : SplitList(files)) {
        // The last colon separates the size, so a name may itself hold one: "a:b.rez:100" is the
        // file "a:b.rez" of 100 bytes.
        auto colon = item.rfind(':');
        std::int64_t size = 0;
        std::string name = text::Trim(item.substr(0, colon == std::string::npos ? item.size() : colon));
        // The missing colon has to be tested first: npos + 1 wraps to 0, and the whole item would
        // then be parsed as a size.
        if (colon == std::string::npos || name.empty() ||
            !SectionReader::ParseInt(text::Trim(item.substr(colon + 1)), size) || size < 0 ||
            name.find_first_of(" \t") != std::string::npos) {
            r.Fail("files", "expected name:size items separated by commas, got \"" + item + "\"");
            return false;
        }
        sc.files.push_back({name, size});
    }
    return true;
}

bool ReadInstall(const IniFile& ini, Scenario& sc, std::string& error) {
    SectionReader r(ini, "install", error);
    // Without an [install] section the router runs its first release file and prefers it.
    std::string firstRelease;
    // The first match in list order wins. With no match the name stays empty, and so does the
    // default for the current release.
    for (const auto& f : sc.files) {
        if (text::Pos(".rez", text::LowerCase(f.name)) > 0) {
            firstRelease = f.name;
            break;
        }
    }
    sc.currentRelease = firstRelease;
    r.String("current_release", sc.currentRelease);
    r.String("current_patch", sc.currentPatch);
    // Copied only after the current values have been read, so a section that sets just
    // current_release prefers that same file. The two reads that follow override the copies.
    sc.preferredRelease = sc.currentRelease;
    sc.preferredPatch = sc.currentPatch;
    r.String("preferred_release", sc.preferredRelease);
    r.String("preferred_patch", sc.preferredPatch);
    r.String("note", sc.installNote);
    r.String("restart_release", sc.restartRelease);
    r.String("restart_patch", sc.restartPatch);
    r.CheckUnknown();
    // The restart values are checked only when set, as both may stay empty.
    if (!r.Ok()) return false;
    // The system reply prints them into the columns the reply parsers read by position.
    if (!sc.restartRelease.empty() &&
        (sc.restartRelease.size() > 7 || sc.restartRelease.find_first_not_of("0123456789.") != std::string::npos))
        r.Fail("restart_release", "expected numbers joined by dots, at most 7 characters");
    else if (!sc.restartPatch.empty() && (!AllDigits(sc.restartPatch) || sc.restartPatch.size() > 2))
        r.Fail("restart_patch", "expected one or two digits");
    if (sc.restartPatch.size() == 1) sc.restartPatch = "0" + sc.restartPatch;
    return r.Ok();
}

bool ReadTftp(const IniFile& ini, Scenario& sc, std::string& error) {
    SectionReader r(ini, "tftp", error);
    r.Int("timeout", sc.tftpTimeout, 1, 255);
    r.Int("retries", sc.tftpRetries, 0, 100);
    // Read through an int, as the reader has no 16-bit overload. The range 1 to 65535 makes the
    // cast back exact.
    int port = sc.tftpPort;
    r.Int("port", port, 1, 65535);
    sc.tftpPort = static_cast<std::uint16_t>(port);
    r.String("source", sc.tftpSource);
    // A simulated router sends from loopback alone.
    std::uint32_t ip = 0;
    if (!sc.tftpSource.empty() && (!SocketAddress::ParseIp(sc.tftpSource, ip) || (ip >> 24) != 127))
        r.Fail("source", "expected a loopback address (127.x.y.z)");
    r.CheckUnknown();
    return r.Ok();
}

// Values that need converting are first read into local strings and interpreted only after the
// unknown-key check has passed.
bool ReadFaults(const IniFile& ini, Scenario& sc, std::string& error) {
    SectionReader r(ini, "faults", error);
    ScenarioFaults& f = sc.faults;
    r.Bool("locked", f.locked);
    r.Int("compacting_on_delete", f.compactingOnDelete, 0, 1000000);
    r.Int("compacting_on_load", f.compactingOnLoad, 0, 1000000);
    std::string loadError, setPrefError, lineEnds, loss;
    r.String("load_error", loadError);
    r.String("load_error_file", f.loadErrorFile);
    r.Int("load_error_count", f.loadErrorCount, 0, 1000000);
    r.String("load_status", f.loadStatus);
    r.Int("load_status_count", f.loadStatusCount, 0, 1000000);
    r.Bool("no_last_message", f.noLastMessage);
    r.Int("size_offset", f.sizeOffset, -(std::int64_t(1) << 40), std::int64_t(1) << 40);
    r.Int("size_offset_count", f.sizeOffsetCount, 0, 1000000);
    r.Bool("endless_compaction", f.endlessCompaction);
    r.Bool("restart_boots_old", f.restartBootsOld);
    r.Bool("restart_gone", f.restartGone);
    r.String("restart_password", f.restartPassword);
    r.Bool("no_estimate", f.noEstimate);
    r.Bool("pref_not_shown", f.prefNotShown);
    r.Int("pref_not_shown_count", f.prefNotShownCount, 0, 1000000);
    r.String("set_pref_error", setPrefError);
    std::string clearPrefError;
    r.String("clear_pref_error", clearPrefError);
    r.Int("clear_pref_error_count", f.clearPrefErrorCount, 0, 1000000);
    r.Int("tftp_stall", f.tftpStall, 0, 65535);
    r.Int("tftp_abort", f.tftpAbort, 0, 65535);
    r.Int("drop_in_transfer", f.dropInTransfer, 0, 65535);
    r.String("drop_at", f.dropAt);
    r.Int("drop_after", f.dropAfter, 1, 1000000);
    r.String("mute_at", f.muteAt);
    r.Int("mute_after", f.muteAfter, 1, 1000000);
    r.String("tftp_loss", loss);
    r.Bool("chunks", f.chunks);
    r.Int("chunk_delay", f.chunkDelayMs, 1, 10000);
    // Widened to 64 bits because the upper limit, 0xFFFFFFFF, doesn't fit an int.
    std::int64_t seed = f.seed;
    r.Int("seed", seed, 0, 0xFFFFFFFFll);
    f.seed = static_cast<std::uint32_t>(seed);
    r.String("line_ends", lineEnds);
    r.Bool("telnet_options", f.telnetOptions);
    r.Bool("telnet_go_ahead", f.telnetGoAhead);
    r.String("busy_at", f.busyAt);
    r.Int("busy_ms", f.busyMs, 0, 24 * 3600 * 1000);
    r.String("endless_at", f.endlessAt);
    r.String("load_error_text", f.loadErrorText);
    r.String("set_pref_error_text", f.setPrefErrorText);
    r.String("clear_pref_error_text", f.clearPrefErrorText);
    std::string pauseAfter;
    r.String("pause_after", pauseAfter);
    r.Int("pause", f.pauseMs, 1, 3600000);
    r.CheckUnknown();
    if (!r.Ok()) return false;

    // A "\n" in these texts stands for a line end as the router prints it (CR LF).
    const auto lineBreaks = [](std::string t) {
        // Two characters replace two, so the search resumes at + 2, just past the inserted CR LF.
        for (std::size_t at = t.find("\\n"); at != std::string::npos; at = t.find("\\n", at + 2)) t.replace(at, 2, "\r\n");
        return t;
    };
    f.loadErrorText = lineBreaks(f.loadErrorText);

    // Texts separated by "|", as they may hold commas and blanks.
    f.pauseAfter.clear();
    for (std::size_t from = 0; from <= pauseAfter.size();) {
        std::size_t bar = pauseAfter.find('|', from);
        if (bar == std::string::npos) bar = pauseAfter.size();
        // Trimmed before the line breaks are converted, so a "\n" written at either edge of an
        // item survives as CR LF.
        const std::string item = text::Trim(pauseAfter.substr(from, bar - from));
        if (!item.empty()) f.pauseAfter.push_back(lineBreaks(item));
        from = bar + 1;
    }

    if (!loadError.empty() && !ParseLoadFault(loadError, f.loadError))
        r.Fail("load_error", "unknown load failure \"" + loadError + "\"");
    // Only two of the load failures are accepted here; even "none" is refused, so leave the key
    // out to have no fault. ParseLoadFault may already have stored a refused value, but the
    // failure discards the whole scenario.
    if (!setPrefError.empty()) {
        if (!ParseLoadFault(setPrefError, f.setPrefError) ||
            (f.setPrefError != LoadFault::WriteError && f.setPrefError != LoadFault::InsufficientMemory))
            r.Fail("set_pref_error", "expected write_error or insufficient_memory");
    }
    const std::string cpe = text::LowerCase(clearPrefError);
    if (cpe.empty() || cpe == "none")
        f.clearPrefError = ClearPrefFault::None;
    else if (cpe == "error_and_ok")
        f.clearPrefError = ClearPrefFault::ErrorAndOk;
    else if (cpe == "error")
        f.clearPrefError = ClearPrefFault::Error;
    else
        r.Fail("clear_pref_error", "expected error_and_ok or error");
    if (!loss.empty()) {
        char* end = nullptr;
        double v = std::strtod(loss.c_str(), &end);
        // Written as a negated range so that "nan", which strtod accepts, is refused as well: its
        // comparisons are all false. 0 passes and 1 doesn't.
        if (*end != '\0' || !(v >= 0.0 && v < 1.0))
            r.Fail("tftp_loss", "expected a share from 0 to below 1, such as 0.2");
        else
            f.tftpLoss = v;
    }
    // A missing or empty key means CR LF.
    std::string le = text::LowerCase(lineEnds);
    if (le.empty() || le == "crlf")
        f.lineEnds = LineEnds::CrLf;
    else if (le == "cr")
        f.lineEnds = LineEnds::Cr;
    else if (le == "lf")
        f.lineEnds = LineEnds::Lf;
    else if (le == "lfcr")
        f.lineEnds = LineEnds::LfCr;
    else if (le == "crcrlf")
        f.lineEnds = LineEnds::CrCrLf;
    else
        r.Fail("line_ends", "expected crlf, cr, lf, lfcr or crcrlf");
    return r.Ok();
}

}  // namespace

// Matches the whole name without regard to case, and doesn't trim. When the name is unknown, out
// keeps its value and the caller words the error.
bool ParseLoadFault(const std::string& textIn, LoadFault& out) {
    static const struct {
        const char* name;
        LoadFault fault;
    } kNames[] = {
        {"none", LoadFault::None},
        {"file_not_found", LoadFault::FileNotFound},
        {"access_violation", LoadFault::AccessViolation},
        {"no_response", LoadFault::NoResponse},
        {"not_for_model", LoadFault::NotForModel},
        {"header_invalid", LoadFault::HeaderInvalid},
        {"insufficient_memory", LoadFault::InsufficientMemory},
        {"write_error", LoadFault::WriteError},
        {"must_delete", LoadFault::MustDelete},
        {"failed", LoadFault::Failed},
        {"other", LoadFault::Other},
        {"silent", LoadFault::Silent},
    };
    std::string t = text::LowerCase(textIn);
    for (const auto& n : kNames) {
        if (t == n.name) {
            out = n.fault;
            return true;
        }
    }
    return false;
}

bool Scenario::FromIni(const IniFile& ini, Scenario& out, std::string& error) {
    Scenario sc;
    std::set<std::string> known = {"router", "flash", "install", "tftp", "faults"};
    // Section names are checked before any section is read, so a misspelt one is reported ahead of
    // any bad key.
    for (const auto& s : ini.Sections()) {
        std::string low = text::LowerCase(s);
        if (known.count(low)) continue;
        // rfind from position 0 tests for the prefix alone. A "user" section with nothing but
        // blanks after the prefix is refused as unknown.
        if (low.rfind("user ", 0) == 0 && text::Trim(s.substr(5)).size() > 0) continue;
        error = "[" + s + "]: unknown section";
        return false;
    }
    // The || chain stops at the first reader that fails, which leaves that reader's message in
    // error.
    if (!ReadRouter(ini, sc, error) || !ReadFlash(ini, sc, error) || !ReadInstall(ini, sc, error) ||
        !ReadTftp(ini, sc, error) || !ReadFaults(ini, sc, error))
        return false;

    for (const auto& s : ini.Sections()) {
        if (text::LowerCase(s).rfind("user ", 0) != 0) continue;
        ScenarioUser u;
        // Cut from the section name as written, not the lower-case copy, so "[User Bob]" gives
        // "Bob".
        u.name = text::Trim(s.substr(5));
        SectionReader r(ini, s, error);
        r.String("password", u.password);
        r.String("privilege", u.privilege);
        r.CheckUnknown();
        if (!r.Ok()) return false;
        if (u.name.find_first_of(" \t") != std::string::npos) {
            error = "[" + s + "]: a user name is one word";
            return false;
        }
        sc.users.push_back(u);
    }
    // The built-in account exists only when no user section was given; a single one replaces it.
    if (sc.users.empty()) sc.users.push_back({"manager", "friend", "Manager"});
    out = std::move(sc);
    return true;
}

bool Scenario::Parse(const std::string& textIn, Scenario& out, std::string& error) {
    IniFile ini;
    if (!ini.Parse(textIn, error)) return false;
    return FromIni(ini, out, error);
}

// Puts the path before a scenario error, as in "path: [router] page: ...". An error from Load is
// passed on as it came.
bool Scenario::LoadFile(const std::string& path, Scenario& out, std::string& error) {
    IniFile ini;
    if (!ini.Load(path, error)) return false;
    if (!FromIni(ini, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Compares names with their case and returns the first match, or null. The pointer leads into
// users, so it must not be kept once that list changes or the Scenario is gone.
const ScenarioUser* Scenario::FindUser(const std::string& name) const {
    for (const auto& u : users)
        if (u.name == name) return &u;
    return nullptr;
}
