// The whole install against an adversarial router: the status window with its stages, the
// wait and transfer windows, the TFTP server and the real console channel over loopback
// telnet, on the virtual loop, with a scripted operator. The router (install/) answers every
// command from the fuzzer's bytes; the operator answers every box from them too. The first
// bytes choose the package, the router and the control path's cadence (see Setup below).
//
// After each run it aborts (a crash to libFuzzer) when:
//   - the run has not ended (success, failure, refusal, the operator's exit) within 50
//     minutes of the router's last word, or within 72 hours in all;
//   - anything is sent, shown or set after the ending, in two more hours of loop time, or a
//     timer of the status window still runs then;
//   - success was told while a package file is not on the router whole and listed with its
//     size, or the router did not acknowledge the preference naming the package's files;
//   - a file was deleted that is no old file of the package's kinds from the first listings
//     (with KeepOldFiles: any file but a failed one the operator chose to send again);
//   - in transfer-first order, a file other than a package file was deleted before every
//     package file was on the router whole, verified, and named by an acknowledged preference;
//   - the login password shows in the status text, a log or a box.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/ConsoleChannel.h"
#include "install/AdversarialRouter.h"
#include "install/ByteSource.h"
#include "../sequence/PackageFolder.h"
#include "../sequence/PlanStandIn.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/text/Text.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/ConsoleChannelLink.h"
#include "sequence/LoginAccount.h"
#include "sequence/MainWindowLink.h"
#include "sequence/SequencePlan.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"

using namespace fuzzinstall;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n*** install invariant broken: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

constexpr const char* kPassword = "Qx7#pw9k";
constexpr const char* kCompleted = "バージョンアップが完了しました。";
constexpr const char* kResendCaption = "転送エラー";
constexpr const char* kResendHead = "下記ファイルの転送に失敗しました。\r\n";
constexpr std::int64_t kMinute = 60 * 1000;

using seqtest::Plan;

// The program's main window as the status window reaches it: the exit question, and what the
// two logs would hold instead of the files.
struct MainWindow : MainWindowLink {
    explicit MainWindow(Dialogs& d) : dialogs(d) {}
    Dialogs& dialogs;
    const RunRecord* record = nullptr;  // the status window, once it exists
    bool errorExit = false, closeRefused = false, closed = false;
    std::string statusLog, debugLog;

    void SetErrorExit() override { errorExit = true; }
    bool ErrorExit() const override { return errorExit; }
    bool CloseRefused() const override { return closeRefused; }
    void CloseMainWindow() override {
        closeRefused = false;
        if (!errorExit && !dialogs.Ask("確認", "終了してもよろしいですか？", MsgIcon::Question, MsgResult::No)) {
            closeRefused = true;
            return;
        }
        if (!record->StatusText().empty()) statusLog = record->StatusText();
        if (errorExit && !record->Transcript().empty()) debugLog = record->Transcript();
        closed = true;
    }
};

struct Login : LoginAccount, ConnectionChoice, LoginCapture {
    std::string user = "manager", password = kPassword, address;
    int path = 0;
    bool active = false;
    std::string state;
    std::string UserName() const override { return user; }
    std::string Password() const override { return password; }
    int ControlPath() const override { return path; }
    std::string RouterAddress() const override { return address; }
    bool LoginActive() const override { return active; }
    void AppendLoginState(const std::string& text) override { state += text; }
    void StopLogin() override { active = false; }
};

// The path whose cadence the status window steps at (the channel itself always speaks telnet).
struct Cadence : ConnectionChoice {
    const Login* login = nullptr;
    int path = 0;
    int ControlPath() const override { return path; }
    std::string RouterAddress() const override { return login->address; }
};

// One package folder for the process; each run writes its files anew. The folder is removed
// as the object that names it is destroyed at the process's end.
const seqtest::PackageFolder& Package() {
    static const seqtest::PackageFolder folder("mv_fuzz_install_");
    return folder;
}

// Each run its own loopback address, so that closed connections waiting out their time on
// one address never use up the ports.
std::string NextRouterAddress() {
    static unsigned n = 0;
    ++n;
    return "127.77." + std::to_string(n / 250 % 250) + "." + std::to_string(n % 250 + 2);
}

std::string Content(std::size_t size, char seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 512);
    return s;
}

std::string Lower(const std::string& s) { return text::LowerCase(s); }

// Control bytes written out, for a report.
std::string Printable(const std::string& s) {
    std::string r;
    for (unsigned char c : s) {
        if (c == '\r') r += "\\r";
        else if (c == '\n') r += "\\n";
        else if (c < 0x20 || c == 0x7F || c == 0xFF) r += "\\x" + std::to_string(c);
        else r += static_cast<char>(c);
    }
    return r;
}
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

class Run {
public:
    explicit Run(ByteSource& in) : in_(in) {}

    void Go() {
        RouterSetup setup = Setup();
        AdversarialRouter router(loop, in_, setup);
        router_ = &router;
        router.OnDelete = [this](const std::string& name) { CheckDeletion(name); };
        if (std::getenv("MV_FUZZ_TRACE"))
            router.OnSent = [this](const std::string& t) {
                std::fprintf(stderr, "%8lld router: %s\n", static_cast<long long>(loop.Now()), Printable(t).c_str());
            };
        if (!router.Listen(login.address)) return;  // the address is taken: nothing to judge

        // The composition, as the program's root builds it.
        ConsoleChannel channel(loop, op);
        ConsoleChannelLink link(channel);
        TProgressDlg progress(loop, op, op);
        TStatusDlg status(loop, op, op, link, plan, main_);
        TCompactionDlg compaction(loop, clock, status);
        status_ = &status;
        main_.record = &status;
        channel.SetConnectionChoice(&login);
        channel.SetLoginCapture(&login);
        channel.TelnetClient.SetPort(router.Port());
        progress.TFTPsrv1.SetPort(0);
        progress.TFTPsrv1.SetBindAddress("127.0.0.1");
        progress.TFTPsrv1.OnStart = [&](TTFTPsrv& s) {
            if (s.Active()) router.SetTftpPort(s.LocalAddress().port);
        };
        progress.SetHost(&status);
        status.Windows.SelectDlg = &selectDlg;
        status.Windows.LoginDlg = &loginDlg;
        status.Windows.Connection = &cadence;
        status.Windows.Login = &login;
        status.Windows.ProgressDlg = &progress;
        status.Windows.CompactionDlg = &compaction;
        status.SetOrderChoice(order_);
        op.AnswerWith([this](const RecordedBox& box) {
            if (box.buttons != MsgButtons::YesNo) return box.defaultButton;
            const std::uint8_t b = in_.Byte();
            return b % 2 == 0 ? MsgResult::Yes : MsgResult::No;
        });

        if (!LogIn(channel, status)) Fail("the well-formed login was refused", login.state);
        status.ShowStatusDlg();
        op.SetCursor(Cursor::HourGlass);
        status.StartTimer1();
        const std::int64_t start = loop.Now();

        auto ended = [&] { return status.bExitEnabled() || !status.Visible(); };
        loop.RunUntilFor(
            [&] { return ended() || loop.Now() - router.LastActivity() > 50 * kMinute; }, 72 * 60 * kMinute);
        if (!ended())
            Fail("the run did not end",
                 "at " + std::to_string((loop.Now() - start) / 1000) + " s, router last heard at " +
                     std::to_string((router.LastActivity() - start) / 1000) + " s, state " +
                     std::to_string(status.Ctx.InstState) + "\n" + Story());

        const std::int64_t endedAt = loop.Now();

        // Nothing may happen after the ending, whatever the router does then.
        const Snapshot before = Take(progress);
        router.Quiet(in_.Byte() & 1);
        loop.RunFor(120 * kMinute);
        const Snapshot after = Take(progress);
        if (after != before) Fail("something happened after the ending", Diff(before, after) + "\n" + Story());
        for (const Timer* t : {&status.Timer1, &status.Timer2, &status.Timer3, &status.Timer4, &status.Timer5,
                               &status.Timer6, &status.ReplyLimit})
            if (t->Enabled()) Fail("a timer of the status window still runs after the ending", Story());

        if (Succeeded()) CheckSuccess();

        // The operator leaves by 終了 where the window is still up, so that the logs are written.
        if (status.Visible() && status.bExitEnabled()) {
            status.bExitClick();
            loop.RunFor(1000);
        }
        CheckPassword(status, progress);
        // MV_FUZZ_TRACE=1 tells how each run went, for reading a corpus.
        if (std::getenv("MV_FUZZ_TRACE"))
            std::fprintf(stderr, "run: %s after %lld s, %zu of %zu bytes used\n%s",
                         Succeeded() ? "success" : main_.errorExit ? "failure" : "refusal or exit",
                         static_cast<long long>((endedAt - start) / 1000), in_.Used(), in_.Size(),
                         Story().c_str());
        channel.CloseDeviceChannel();
        router_ = nullptr;
        status_ = nullptr;
    }

private:
    // ---- the choices of the first bytes
    RouterSetup Setup() {
        login.address = NextRouterAddress();
        cadence.login = &login;

        // The package: sizes, then which files.
        static const std::size_t kSizes[] = {1500, 1024, 2049, 600};
        const std::size_t releaseSize = kSizes[in_.Pick(4)];
        const std::string release = "vx5-240.rez", patch = "vx5-240-01.paz", help = "vx5-240.hlp";
        plan.modelList = "VX500|VX120|VX300";
        plan.releaseFile.clear();  // each package below names the files it brings
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        auto add = [&](std::string& field, std::string& sizeField, const std::string& name, std::size_t size,
                       char seed) {
            field = name;
            sizeField = std::to_string(size);
            files.push_back({name, Content(size, seed)});
        };
        switch (in_.Pick(6)) {
            case 0:
                add(plan.releaseFile, plan.releaseFileSize, release, releaseSize, 'r');
                add(plan.patchFile, plan.patchFileSize, patch, 700, 'p');
                add(plan.helpFile, plan.helpFileSize, help, 900, 'h');
                add(plan.otherFiles, plan.otherFileSize, "cfg.rsc", 300, 'o');
                break;
            case 1:
                add(plan.releaseFile, plan.releaseFileSize, release, releaseSize, 'r');
                break;
            case 2:
                add(plan.patchFile, plan.patchFileSize, patch, 700, 'p');
                break;
            case 3:
                add(plan.releaseFile, plan.releaseFileSize, release, releaseSize, 'r');
                plan.otherFiles = "a.rsc, b.rsc";
                plan.otherFileSize = "300";
                files.push_back({"a.rsc", Content(300, 'a')});
                files.push_back({"b.rsc", Content(300, 'b')});
                break;
            case 4:
                add(plan.releaseFile, plan.releaseFileSize, release, releaseSize, 'r');
                add(plan.helpFile, plan.helpFileSize, help, 900, 'h');
                break;
            default:
                add(plan.releaseFile, plan.releaseFileSize, release, releaseSize, 'r');
                add(plan.otherFiles, plan.otherFileSize, "CFG.RSC", 300, 'o');
                break;
        }
        const std::uint8_t flags = in_.Byte();
        plan.keepOldFiles = flags & 1;
        cadence.path = (flags >> 1) & 1;
        static const char* const kCompactionTimes[] = {"", "0", "30", " 45 ", "x1", "1200", "2.5", ""};
        plan.compactionTime = kCompactionTimes[(flags >> 2) & 7];
        static const OrderChoice kOrders[] = {OrderChoice::Parts, OrderChoice::Auto, OrderChoice::TransferFirst,
                                              OrderChoice::DeleteFirst};
        order_ = kOrders[(flags >> 5) & 3];
        const bool smallFlash = flags & 0x80;

        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Package().Dir(), ec))
            std::filesystem::remove(entry.path(), ec);
        plan.packageFolder = Package().Path();
        RouterSetup r;
        for (const auto& [name, bytes] : files) {
            Package().Write(name, bytes);
            r.package[Lower(name)] = bytes;
            packageFiles_.push_back(name);
        }

        // The router.
        r.user = login.user;
        if (smallFlash) r.freeBytes = 3000;
        r.password = kPassword;
        static const char* const kVersions[][2] = {{"2.3.0", "00"}, {"2.4.0", "00"}, {"2.4.0", "01"},
                                                   {"2.5.0", "00"}, {"1.7.0", "00"}, {"1.1", "00"}};
        const unsigned v = in_.Pick(6);
        r.version = kVersions[v][0];
        r.patch = kVersions[v][1];
        static const char* const kModels[] = {"VX500", "VX300", "VX120", "VX999", "VX5000"};
        const std::uint8_t m = in_.Byte();
        r.product = kModels[m % 5];
        r.memory = (m / 5) % 2 ? "8192" : "16384";
        r.promptAcks = r.version == "1.7.0" || r.version == "1.1" || r.product == "VX300";
        switch (in_.Pick(4)) {
            case 0: r.security = RouterSetup::Security::NoLine; break;
            case 1: r.security = RouterSetup::Security::Disabled; break;
            case 2: r.security = RouterSetup::Security::Enabled; r.privilege = "Sec Off"; break;
            default: r.security = RouterSetup::Security::Enabled; r.privilege = "Manager"; break;
        }
        static const std::pair<const char*, std::int64_t> kOldFiles[] = {
            {"old-230.rez", 1500}, {"OLD-220.REZ", 1400}, {"old-230-02.paz", 700}, {"help.hlp", 800},
            {"cfg.rsc", 300},      {"vx5-240.hlp", 900},  {"boot.cfg", 100},      {"x-old.rsc", 250}};
        const std::uint8_t old = in_.Byte();
        for (unsigned i = 0; i < 8; ++i)
            if (old & (1u << i)) r.oldFiles.push_back({kOldFiles[i].first, kOldFiles[i].second});
        static const char* const kEstimates[] = {"120 seconds", "",          "0 seconds",   "900 seconds",
                                                 "x seconds",   "30 seconds", "1.5 seconds", "600 seconds"};
        r.estimate = kEstimates[in_.Pick(8)];
        return r;
    }

    // The login as the connection and login windows do it over telnet, one line a period.
    bool LogIn(ConsoleChannel& channel, TStatusDlg& status) {
        const int period = cadence.path == 0 ? TStatusDlg::kStepIpMs : TStatusDlg::kStepSerialMs;
        status.Timer2.SetInterval(period);
        selectDlg.Show();
        loginDlg.Show();
        login.active = true;
        channel.OpenTelnet(login.address);
        const std::string script = "\r\n\r\n" + login.user + "\r\n" + login.password + "\r\n";
        for (std::size_t from = 0; from < script.size();) {
            loop.RunFor(period);
            const std::size_t end = script.find("\r\n", from) + 2;
            channel.SendToDevice(script.substr(from, end - from));
            from = end;
        }
        loop.RunFor(period);
        const std::string& t = login.state;
        login.active = false;
        if (t.size() < 2 || t[t.size() - 2] != '>') return false;
        channel.SendToDevice("set port page=0\r\nset asyn page=0\r\n");
        return true;
    }

    // ---- after the ending
    struct Snapshot {
        std::size_t commands = 0, boxes = 0, cursors = 0;
        std::string statusText;
        bool errorExit = false, closed = false, visible = false, exitEnabled = false, waitShown = false,
             serving = false;
        int state = 0;
        bool operator!=(const Snapshot& o) const {
            return commands != o.commands || boxes != o.boxes || cursors != o.cursors || statusText != o.statusText ||
                   errorExit != o.errorExit || closed != o.closed || visible != o.visible ||
                   exitEnabled != o.exitEnabled || waitShown != o.waitShown || serving != o.serving ||
                   state != o.state;
        }
    };
    Snapshot Take(const TProgressDlg& progress) const {
        Snapshot s;
        s.commands = router_->Commands().size();
        s.boxes = op.Boxes().size();
        s.cursors = op.CursorHistory().size();
        s.statusText = status_->StatusText();
        s.errorExit = main_.errorExit;
        s.closed = main_.closed;
        s.visible = status_->Visible();
        s.exitEnabled = status_->bExitEnabled();
        s.waitShown = status_->Windows.CompactionDlg->Visible();
        s.serving = progress.TFTPsrv1.Active();
        s.state = status_->Ctx.InstState;
        return s;
    }
    std::string Diff(const Snapshot& a, const Snapshot& b) const {
        std::string d;
        if (a.commands != b.commands) {
            d += "commands sent:";
            for (std::size_t i = a.commands; i < b.commands; ++i) d += " [" + router_->Commands()[i] + "]";
            d += "\n";
        }
        if (a.boxes != b.boxes) {
            d += "boxes shown:";
            for (std::size_t i = a.boxes; i < b.boxes; ++i)
                d += " [" + op.Boxes()[i].caption + ": " + op.Boxes()[i].text + "]";
            d += "\n";
        }
        if (a.cursors != b.cursors) d += "cursor set\n";
        if (a.statusText != b.statusText) d += "status text grew: " + b.statusText.substr(a.statusText.size()) + "\n";
        if (a.errorExit != b.errorExit) d += "ErrorExit set\n";
        if (a.closed != b.closed) d += "program closed\n";
        if (a.visible != b.visible) d += "status window visibility changed\n";
        if (a.exitEnabled != b.exitEnabled) d += "exit enabled\n";
        if (a.waitShown != b.waitShown) d += "wait window changed\n";
        if (a.serving != b.serving) d += "TFTP server changed\n";
        if (a.state != b.state) d += "state " + std::to_string(a.state) + " -> " + std::to_string(b.state) + "\n";
        return d;
    }

    // What happened, for the report of a broken invariant.
    std::string Story() const {
        std::string s = "commands:";
        for (const auto& c : router_->Commands()) s += " [" + c + "]";
        s += "\nboxes:";
        for (const auto& b : op.Boxes())
            s += " [" + b.caption + ": " + b.text.substr(0, 60) + (b.answer == MsgResult::No ? " -> No" : "") + "]";
        return s + "\n";
    }

    bool Succeeded() const {
        for (const auto& b : op.Boxes())
            if (b.text == kCompleted) return true;
        return false;
    }

    // The size a package file must be listed with, by its kind; "" for a kind without one.
    std::string ExpectedSize(const std::string& name) const {
        const std::string n = Lower(name);
        if (Contains(n, ".rez")) return plan.releaseFileSize;
        if (Contains(n, ".paz")) return plan.patchFileSize;
        if (Contains(n, ".hlp")) return plan.helpFileSize;
        if (Contains(n, ".rsc")) return plan.otherFileSize;
        return {};
    }

    void CheckSuccess() const {
        for (const std::string& name : packageFiles_) {
            const auto& flash = router_->Flash();
            const auto it = flash.find(Lower(name));
            if (it == flash.end()) Fail("success told, but a package file is not on the router", name + "\n" + Story());
            if (!it->second.intact)
                Fail("success told, but a package file on the router is not whole", name + "\n" + Story());
            const std::string expected = ExpectedSize(name);
            if (!expected.empty() && std::to_string(it->second.shownSize) != expected)
                Fail("success told, but a package file is listed with another size",
                     name + " listed " + std::to_string(it->second.shownSize) + ", expected " + expected + "\n" +
                         Story());
        }
        if (!router_->PreferenceAcknowledged(plan.releaseFile, plan.patchFile))
            Fail("success told, but the router never acknowledged the preference", Story());
    }

    // How often the operator chose to send each file again (question R, Yes).
    std::map<std::string, int> Resends() const {
        std::map<std::string, int> r;
        const std::string head = kResendHead;
        for (const auto& b : op.Boxes()) {
            if (b.caption != kResendCaption || b.answer != MsgResult::Yes || b.text.rfind(head, 0) != 0) continue;
            const std::size_t end = b.text.find("\r\n", head.size());
            ++r[Lower(b.text.substr(head.size(), end - head.size()))];
        }
        return r;
    }

    void CheckDeletion(const std::string& raw) {
        const std::string name = Lower(raw);
        CheckTransferFirst(name);
        const int earlier = deleted_[name]++;
        const auto resends = Resends();
        const auto it = resends.find(name);
        const int resent = it == resends.end() ? 0 : it->second;
        if (plan.keepOldFiles) {
            if (earlier >= resent)
                Fail("a file was deleted with KeepOldFiles set that is no failed file sent again", raw + "\n" + Story());
            return;
        }
        if (resent > earlier) return;
        // The console drops zero bytes from what it receives, so a name is looked up in the
        // listings as the program read them.
        std::string listings = router_->FirstListings();
        listings.erase(std::remove(listings.begin(), listings.end(), '\0'), listings.end());
        const bool listed = Lower(listings).find(name) != std::string::npos;
        const bool kind = Contains(name, ".paz") || (Contains(name, ".hlp") && !plan.helpFile.empty()) ||
                          (Contains(name, ".rez") && !plan.releaseFile.empty()) ||
                          (Contains(name, ".rsc") && !plan.otherFiles.empty());
        if (!listed || !kind)
            Fail("a file was deleted that is no old file of the package's kinds",
                 raw + "\nfirst listings as sent: " + Printable(router_->FirstListings()) + "\n" + Story());
    }

    // Transfer-first deletes an old file only once the new release is complete and preferred:
    // every package file whole on the router, verified by the sequence, and the preference
    // naming them acknowledged. A package file's own name (its namesake before its transfer,
    // or a failed copy sent again) is no old file.
    void CheckTransferFirst(const std::string& name) const {
        if (status_->Order().order != &kTransferFirst) return;
        for (const std::string& p : packageFiles_)
            if (Lower(p) == name) return;
        if (!status_->Ctx.TransferList.empty())
            Fail("transfer-first deleted an old file before every package file was verified",
                 name + "\nstill to send: " + Printable(status_->Ctx.TransferList) + "\n" + Story());
        for (const std::string& p : packageFiles_) {
            const auto it = router_->Flash().find(Lower(p));
            if (it == router_->Flash().end() || !it->second.intact)
                Fail("transfer-first deleted an old file before a package file was on the router whole",
                     name + " before " + p + "\n" + Story());
        }
        if (!router_->PreferenceAcknowledged(plan.releaseFile, plan.patchFile))
            Fail("transfer-first deleted an old file before the preference was acknowledged", name + "\n" + Story());
    }

    void CheckPassword(const TStatusDlg& status, const TProgressDlg& progress) const {
        auto check = [](const std::string& where, const std::string& text) {
            if (text.find(kPassword) != std::string::npos) Fail("the password shows", where);
        };
        check("status text", status.StatusText());
        check("status log", main_.statusLog);
        check("debug log", main_.debugLog);
        check("transfer window", progress.Label1());
        for (const auto& b : op.Boxes()) {
            check("box caption", b.caption);
            check("box text", b.text);
        }
    }

    ByteSource& in_;
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    FixedClock clock{LocalDateTime{2026, 12, 15, 1, 46, 50}};
    Plan plan;
    Login login;
    Cadence cadence;
    Form selectDlg{loop, "TSelectDlg"};
    Form loginDlg{loop, "TLoginDlg"};
    TStatusDlg* status_ = nullptr;
    MainWindow main_{op};
    AdversarialRouter* router_ = nullptr;
    std::vector<std::string> packageFiles_;
    std::map<std::string, int> deleted_;
    OrderChoice order_ = OrderChoice::Parts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource in(data, size);
    Run(in).Go();
    return 0;
}
