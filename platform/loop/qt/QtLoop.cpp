/*
 * Maps timers, socket watches and posts onto Qt objects whose signals all end in RunHandler, which
 * dispatches the callback and then lets CheckRuns look at the conditions of the active runs.
 * RunUntil blocks in a QEventLoop of its own, listed in runs_, until CheckRuns quits it. Timers
 * and watches are found by id at the moment they fire, so a cancelled one does nothing.
 */
#include "platform/loop/qt/QtLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

QtLoop::QtLoop() : context_(std::make_unique<QObject>()), safetyCheck_(std::make_unique<QTimer>()) {
    // Toolkit events that change a run's condition without passing through Invoke (a box
    // the toolkit closes by itself, say) are caught by a slow look at the conditions.
    safetyCheck_->setInterval(50);
    QObject::connect(safetyCheck_.get(), &QTimer::timeout, context_.get(), [this] { CheckRuns(); });
}

QtLoop::~QtLoop() {
    timers_.clear();
    watches_.clear();
}

std::int64_t QtLoop::Now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void QtLoop::RunHandler(const Callback& cb) {
    Dispatch(cb);
    CheckRuns();
}

EventLoop::Id QtLoop::AddTimer(std::int64_t dueMs, Callback cb) {
    Id id = nextId_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    std::int64_t wait = dueMs - Now();
    // A due time already past gives 0: due at 1500 with Now() at 1700 makes wait -200, and the
    // timer fires on the next pass of the event loop.
    timer->setInterval(static_cast<int>(wait < 0 ? 0 : (wait > 0x7fffffff ? 0x7fffffff : wait)));
    QObject::connect(timer.get(), &QTimer::timeout, context_.get(), [this, id, cb = std::move(cb)]() mutable {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        // The QTimer is deleted later: we are inside its own signal.
        it->second.release()->deleteLater();
        // Erased before the callback runs, so a CancelTimer with this id from inside it finds
        // nothing.
        timers_.erase(it);
        // Moved to the stack, because the lambda that holds cb goes away with the timer's
        // connection.
        Callback run = std::move(cb);
        RunHandler(run);
    });
    timer->start();
    timers_[id] = std::move(timer);
    return id;
}

void QtLoop::CancelTimer(Id id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second.release()->deleteLater();
    timers_.erase(it);
}

EventLoop::Id QtLoop::Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) {
    Id id = nextId_++;
    WatchEntry& w = watches_[id];
    w.cb = std::move(cb);
    w.read = std::make_unique<QSocketNotifier>(static_cast<qintptr>(s), QSocketNotifier::Read);
    w.write = std::make_unique<QSocketNotifier>(static_cast<qintptr>(s), QSocketNotifier::Write);
    auto fire = [this, id](unsigned ready) {
        auto it = watches_.find(id);
        if (it == watches_.end()) return;
        // A copy, since the handler may call Unwatch, which destroys the entry and the function in
        // it.
        auto cb = it->second.cb;
        RunHandler([&] { cb(ready); });
    };
    QObject::connect(w.read.get(), &QSocketNotifier::activated, context_.get(), [fire] { fire(Readable); });
    QObject::connect(w.write.get(), &QSocketNotifier::activated, context_.get(), [fire] { fire(Writable); });
    // New notifiers start enabled; this switches off the direction that was not asked for.
    SetWatchEvents(id, events);
    return id;
}

void QtLoop::SetWatchEvents(Id id, unsigned events) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    it->second.read->setEnabled((events & Readable) != 0);
    it->second.write->setEnabled((events & Writable) != 0);
}

void QtLoop::Unwatch(Id id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    it->second.read->setEnabled(false);
    it->second.write->setEnabled(false);
    // Unwatch may be running inside this notifier's own signal, so deletion waits for the event
    // loop.
    it->second.read.release()->deleteLater();
    it->second.write.release()->deleteLater();
    watches_.erase(it);
}

void QtLoop::Post(Callback cb) {
    // Queued even on the loop's own thread, so cb never runs inside Post itself.
    QMetaObject::invokeMethod(
        context_.get(), [this, cb = std::move(cb)] { RunHandler(cb); }, Qt::QueuedConnection);
}

bool QtLoop::RunUntil(const std::function<bool()>& done) {
    if (done()) return true;
    if (quitting_) return false;
    QEventLoop loop;
    runs_.push_back(Run{&done, &loop});
    safetyCheck_->start();
    loop.exec(QEventLoop::AllEvents);
    for (auto it = runs_.begin(); it != runs_.end(); ++it)
        if (it->loop == &loop) {
            // The entry points to the local loop and the caller's done, so it must be gone before
            // this call returns.
            runs_.erase(it);
            break;
        }
    if (runs_.empty()) safetyCheck_->stop();
    // Quit also ends the loop, so the condition is asked again; false means the run stopped before
    // it held.
    return done();
}

void QtLoop::CheckRuns() {
    // Outer runs are told to quit too, but return only after the runs nested in them. A condition
    // must not start a run, which would change runs_ during this walk.
    for (auto& r : runs_)
        if (quitting_ || (*r.done)()) r.loop->quit();
}

void QtLoop::Quit() {
    EventLoop::Quit();
    CheckRuns();
    if (QCoreApplication::instance()) QCoreApplication::instance()->quit();
}
