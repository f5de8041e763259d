#pragma once
// The event loop of the GUI, over the Qt event loop: QTimer for timers, QSocketNotifier for
// socket readiness, queued invocation for posts, QEventLoop for nested runs.

#include <QObject>
#include <map>
#include <memory>
#include <vector>

#include "platform/loop/EventLoop.h"

class QEventLoop;
class QSocketNotifier;
class QTimer;

class QtLoop : public EventLoop {
public:
    QtLoop();
    ~QtLoop() override;

    std::int64_t Now() const override;
    Id AddTimer(std::int64_t dueMs, Callback cb) override;
    void CancelTimer(Id id) override;
    Id Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) override;
    void SetWatchEvents(Id id, unsigned events) override;
    void Unwatch(Id id) override;
    void Post(Callback cb) override;
    bool RunUntil(const std::function<bool()>& done) override;
    void Quit() override;

protected:
    void AfterExternalDispatch() override { CheckRuns(); }

private:
    struct WatchEntry {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
        std::function<void(unsigned)> cb;
    };
    struct Run {
        const std::function<bool()>* done;
        QEventLoop* loop;
    };

    void RunHandler(const Callback& cb);
    void CheckRuns();

    std::unique_ptr<QObject> context_;  // lives on the loop's thread; receives posts
    Id nextId_ = 1;
    std::map<Id, std::unique_ptr<QTimer>> timers_;
    std::map<Id, WatchEntry> watches_;
    std::vector<Run> runs_;
    std::unique_ptr<QTimer> safetyCheck_;
};
