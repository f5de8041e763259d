// The first stage, under the step "1.ﾛｸﾞｲﾝ": the old firmware files on the router's flash
// (stListFiles), the router's system information against the package (stSystemCheck) and,
// when the router runs in security mode, the login user's privilege (stSecurityCheck).

#include <cstdlib>

#include "console/uGblMthod.h"
#include "platform/text/Text.h"
#include "uStatusDlg.h"

using text::Copy;
using text::Length;
using text::Pos;

namespace {

// The four listings, in the order of ListIndex: DeleteList holds the ".rsc" names first, then
// ".hlp", ".paz" and ".rez".
const char* const kListCommands[4] = {"sh file=*.rsc\r\n", "sh file=*.hlp\r\n", "sh file=*.paz\r\n",
                                      "sh file=*.rez\r\n"};
// A listing that holds no names is complete when it says so or when it shows a ".sec" file.
const char* const kNoFiles = "No files";
const char* const kSecFile = ".sec";

const char* const kShSys = "sh sys\r\n";
const char* const kShUser = "sh user=";  // + login user name + CR LF

// Markers of the "sh sys" reply.
const char* const kSecurityMode = "Security Mode";
const char* const kSecurityEnabled = "Ena";
const char* const kSystemStatus = "System Status";
const char* const kUserRecord = "Username: ";  // + login user name

// The old VX300 firmware that knows no security mode, and the limits of that model.
const char* const kVx300 = "VX300";
const char* const kVx300OldFirmware = "Router software version 1.1";
const char* const kVx300SmallMemory = "8192";
const char* const kVx300SmallMemoryRefused = "1.7.4";  // the one version refused with 8 MB
const char* const kVx300NewestVersion = "1.7.4";       // compared as text with other memory
const char kModelSeparator = '|';

}  // namespace

// Security mode on, and the login user is no security officer.
static const SequenceMessage kMessageS = {
    "セキュリティチェック",
    "現在、対象機器はセキュリティモードで起動しています。\r\n"
    "バージョンアップを行う為には、Seccurity Officer権限\r\n"
    "を持つアカウントでログインして下さい。\r\n"
    "なお、その際、RSO の設定がされていないとIPネットワーク\r\n"
    "経由でのログインができない場合があるのでご注意下さい。",
    MsgIcon::Error, MsgButtons::OK};
// A VX300 that cannot take this version.
static const SequenceMessage kMessageA = {
    "バージョンチェック",
    "このファームウエアは、このルータにインストール\r\n"
    "することはできません。このまま終了します。",
    MsgIcon::Error, MsgButtons::OK};
// The router's model is not in the package's model list.
static const SequenceMessage kMessageB = {
    "機種チェック",
    "このファームウェアは、この機種用ではありません。\r\n"
    "バージョンアップ対象の機種を確認して下さい。",
    MsgIcon::Error, MsgButtons::OK};
// The router runs a newer version than the package's.
static const SequenceMessage kQuestionC = {
    "バージョンチェック",
    "現在、対象機器にはこれからインストールする\r\n"
    "ものより新しいバージョンのファームウエアが\r\n"
    "インストールされています。このまま続けますか？",
    MsgIcon::Information, MsgButtons::YesNo};
// Same version, and the router's patch level is the package's or newer.
static const SequenceMessage kQuestionD = {
    "バージョンチェック",
    "現在、対象機器にはこれからインストールする\r\n"
    "ものと同じか、もしくは新しいバージョンの\r\n"
    "ファームウエアがインストールされています。\r\n"
    "このまま続けますか？",
    MsgIcon::Information, MsgButtons::YesNo};
// A patch-only package for another version than the router runs.
static const SequenceMessage kMessageE = {
    "バージョンチェック",
    "このパッチファイルは、現在インストール\r\n"
    "されているバージョン用のものではありません。",
    MsgIcon::Error, MsgButtons::OK};

namespace {

// The text from the first occurrence of marker on; the whole text when it is absent.
std::string From(const std::string& s, const char* marker) { return Copy(s, Pos(marker, s), Length(s)); }

// A VX300 with other than 8 MB whose firmware is the old 1.1 has no security mode to check.
bool Vx300WithoutSecurity(const std::string& model, const std::string& memory, const std::string& reply) {
    return Pos(kVx300, model) > 0 && memory != kVx300SmallMemory && Pos(kVx300OldFirmware, reply) > 0;
}


// A decimal integer, blanks around it allowed.
bool ParseInteger(const std::string& s, long& value) {
    const std::string t = text::Trim(s);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0';
}

}  // namespace

// ---- stListFiles

void TStatusDlg::ListFilesOpen() {
    SendToDevice(kListCommands[Ctx.ListIndex]);
    StartReplyLimit(kListCommands[Ctx.ListIndex]);
}

void TStatusDlg::ListFilesStep() {
    // A slow line pauses within a reply: a listing judged before its prompt would leave the
    // names still to come on the router.
    if (!ReplyRule::Stable(resultText_, Ctx.ReplySnapshot) || !ReplyRule::PromptOnLastLine(resultText_)) {
        Timer2.SetEnabled(true);
        return;
    }
    const std::string names = TGlobalMethod::ParseFileList(resultText_, plan_.ReleaseFile(), plan_.PatchFile());
    const bool complete = !names.empty() || Pos(kNoFiles, resultText_) > 0 || plan_.ReleaseFile().empty() ||
                          Pos(kSecFile, resultText_) > 0;
    if (!complete) {
        Ctx.ReplySnapshot = resultText_;
        Timer2.SetEnabled(true);
        return;
    }
    StopReplyLimit();
    Ctx.DeleteList += names;
    Ctx.ListingText += resultText_;
    if (Ctx.ListIndex == 3)
        Ctx.InstState = stSystemCheck;
    else
        ++Ctx.ListIndex;
    Timer1.SetEnabled(true);
}

// ---- stSystemCheck

void TStatusDlg::SystemCheckOpen() {
    SendToDevice(kShSys);
    StartReplyLimit(kShSys);
}

void TStatusDlg::SystemCheckStep() {
    if (Ctx.SysInfoPass == 0)
        SystemCheckFirstPass();
    else
        SystemCheckSecondPass();
}

// Is the router in security mode? Judged once; the second pass then checks the package.
void TStatusDlg::SystemCheckFirstPass() {
    const std::string reply = resultText_;
    if (!ReplyRule::SystemReplyWhole(reply)) {
        Timer2.SetEnabled(true);
        return;
    }
    // The model is read by its line under "System Status": in the whole reply the echoed
    // command and blank lines come first, and no model would be found.
    const std::string status = From(reply, kSystemStatus);
    if (Pos(kSecurityMode, reply) > 0) {
        Ctx.RouterModel = TGlobalMethod::GetSystemValue(status, "product");
        Ctx.RouterMemory = TGlobalMethod::GetSystemValue(reply, "memory");
        if (Vx300WithoutSecurity(Ctx.RouterModel, Ctx.RouterMemory, reply)) {
            Ctx.RouterSecurity = "off";
            Ctx.SysInfoPass = 1;
            Timer2.SetEnabled(true);
            return;
        }
        const std::string fromMode = From(reply, kSecurityMode);
        const int lineEnd = Pos("\r\n", fromMode);
        const std::string modeLine = lineEnd > 0 ? Copy(fromMode, 1, lineEnd - 1) : fromMode;
        Ctx.RouterSecurity = Pos(kSecurityEnabled, modeLine) > 0 ? "on" : "off";
        if (Pos(kSecurityEnabled, modeLine) > 0) {
            resultText_.clear();
            const std::string command = kShUser + (Windows.Login ? Windows.Login->UserName() : std::string()) + "\r\n";
            SendToDevice(command);
            StartReplyLimit(command);
            Ctx.InstState = stSecurityCheck;
        }
        Ctx.SysInfoPass = 1;
        Timer2.SetEnabled(true);
        return;
    }
    // A whole reply without a security mode line comes from firmware that has no security mode:
    // there is nothing to check.
    Ctx.RouterModel = TGlobalMethod::GetSystemValue(status, "product");
    Ctx.RouterMemory = TGlobalMethod::GetSystemValue(status, "memory");
    Ctx.RouterSecurity = "off";
    Ctx.SysInfoPass = 1;
    Timer2.SetEnabled(true);
}

// Model, version and patch level against the package.
void TStatusDlg::SystemCheckSecondPass() {
    if (!ReplyRule::SystemReplyWhole(resultText_)) {
        Timer2.SetEnabled(true);
        return;
    }
    StopReplyLimit();
    const std::string reply = From(resultText_, kSystemStatus);
    Ctx.RouterModel = TGlobalMethod::GetSystemValue(reply, "product");
    Ctx.RouterVersion = TGlobalMethod::GetSystemValue(reply, "version");
    Ctx.RouterPatch = TGlobalMethod::GetSystemValue(reply, "patch");
    // After the restart the same router is asked nothing: what runs is checked instead.
    if (afterRestartPass_) {
        Ctx.InstState = stRestartCheck;
        Timer2.SetEnabled(true);
        return;
    }

    const std::string modelList = plan_.ModelList();
    const std::string version = plan_.Version();
    if (!modelList.empty()) {
        if (Pos(kVx300, Ctx.RouterModel) > 0 && Pos(kVx300, modelList) > 0) {
            Ctx.RouterMemory = TGlobalMethod::GetSystemValue(reply, "memory");
            // Version texts compared character by character, as text: "1.10.0" sorts before "1.7.4".
            const bool refused = Ctx.RouterMemory == kVx300SmallMemory ? version == kVx300SmallMemoryRefused
                                                                       : version > std::string(kVx300NewestVersion);
            if (refused) {
                FailWith(kMessageA);
                return;
            }
        } else {
            bool listed = false;
            std::size_t from = 0;
            for (;;) {
                const std::size_t bar = modelList.find(kModelSeparator, from);
                const std::string item =
                    modelList.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
                if (item == Ctx.RouterModel) listed = true;
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
            if (!listed) {
                FailWith(kMessageB);
                return;
            }
        }
    }

    if (!plan_.ReleaseFile().empty()) {
        if (version != Ctx.RouterVersion) {
            if (TGlobalMethod::CompareVersion(version, Ctx.RouterVersion) < 0 &&
                ShowMessage(kQuestionC) != MsgResult::Yes) {
                EndOnRefusal();
                return;
            }
        } else {
            // A patch level that is no number cannot be ordered: the operator decides.
            long routerPatch = 0, planPatch = 0;
            const bool ordered =
                ParseInteger(Ctx.RouterPatch, routerPatch) && ParseInteger(plan_.PatchLevel(), planPatch);
            if ((!ordered || routerPatch >= planPatch) && ShowMessage(kQuestionD) != MsgResult::Yes) {
                EndOnRefusal();
                return;
            }
        }
    } else if (!plan_.PatchFile().empty()) {
        if (version != Ctx.RouterVersion) {
            FailWith(kMessageE);
            return;
        }
    }

    Ctx.InstState = stFileCheck;
    Timer2.SetEnabled(true);
}

// ---- stSecurityCheck

void TStatusDlg::SecurityCheckStep() {
    const std::string user = Windows.Login ? Windows.Login->UserName() : std::string();
    if (Pos(kUserRecord + user, resultText_) == 0 || !ReplyRule::PromptOnLastLine(resultText_)) {
        Timer2.SetEnabled(true);
        return;
    }
    StopReplyLimit();
    if (!TGlobalMethod::HasSecOffPrivilege(resultText_, user)) {
        FailWith(kMessageS);
        return;
    }
    Ctx.InstState = stSystemCheck;
    Timer1.SetEnabled(true);
}
