/*
 * Shows modal message boxes that block the caller in a nested event loop until answered, and
 * switches the application-wide cursor. Both work on the toolkit's stack of override cursors: a
 * box lays an arrow on top for its own duration, while SetCursor adds the hourglass or empties the
 * stack.
 */
#include "platform/ui/qt/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/qt/FocusReturn.h"
#include "platform/ui/qt/JapaneseFont.h"
#include "platform/ui/qt/QtText.h"

MsgResult QtDialogs::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                MsgButtons buttons, MsgResult defaultButton) {
    QMessageBox::Icon qicon = QMessageBox::Critical;
    switch (icon) {
        case MsgIcon::Error: qicon = QMessageBox::Critical; break;
        case MsgIcon::Warning: qicon = QMessageBox::Warning; break;
        case MsgIcon::Information: qicon = QMessageBox::Information; break;
        case MsgIcon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox box(qicon, Q(caption), Q(text),
                    buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
    box.setFont(JapaneseUiFont());
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons == MsgButtons::YesNo)
        box.setDefaultButton(defaultButton == MsgResult::No ? QMessageBox::No : QMessageBox::Yes);
    else
        box.setDefaultButton(QMessageBox::Ok);
    // The box must be seen even while the hourglass is up.
    bool hadOverride = QApplication::overrideCursor() != nullptr;
    if (hadOverride) QApplication::setOverrideCursor(Qt::ArrowCursor);
    int r;
    {
        // The inner scope ends right after exec returns, so the focus goes back before the caller
        // gets its answer.
        FocusReturn focusBack;
        r = box.exec();
    }
    // Takes off the arrow alone, which uncovers the hourglass again; cursor_ is not touched by
    // this pair.
    if (hadOverride) QApplication::restoreOverrideCursor();
    switch (r) {
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Ok: return MsgResult::OK;
        default:
            // Escape or the close box: No for a question, OK otherwise.
            return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::OK;
    }
}

void QtDialogs::SetCursor(Cursor c) {
    // Asking for the hourglass twice adds just one override.
    if (c == cursor_) return;
    cursor_ = c;
    // Leaving the hourglass clears the entire stack, including overrides set elsewhere.
    if (c == Cursor::HourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
