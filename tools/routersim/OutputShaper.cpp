/*
 * Cuts and times what a simulated router session prints before a sink puts it on the wire. Text
 * from Write gets its line ends replaced, while WriteRaw bytes skip that step; both meet in
 * Enqueue, which hands them straight to the sink or queues them. Queued bytes leave through one
 * timer at a time: Schedule arms it, SendPiece sends a piece and arms the next. Pause places are
 * kept as offsets in the whole output, so queuedTotal_ and sentTotal_ must count the same bytes.
 */
#include "OutputShaper.h"

#include <algorithm>

OutputShaper::OutputShaper(EventLoop& loop, const ScenarioFaults& faults, std::uint32_t seed,
                           std::function<void(std::string_view)> sink)
    : loop_(loop),
      chunks_(faults.chunks),
      delayMs_(faults.chunkDelayMs),
      lineEnds_(faults.lineEnds),
      rng_(seed),
      sink_(std::move(sink)),
      pauses_(faults.pauseAfter),
      pauseMs_(faults.pauseMs) {
    for (const auto& p : pauses_) longestPause_ = std::max(longestPause_, p.size());
}

OutputShaper::~OutputShaper() {
    if (timer_) loop_.CancelTimer(timer_);
}

void OutputShaper::Write(std::string_view text) {
    if (lineEnds_ == LineEnds::CrLf) {
        Enqueue(text);
        return;
    }
    const char* end = lineEnds_ == LineEnds::Cr       ? "\r"
                      : lineEnds_ == LineEnds::Lf     ? "\n"
                      : lineEnds_ == LineEnds::CrCrLf ? "\r\r\n"
                                                      : "\n\r";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += end;
            ++i;
        } else {
            out += text[i];
        }
    }
    Enqueue(out);
}

void OutputShaper::WriteRaw(std::string_view bytes) { Enqueue(bytes); }

void OutputShaper::Enqueue(std::string_view bytes) {
    if (bytes.empty()) return;
    MarkPauses(bytes);
    // MarkPauses has already run, so a pause place inside these very bytes fills breaks_ and sends
    // them through the queue. Bytes must not overtake queued ones either.
    if (!chunks_ && queue_.empty() && breaks_.empty() && loop_.Now() >= holdUntil_) {
        sentTotal_ += bytes.size();
        sink_(bytes);
        return;
    }
    queue_.append(bytes);
    Schedule();
}

void OutputShaper::MarkPauses(std::string_view bytes) {
    if (pauses_.empty()) {
        queuedTotal_ += bytes.size();
        return;
    }
    for (char c : bytes) {
        recent_ += c;
        ++queuedTotal_;
        for (const auto& p : pauses_)
            if (recent_.size() >= p.size() && recent_.compare(recent_.size() - p.size(), p.size(), p) == 0)
                breaks_.push_back(queuedTotal_);
        // The tail kept is long enough to match a pause text split across writes. With a longest
        // text of 10, the buffer is cut back to 10 once it passes 84.
        if (recent_.size() > 2 * longestPause_ + 64) recent_.erase(0, recent_.size() - longestPause_);
    }
}

void OutputShaper::Schedule() {
    if (timer_ || queue_.empty()) return;
    std::int64_t at = loop_.Now();
    if (chunks_) at += std::uniform_int_distribution<int>(1, delayMs_)(rng_);
    timer_ = loop_.AddTimer(std::max(at, holdUntil_), [this] {
        timer_ = 0;
        SendPiece();
    });
}

void OutputShaper::SendPiece() {
    if (queue_.empty()) return;
    std::size_t len = queue_.size();
    if (chunks_) {
        const std::size_t most = std::min<std::size_t>(len, 48);
        len = std::uniform_int_distribution<std::size_t>(1, most)(rng_);
    }
    // With 10 bytes sent, a length of 20 and a break at 18, the piece shrinks to 8 and the hold
    // begins.
    if (!breaks_.empty() && sentTotal_ + len >= breaks_.front()) {
        len = static_cast<std::size_t>(breaks_.front() - sentTotal_);
        breaks_.pop_front();
        holdUntil_ = loop_.Now() + pauseMs_;
    }
    std::string piece = queue_.substr(0, len);
    queue_.erase(0, len);
    sentTotal_ += len;
    sink_(piece);
    if (!queue_.empty()) {
        Schedule();
    } else if (drained_) {
        // The callback is moved out first, so that it may register another one.
        auto then = std::move(drained_);
        drained_ = nullptr;
        then();
    }
}

void OutputShaper::WhenDrained(std::function<void()> then) {
    if (queue_.empty()) {
        then();
        return;
    }
    drained_ = std::move(then);
}

void OutputShaper::Discard() {
    queue_.clear();
    breaks_.clear();
    // Dropped bytes count as sent, or later break offsets would no longer line up.
    sentTotal_ = queuedTotal_;
    holdUntil_ = 0;
    if (timer_) loop_.CancelTimer(timer_);
    timer_ = 0;
    drained_ = nullptr;
}
