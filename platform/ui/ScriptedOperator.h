#pragma once
// The operator of headless tests: answers message boxes from a script, records every box
// and every cursor change. An unscripted box gets its default button and is marked so.
// A scripted answer may take virtual time to think, during which the loop goes on, as it
// does behind a real modal box.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

class EventLoop;

struct RecordedBox {
    std::string caption;
    std::string text;
    MsgIcon icon;
    MsgButtons buttons;
    MsgResult defaultButton;
    MsgResult answer;
    bool scripted;      // false: nobody had planned for this box
    std::int64_t shownAt;  // loop time when it opened
};

class ScriptedOperator : public Dialogs, public Screen {
public:
    explicit ScriptedOperator(EventLoop* loop = nullptr) : loop_(loop) {}

    // Queues the answer to the next box. thinkMs of loop time pass before it is given.
    void Answer(MsgResult answer, std::int64_t thinkMs = 0);
    // Decides every box not covered by queued answers.
    void AnswerWith(std::function<MsgResult(const RecordedBox&)> decide) { decide_ = std::move(decide); }
    std::size_t QueuedAnswers() const { return queue_.size(); }

    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon, MsgButtons buttons,
                         MsgResult defaultButton) override;
    void SetCursor(Cursor c) override;
    Cursor GetCursor() const override { return cursor_; }

    const std::vector<RecordedBox>& Boxes() const { return boxes_; }
    const std::vector<Cursor>& CursorHistory() const { return cursorHistory_; }
    // Boxes opened and not yet answered (a box that runs the loop while thinking).
    int OpenBoxes() const { return open_; }
    void Clear() {
        boxes_.clear();
        cursorHistory_.clear();
    }

    // Called when a box opens, before it is answered.
    std::function<void(const RecordedBox&)> OnBox;

private:
    struct Planned {
        MsgResult answer;
        std::int64_t thinkMs;
    };
    EventLoop* loop_;
    std::deque<Planned> queue_;
    std::function<MsgResult(const RecordedBox&)> decide_;
    std::vector<RecordedBox> boxes_;
    std::vector<Cursor> cursorHistory_;
    Cursor cursor_ = Cursor::Default;
    int open_ = 0;
};
