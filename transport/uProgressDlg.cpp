#include "uProgressDlg.h"

#include "TFTPsrvPrivilege.h"
#include "platform/files/File.h"
#include "platform/files/FileLookup.h"
#include "platform/net/DottedAddress.h"

namespace {
const char* const kCaption = "ﾌｧｲﾙの送信中";
const char* const kTransferring = "現在 %s を転送中です。";
const char* const kTimeoutCaption = "転送エラー";
const char* const kTimeoutText = "TFTP 通信がタイムアウトしました。";
const char* const kErrorCaption = "エラー";
const char* const kAddressInUseText =
    "TFTP サーバを起動する事が出来ませんでした。\r\n"
    "他に TFTP サーバが起動していない事をお確かめの上、\r\n"
    "再度アプリケーションを実行して下さい";
// A port below 1024 without the privilege to bind it (Linux). The command is the one the
// README gives: the capability to bind the port and the one the echo check uses.
const char* const kNoPrivilegeText =
    "TFTP サーバを起動する事が出来ませんでした。\r\n"
    "UDP ポート %s を使用する権限がありません (%s)。\r\n"
    "次のコマンドでプログラムに権限を与えた上、\r\n"
    "再度アプリケーションを実行して下さい\r\n";
const char* const kGrantedCapabilities = "cap_net_bind_service,cap_net_raw";

std::string Format(const std::string& pattern, const std::string& value) {
    const std::size_t at = pattern.find("%s");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}
}  // namespace

TProgressDlg::TProgressDlg(EventLoop& loop, Dialogs& dialogs, Screen& screen)
    : Form(loop, "TProgressDlg"), TFTPsrv1(loop), dialogs_(dialogs), screen_(screen) {
    SetCaption(kCaption);
    TFTPsrv1.SetMaxTimeout(10);
    TFTPsrv1.SetMaxRetry(4);
    TFTPsrv1.OnError = [this](TTFTPsrv& s, int code, const std::string& msg) { TFTPsrv1Error(s, code, msg); };
    TFTPsrv1.OnProgress = [this](TTFTPsrv& s, std::uint32_t bytes) { TFTPsrv1Progress(s, bytes); };
    TFTPsrv1.OnTimeout = [this](TTFTPsrv& s) { TFTPsrv1Timeout(s); };
}

void TProgressDlg::FormShow() {
    screen_.SetCursor(Cursor::HourGlass);
    label1_ = Format(kTransferring, fileName_);

    std::string folder = host_ ? host_->PackageFolder() : std::string();
    // Without a package folder there is nothing to serve: an empty root would be the root of
    // the file system, so the server stays stopped and the router's request goes unanswered.
    const bool serve = !folder.empty();
    if (serve && folder.back() != '/' && folder.back() != kPathSeparator) folder += kPathSeparator;
    TFTPsrv1.SetRootPath(folder);
    // Only the router may end a transfer before it has begun: an error packet or an oversized
    // datagram from anyone else is no news of this install.
    std::uint32_t router = 0;
    if (!host_ || !ParseDottedDecimal(host_->RouterAddress(), router)) router = 0;
    TFTPsrv1.SetClientAddress(router);
    // The name the router is told to fetch: on the fleet's shared port a router that fetches
    // from an address of its own other than the one it is known by is found by it.
    TFTPsrv1.SetAwaitedName(fileName_);

    // The bar counts bytes. A file the lookup cannot find will not be sent either (the
    // router's request fails with "File not found"), so the bar keeps its empty default.
    std::optional<std::uint64_t> size;
    if (host_) {
        if (std::optional<std::string> path = FindFileNoCase(folder, host_->CurrentFile()))
            size = FileSize(*path);
    }
    SetProgress(0, size ? static_cast<std::int64_t>(*size) : 100, 0);

    if (serve) TFTPsrv1.Start();
    animate1Active_ = true;
    Changed();
}

void TProgressDlg::FormClose(CloseAction& action) {
    (void)action;  // hidden, never destroyed
    screen_.SetCursor(Cursor::Default);
    animate1Active_ = false;
    if (TFTPsrv1.Active()) TFTPsrv1.Stop();
    Changed();
}

void TProgressDlg::TFTPsrv1Progress(TTFTPsrv&, std::uint32_t SendByte) {
    SetProgress(progressMin_, progressMax_, SendByte);
}

void TProgressDlg::TFTPsrv1Timeout(TTFTPsrv&) {
    if (host_) host_->StopSequence();
    dialogs_.Error(kTimeoutCaption, kTimeoutText);
    if (host_) host_->EnableExit();
    Close();
    if (host_) host_->CloseStatusDlg();
}

void TProgressDlg::TFTPsrv1Error(TTFTPsrv&, int ErrorCode, const std::string& ErrorMsg) {
    if (host_) host_->StopSequence();
    if (ErrorCode == 0)
        dialogs_.Error(kErrorCaption, ErrorMsg);
    else if (ErrorCode == SocketErrorAddressInUse())
        dialogs_.Error(kErrorCaption, kAddressInUseText);
    else if (IsBindPermissionError(ErrorCode) && !TFTPsrv1.Active())
        dialogs_.Error(kErrorCaption, Format(Format(kNoPrivilegeText, std::to_string(TFTPsrv1.Port())), ErrorMsg) +
                                          GrantBindCommand(kGrantedCapabilities));
    if (host_) host_->EnableExit();
    // A failed start leaves the window up; the install sequence sees Active false and closes it.
    if (TFTPsrv1.Active()) Close();
}

void TProgressDlg::SetProgress(std::int64_t min, std::int64_t max, std::int64_t position) {
    // As a toolkit progress bar does, the position stays within the range.
    if (max < min) max = min;
    if (position < min) position = min;
    if (position > max) position = max;
    if (min == progressMin_ && max == progressMax_ && position == progressPosition_) return;
    progressMin_ = min;
    progressMax_ = max;
    progressPosition_ = position;
    Changed();
}
