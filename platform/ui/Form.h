#pragma once
// The model of one window: its visibility, modal state and close handling, with the
// handlers a window of the program overrides. Views (Qt widgets) subscribe to changes and
// draw the model; a view holds no logic of its own.

#include <functional>
#include <map>
#include <string>

class EventLoop;

enum class CloseAction { None, Hide, Free, Minimize };
enum class FormEvent { Changed, Shown, Hidden, Raise };

// Modal results, as the toolkit numbers them.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class Form {
public:
    Form(EventLoop& loop, std::string name);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    const std::string& Name() const { return name_; }
    EventLoop& Loop() const { return loop_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool Visible() const { return visible_; }
    void Show();
    void Hide();
    // Shows the window modally: runs the loop until ModalResult is set or the window hides.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r);
    // Asks FormCloseQuery; when allowed, runs FormClose and hides. True when it closed.
    bool Close();
    // Asks the view to bring the window to the front, restoring it when minimised.
    void BringToFront();

    // Views subscribe here; the id unsubscribes.
    int Subscribe(std::function<void(FormEvent)> listener);
    void Unsubscribe(int id);
    // Tells the views that the model changed.
    void Changed() { Notify(FormEvent::Changed); }

    // Handlers of the window, under the toolkit's names.
    virtual void FormShow() {}
    virtual void FormHide() {}
    virtual void FormCloseQuery(bool& canClose) { canClose = true; }
    virtual void FormClose(CloseAction& action) { (void)action; }

private:
    void Notify(FormEvent e);

    EventLoop& loop_;
    std::string name_;
    std::string caption_;
    bool visible_ = false;
    bool modal_ = false;
    int modalResult_ = mrNone;
    int nextListener_ = 1;
    std::map<int, std::function<void(FormEvent)>> listeners_;
};
