/*
 * Holds a window's visible, modal and result state and notifies subscribers when it shows, hides,
 * is raised or gets a new caption. Show and Hide set the flag first, then run the overridable
 * handler, then notify, so a handler already sees the new state. ShowModal runs the loop inside
 * the call, and Close or SetModalResult lets it finish.
 */
#include "platform/ui/Form.h"

#include <vector>

#include "platform/loop/EventLoop.h"

Form::Form(EventLoop& loop, std::string name) : loop_(loop), name_(std::move(name)) {}

Form::~Form() = default;

void Form::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void Form::Show() {
    if (visible_) {
        Notify(FormEvent::Raise);
        return;
    }
    visible_ = true;
    FormShow();
    // FormShow may have hidden the window again.
    if (visible_) Notify(FormEvent::Shown);
}

void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    FormHide();
    Notify(FormEvent::Hidden);
}

int Form::ShowModal() {
    modal_ = true;
    // A result left from an earlier run would end the wait below at once.
    modalResult_ = mrNone;
    Show();
    loop_.RunUntil([this] { return modalResult_ != mrNone || !visible_ || loop_.Quitting(); });
    int result = modalResult_ == mrNone ? mrCancel : modalResult_;
    // A modal window hides once it has a result, and its result stays readable.
    modal_ = false;
    Hide();
    // FormHide may have set another result; ModalResult() must agree with the value returned.
    modalResult_ = result;
    return result;
}

void Form::SetModalResult(int r) { modalResult_ = r; }

bool Form::Close() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) return false;
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    if (action == CloseAction::None) return false;
    // A result that FormClose has set is kept.
    if (modal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
    Hide();
    return true;
}

void Form::BringToFront() { Notify(FormEvent::Raise); }

int Form::Subscribe(std::function<void(FormEvent)> listener) {
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void Form::Unsubscribe(int id) { listeners_.erase(id); }

void Form::Notify(FormEvent e) {
    // A listener may unsubscribe while being told.
    std::vector<std::function<void(FormEvent)>> copy;
    copy.reserve(listeners_.size());
    for (auto& [id, l] : listeners_) copy.push_back(l);
    for (auto& l : copy) l(e);
}
