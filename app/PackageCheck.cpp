#include "PackageCheck.h"

#include <memory>

#include "platform/files/File.h"
#include "sequence/PackageFiles.h"
#include "transport/TFTPRequestName.h"

namespace {

const char* const kNoRelease =
    "カレントディレクトリにリリースファイルが見つかりません。\r\n"
    "リリースファイルをカレントディレクトリにコピーして下さい。";
const char* const kNoPatch =
    "カレントディレクトリにパッチファイルが見つかりません。\r\n"
    "パッチファイルをカレントディレクトリにコピーして下さい。";
const char* const kNoHelp =
    "カレントディレクトリにヘルプファイルが見つかりません。\r\n"
    "ヘルプファイルをカレントディレクトリにコピーして下さい。";

// The texts about one named file: head, the name, tail.
const char* const kNoFileHead = "カレントディレクトリに下記のファイルが見つかりません。\r\n";
const char* const kNoFileTail = "\r\nファイルをカレントディレクトリにコピーして下さい。";
const char* const kOutsideHead = "下記のファイルはカレントディレクトリの外を指しているため、転送できません。\r\n";
const char* const kOutsideTail = "\r\nバージョンアップ情報ファイルを確認して下さい。";
const char* const kUnreadableHead = "下記のファイルを読み込めませんでした。\r\n";
const char* const kUnreadableTail =
    "\r\nファイルのアクセス権や、他のアプリケーションが使用中でないかをお確かめ下さい。";
const char* const kSizeHead = "下記のファイルのサイズがバージョンアップ情報ファイルの記載と一致しません。\r\n";
const char* const kSizeTail = "\r\nファイルが正しいかを確認して下さい。";

constexpr std::size_t kReadPiece = 64 * 1024;

std::string Missing(const SequencePlan& plan, const std::string& name) {
    if (name == plan.ReleaseFile()) return kNoRelease;
    if (name == plan.PatchFile()) return kNoPatch;
    if (name == plan.HelpFile()) return kNoHelp;
    return kNoFileHead + name + kNoFileTail;
}

// A size written as decimal digits, as the router prints sizes. Anything else cannot be
// compared here and is left to the router's listing.
bool DecimalSize(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

PackageCheck CheckPackageFiles(const SequencePlan& plan) {
    PackageCheck result;
    auto fail = [&result](const std::string& name, std::string text) {
        result.file = name;
        result.text = std::move(text);
        return result;
    };
    const std::string root = plan.PackageFolder();
    const auto piece = std::make_unique<char[]>(kReadPiece);
    for (const std::string& name : PackageFileNames(plan)) {
        std::string relative;
        switch (ResolveRequestName(root, name, relative)) {
            case RequestName::Refused: return fail(name, kOutsideHead + name + kOutsideTail);
            case RequestName::NotFound: return fail(name, Missing(plan, name));
            case RequestName::Ok: break;
        }
        InputFile file;
        if (!file.OpenBeneath(root, relative)) {
            switch (file.Failure()) {
                case FileOpenFailure::NotFound:
                case FileOpenFailure::NotAFile: return fail(name, Missing(plan, name));
                case FileOpenFailure::Outside: return fail(name, kOutsideHead + name + kOutsideTail);
                default: return fail(name, kUnreadableHead + name + kUnreadableTail);
            }
        }
        // Read to the end: a file that cannot be read through fails here, not in mid-transfer.
        std::uint64_t size = 0;
        for (;;) {
            const long n = file.Read(piece.get(), kReadPiece);
            if (n < 0) return fail(name, kUnreadableHead + name + kUnreadableTail);
            if (n == 0) break;
            size += static_cast<std::uint64_t>(n);
        }
        const std::string expected = ExpectedFileSize(plan, name);
        std::uint64_t expectedSize = 0;
        if (DecimalSize(expected, expectedSize) && expectedSize != size)
            return fail(name, kSizeHead + name + "\r\nファイルのサイズ: " + std::to_string(size) +
                                  " バイト\r\n記載されたサイズ: " + expected + " バイト" + kSizeTail);
        result.files.push_back({name, size});
    }
    result.ok = true;
    return result;
}
