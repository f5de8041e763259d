/*
 * Answers a message box from the queue, else from the decide function, else with its default
 * button, and records the outcome.
 */
#include "platform/ui/ScriptedOperator.h"

#include "platform/loop/EventLoop.h"

void ScriptedOperator::Answer(MsgResult answer, std::int64_t thinkMs) { queue_.push_back(Planned{answer, thinkMs}); }

MsgResult ScriptedOperator::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                       MsgButtons buttons, MsgResult defaultButton) {
    RecordedBox box{caption, text, icon, buttons, defaultButton, defaultButton, false, loop_ ? loop_->Now() : 0};
    std::int64_t think = 0;
    if (!queue_.empty()) {
        box.answer = queue_.front().answer;
        think = queue_.front().thinkMs;
        box.scripted = true;
        queue_.pop_front();
    } else if (decide_) {
        box.answer = decide_(box);
        box.scripted = true;
    }
    // None becomes OK for a box with only that button, and No for every other set.
    if (box.answer == MsgResult::None) box.answer = buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::No;
    if (OnBox) OnBox(box);
    if (think > 0 && loop_) {
        ++open_;
        const std::int64_t until = loop_->Now() + think;
        // The empty timer gives the loop something due at the moment the wait ends.
        std::uint64_t id = loop_->AddTimer(until, [] {});
        loop_->RunUntil([&] { return loop_->Now() >= until; });
        loop_->CancelTimer(id);
        --open_;
    }
    // Recorded after the thinking, so a box opened and answered meanwhile comes earlier in
    // Boxes().
    boxes_.push_back(box);
    return box.answer;
}

void ScriptedOperator::SetCursor(Cursor c) {
    cursor_ = c;
    cursorHistory_.push_back(c);
}
