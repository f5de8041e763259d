#include "OutputShaper.h"

OutputShaper::OutputShaper(EventLoop& loop, const ScenarioFaults& faults, std::uint32_t seed,
                           std::function<void(std::string_view)> sink)
    : loop_(loop),
      chunks_(faults.chunks),
      delayMs_(faults.chunkDelayMs),
      lineEnds_(faults.lineEnds),
      rng_(seed),
      sink_(std::move(sink)) {}

OutputShaper::~OutputShaper() {
    if (timer_) loop_.CancelTimer(timer_);
}

void OutputShaper::Write(std::string_view text) {
    if (lineEnds_ == LineEnds::CrLf) {
        Enqueue(text);
        return;
    }
    const char* end = lineEnds_ == LineEnds::Cr ? "\r" : lineEnds_ == LineEnds::Lf ? "\n" : "\n\r";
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
    if (!chunks_ && queue_.empty()) {
        sink_(bytes);
        return;
    }
    queue_.append(bytes);
    Schedule();
}

void OutputShaper::Schedule() {
    if (timer_ || queue_.empty()) return;
    const int pause = std::uniform_int_distribution<int>(1, delayMs_)(rng_);
    timer_ = loop_.AddTimer(loop_.Now() + pause, [this] {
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
    std::string piece = queue_.substr(0, len);
    queue_.erase(0, len);
    sink_(piece);
    if (!queue_.empty()) {
        Schedule();
    } else if (drained_) {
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
    if (timer_) loop_.CancelTimer(timer_);
    timer_ = 0;
    drained_ = nullptr;
}
