/*
 * Keeps the timers, socket watches and posted callbacks of a poll-based loop and runs them one at
 * a time through Dispatch. RunUntil repeats the derived class's Step, which builds a turn from
 * RunPosted, RunDueTimers and PollOnce; these test done() after each callback and set finished to
 * end the turn early. The mutex guards only the posted queue, so timers and watches belong to the
 * loop's thread. Post and Quit signal the wake channel to end a blocking poll.
 */
#include "platform/loop/PollLoopBase.h"

#include <vector>

#include "platform/loop/PollSys.h"

PollLoopBase::PollLoopBase() : wake_(std::make_unique<WakeChannel>()) {}

PollLoopBase::~PollLoopBase() = default;

EventLoop::Id PollLoopBase::AddTimer(std::int64_t dueMs, Callback cb) {
    Id id = nextId_++;
    auto it = timers_.emplace(dueMs, TimerEntry{id, std::move(cb)});
    // Multimap iterators stay valid while other entries come and go, so the index can hold one for
    // CancelTimer to erase directly.
    timerIndex_[id] = it;
    return id;
}

// An id that has fired or was cancelled before is no longer in the index and is ignored.
void PollLoopBase::CancelTimer(Id id) {
    auto it = timerIndex_.find(id);
    if (it == timerIndex_.end()) return;
    timers_.erase(it->second);
    timerIndex_.erase(it);
}

EventLoop::Id PollLoopBase::Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) {
    Id id = nextId_++;
    watches_[id] = WatchEntry{s, events, std::move(cb)};
    return id;
}

void PollLoopBase::SetWatchEvents(Id id, unsigned events) {
    auto it = watches_.find(id);
    if (it != watches_.end()) it->second.events = events;
}

void PollLoopBase::Unwatch(Id id) { watches_.erase(id); }

void PollLoopBase::Post(Callback cb) {
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        posted_.push_back(std::move(cb));
    }
    // Signalled only after the callback is queued: a poll about to start either sees the queue
    // filled or finds the signal waiting.
    wake_->Signal();
}

void PollLoopBase::Quit() {
    EventLoop::Quit();
    wake_->Signal();
}

bool PollLoopBase::RunUntil(const std::function<bool()>& done) {
    // A condition that already holds returns before any callback runs.
    if (done()) return true;
    while (!quitting_) {
        if (!Step(done)) break;
        if (done()) return true;
    }
    return done();
}

std::int64_t PollLoopBase::NextDue() const { return timers_.empty() ? -1 : timers_.begin()->first; }

int PollLoopBase::RunPosted(const std::function<bool()>& done, bool& finished) {
    // Only what was posted before this turn runs now, so a callback that posts again cannot
    // starve sockets and timers.
    std::deque<Callback> batch;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        batch.swap(posted_);
    }
    int count = 0;
    while (!batch.empty()) {
        Callback cb = std::move(batch.front());
        batch.pop_front();
        Dispatch(cb);
        ++count;
        if (quitting_ || done()) {
            // Keep the rest, in order, for the next run.
            std::lock_guard<std::mutex> lock(postMutex_);
            // Going backwards keeps the order: with 2 and 3 left over and 4 posted meanwhile, 3
            // and then 2 go to the front, giving 2, 3, 4.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) posted_.push_front(std::move(*it));
            finished = true;
            return count;
        }
    }
    return count;
}

int PollLoopBase::RunDueTimers(const std::function<bool()>& done, bool& finished) {
    int count = 0;
    // The time is read once, so a timer that a callback sets for a later moment waits for another
    // turn, and a timer that keeps renewing itself cannot hold this loop.
    const std::int64_t now = Now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
        auto it = timers_.begin();
        Callback cb = std::move(it->second.cb);
        // The entry leaves both maps before its callback runs, so the callback may add or cancel
        // timers, even under its own id.
        timerIndex_.erase(it->second.id);
        timers_.erase(it);
        Dispatch(cb);
        ++count;
        if (quitting_ || done()) {
            finished = true;
            return count;
        }
    }
    return count;
}

int PollLoopBase::PollOnce(int timeoutMs, const std::function<bool()>& done, bool& finished) {
    std::vector<PollEntry> entries;
    std::vector<Id> ids;
    entries.reserve(watches_.size() + 1);
    ids.reserve(watches_.size());
    for (const auto& [id, w] : watches_) {
        // A watch without events stays registered but is not polled until SetWatchEvents gives it
        // some.
        if (w.events == 0) continue;
        entries.push_back(PollEntry{w.socket, w.events, 0});
        ids.push_back(id);
    }
    // The wake channel goes last and has no id, so entries[i] and ids[i] belong together for each
    // socket and the dispatch loop stops one entry short.
    entries.push_back(PollEntry{wake_->Handle(), Readable, 0});
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Callbacks still queued must not wait for a socket, so the poll only looks.
        if (!posted_.empty()) timeoutMs = 0;
    }
    if (quitting_) timeoutMs = 0;
    PollSockets(entries, timeoutMs);
    if (entries.back().ready) wake_->Drain();

    int count = 0;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (!entries[i].ready) continue;
        auto it = watches_.find(ids[i]);
        if (it == watches_.end()) continue;  // removed by an earlier handler of this turn
        unsigned ready = entries[i].ready & (it->second.events | Readable | Writable);
        auto cb = it->second.cb;  // the handler may unwatch itself
        Dispatch([&] { cb(ready); });
        ++count;
        if (quitting_ || done()) {
            finished = true;
            return count;
        }
    }
    return count;
}
