#pragma once
// Message boxes and the cursor of the GUI: task-modal boxes without an owner window, each
// with its own nested loop, and the application-wide override cursor.

#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

class QtDialogs : public Dialogs, public Screen {
public:
    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon, MsgButtons buttons,
                         MsgResult defaultButton) override;
    void SetCursor(Cursor c) override;
    Cursor GetCursor() const override { return cursor_; }

private:
    Cursor cursor_ = Cursor::Default;
};
