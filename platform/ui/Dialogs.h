#pragma once
// Message boxes. In the program a task-modal box with its own nested loop; in tests a
// scripted operator that answers and records every box.

#include <string>

enum class MsgIcon { Error, Warning, Information, Question };
enum class MsgButtons { OK, YesNo };
enum class MsgResult { None, OK, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a box and returns the button pressed. defaultButton is the one that has focus
    // (for OK boxes, OK). Other events of the loop go on while the box is open.
    virtual MsgResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons, MsgResult defaultButton) = 0;

    MsgResult Error(const std::string& caption, const std::string& text) {
        return MessageBox(caption, text, MsgIcon::Error, MsgButtons::OK, MsgResult::OK);
    }
    MsgResult Warning(const std::string& caption, const std::string& text) {
        return MessageBox(caption, text, MsgIcon::Warning, MsgButtons::OK, MsgResult::OK);
    }
    MsgResult Information(const std::string& caption, const std::string& text) {
        return MessageBox(caption, text, MsgIcon::Information, MsgButtons::OK, MsgResult::OK);
    }
    // A Yes/No question; true when the answer is Yes.
    bool Ask(const std::string& caption, const std::string& text, MsgIcon icon = MsgIcon::Question,
             MsgResult defaultButton = MsgResult::Yes) {
        return MessageBox(caption, text, icon, MsgButtons::YesNo, defaultButton) == MsgResult::Yes;
    }
};
