#include "console/ReplyRule.h"

namespace {
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kPassword = "Password:";
constexpr std::string_view kSystemStatus = "System Status";

// The reply's last line (after its last CR LF; the whole reply when it has none).
std::string_view LastLine(std::string_view reply) {
    const std::size_t lastBreak = reply.rfind(kCrLf);
    return lastBreak == std::string_view::npos ? reply : reply.substr(lastBreak + 2);
}

bool LineEnded(std::string_view reply) { return reply.size() >= 2 && reply.substr(reply.size() - 2) == kCrLf; }

int PromptLines(std::string_view reply) {
    int prompts = 0;
    for (std::size_t from = 0;;) {
        const std::size_t end = reply.find(kCrLf, from);
        const std::size_t length = (end == std::string_view::npos ? reply.size() : end) - from;
        if (reply.substr(from, length).find(ReplyRule::kPromptSign) != std::string_view::npos) ++prompts;
        if (end == std::string_view::npos) return prompts;
        from = end + 2;
    }
}
}  // namespace

bool ReplyRule::PromptOnLastLine(std::string_view reply) {
    const std::size_t lastBreak = reply.rfind(kCrLf);
    return lastBreak != std::string_view::npos && reply.find(kPromptSign, lastBreak) != std::string_view::npos;
}

bool ReplyRule::SystemReplyWhole(std::string_view reply) {
    const std::size_t status = reply.find(kSystemStatus);
    return status != std::string_view::npos && PromptOnLastLine(reply.substr(status));
}

bool ReplyRule::FlashInfoWhole(std::string_view reply) {
    return reply.find('>') != std::string_view::npos && reply.find(kFlashRule) != std::string_view::npos;
}

bool ReplyRule::PromptMark(std::string_view reply) { return reply.find('>') != std::string_view::npos; }

bool ReplyRule::Answered(std::string_view reply, int lines) {
    return LastLine(reply).find(kPromptSign) != std::string_view::npos && PromptLines(reply) >= lines;
}

bool ReplyRule::PasswordRequested(std::string_view reply) {
    return LastLine(reply).find(kPassword) != std::string_view::npos;
}

bool ReplyRule::Stable(const std::string& buffer, std::string& snapshot) {
    if (!buffer.empty() && buffer == snapshot) return true;
    snapshot = buffer;
    return false;
}

bool ReplyRule::LoginAnswerWhole(std::string_view transcript, std::size_t answerFrom) {
    if (transcript.size() <= answerFrom || transcript.size() < 2) return false;
    const std::string_view end = transcript.substr(transcript.size() - 2);
    return end == ": " || end == "> ";
}

void ReplyRule::Reset() {
    promptsSeen_ = false;
    tail_.clear();
}

void ReplyRule::TextReceived(std::string_view text, std::int64_t now) {
    lastTextAt_ = now;
    if (promptsSeen_) return;
    tail_.append(text);
    if (tail_.find(kPromptSign) != std::string::npos) promptsSeen_ = true;
    if (tail_.size() > 1) tail_.erase(0, tail_.size() - 1);
}

void ReplyRule::CommandSent(std::string_view command) {
    linesSent_ = 0;
    lastLine_.clear();
    for (std::size_t from = 0;;) {
        const std::size_t end = command.find(kCrLf, from);
        if (end == std::string_view::npos) break;
        ++linesSent_;
        if (end > from) lastLine_ = std::string(command.substr(from, end - from));
        from = end + 2;
    }
}

bool ReplyRule::Whole(std::string_view reply, std::int64_t now) const {
    if (Answered(reply, linesSent_) || PasswordRequested(reply)) return true;
    if (now - lastTextAt_ < kQuietMs) return false;
    // The last line is the prompt (fewer prompts than lines sent): not the prompt with the
    // command's echo after it, which answers nothing.
    const std::string_view last = LastLine(reply);
    if (last.size() >= 2 && last.substr(last.size() - 2) == kPromptSign) return true;
    if (!LineEnded(reply) && !reply.empty()) return false;
    if (!promptsSeen_) return true;
    if (reply.empty()) return false;
    // The command was answered before the router's message: a prompt after its echo, or, from a
    // router that does not echo, a prompt for each line sent.
    const std::size_t echo = lastLine_.empty() ? std::string_view::npos : reply.rfind(lastLine_);
    if (echo != std::string_view::npos)
        return reply.find(kPromptSign, echo + lastLine_.size()) != std::string_view::npos;
    return PromptLines(reply) >= linesSent_;
}
