#pragma once
// The system's message boxes and the program's mouse cursor on Windows. A box is task-modal
// (every window of the program waits for it) and has no owner; the loop's timers, sockets and
// posts go on inside it, since they come through the same message queue. When it closes, the
// control that had the focus gets it back.

#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

class Win32Dialogs : public Dialogs, public Screen {
public:
    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon, MsgButtons buttons,
                         MsgResult defaultButton) override;

    // The hourglass shows over the program's windows (they ask CursorFor on WM_SETCURSOR);
    // the boxes and the file dialog keep the arrow.
    void SetCursor(Cursor c) override;
    Cursor GetCursor() const override { return cursor_; }

private:
    Cursor cursor_ = Cursor::Default;
};

struct HWND__;

// The cursor the program's windows show now; ApplyProgramCursor sets it at once.
Cursor ProgramCursor();
void ApplyProgramCursor();

// Brings an open box or file dialog of this thread to the front: it is what the operator has
// to answer. True when there was one.
bool BringModalToFront();

// Keeps the focus of the active window across a box or dialog: the control that had it gets it
// back when the box has closed.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    HWND__* active_;
    HWND__* focus_;
};
