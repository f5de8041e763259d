#include "ConsoleOperator.h"

namespace {

// Compared byte for byte with what the program passes to MessageBox. If a text changes there and
// not here, that box is treated as an ordinary question and follows the general policy.
constexpr const char* kExitCaption = "確認";
constexpr const char* kExitText = "終了してもよろしいですか？";
constexpr const char* kRestartCaption = "インストール完了";
constexpr const char* kYes = "はい";
constexpr const char* kNo = "いいえ";

const char* Kind(MsgIcon icon, MsgButtons buttons) {
    // The buttons win over the icon: a Yes/No box with a warning icon is still a question.
    if (buttons == MsgButtons::YesNo) return "question";
    switch (icon) {
        case MsgIcon::Error: return "error";
        case MsgIcon::Warning: return "warning";
        default: return "info";
    }
}

}  // namespace

ConsoleOperator::ConsoleOperator(Io io, AnswerPolicy answer, AnswerPolicy restart, bool quiet)
    : io_(std::move(io)), answer_(answer), restart_(restart), quiet_(quiet) {}

bool ConsoleOperator::IsExitQuestion(const std::string& caption, const std::string& text) {
    return caption == kExitCaption && text == kExitText;
}

bool ConsoleOperator::IsRestartQuestion(const std::string& caption) { return caption == kRestartCaption; }

std::string ConsoleOperator::Format(const std::string& kind, const std::string& caption, const std::string& text) {
    const std::string prefix = "[" + kind + "] ";
    std::string out = prefix + caption + "\n";
    std::size_t start = 0;
    // The test is <= so that an empty text still prints one indented line under the title;
    // "a\r\nb" prints a and b without the carriage return.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += prefix + "  " + line + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

MsgResult ConsoleOperator::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                      MsgButtons buttons, MsgResult defaultButton) {
    if (buttons == MsgButtons::YesNo && IsExitQuestion(caption, text)) return MsgResult::Yes;

    if (buttons == MsgButtons::OK && hold_ && hold_()) {
        if (icon == MsgIcon::Error) heldErrors_.emplace_back(caption, text);
        return MsgResult::OK;
    }
    const std::string kind = Kind(icon, buttons);
    const std::string shown = Format(kind, caption, text);
    if (buttons == MsgButtons::OK) {
        if (icon == MsgIcon::Error) {
            errors_.emplace_back(caption, text);
            io_.err(shown);
        } else {
            infos_.emplace_back(caption, text);
            if (!quiet_) io_.out(shown);
        }
        return MsgResult::OK;
    }

    const AnswerPolicy policy = IsRestartQuestion(caption) ? restart_ : answer_;
    // A question waiting for the operator is shown even when quiet.
    if (!quiet_ || policy == AnswerPolicy::Ask) io_.out(shown);
    const bool yes = Decide(policy, caption, text);
    questions_.push_back({caption, text, yes});
    if (!quiet_) io_.out(std::string("[answer] ") + (yes ? kYes : kNo) + "\n");
    // No to the restart question still completes the install; No elsewhere is a refusal.
    if (!yes && !IsRestartQuestion(caption)) refused_ = true;
    return yes ? MsgResult::Yes : MsgResult::No;
}

bool ConsoleOperator::Decide(AnswerPolicy policy, const std::string&, const std::string&) {
    if (policy == AnswerPolicy::Yes) return true;
    if (policy == AnswerPolicy::No) return false;
    for (;;) {
        io_.out(std::string("[question] ") + kYes + "/" + kNo + " (y/n)? ");
        // Without a reader this counts as end of input, which ends the loop with No; an unknown
        // word asks again.
        std::optional<std::string> line = io_.readLine ? io_.readLine() : std::nullopt;
        if (!line) {
            io_.out("\n");
            return false;  // end of input: nobody is there to agree
        }
        std::string a = *line;
        while (!a.empty() && (a.back() == '\r' || a.back() == ' ')) a.pop_back();
        while (!a.empty() && a.front() == ' ') a.erase(a.begin());
        if (a == "y" || a == "Y" || a == "yes" || a == "Yes" || a == "YES" || a == kYes) return true;
        if (a == "n" || a == "N" || a == "no" || a == "No" || a == "NO" || a == kNo) return false;
    }
}
