// The login window on screen: its controls, and typing, Enter and clicks reaching the model.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../StandIns.h"
#include "console/qt/LoginDlgView.h"
#include "console/uLoginDlg.h"
#include "platform/loop/qt/QtLoop.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

struct Gui {
    QtLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    StandInChoice choice;
    ConsoleChannel channel{loop, op};
    TLoginDlg dlg{loop, op, op, channel};
    LoginDlgView view{dlg};

    Gui() {
        choice.address = "127.0.0.1";
        channel.SetHost(&host);
        channel.SetConnectionChoice(&choice);
        channel.TelnetClient.SetPort(1);  // nothing listens there; the tests stop before it matters
        dlg.SetConnectionChoice(&choice);
        dlg.SetLoginHost(&host);
        // Set by hand here, so that the Cancel test can see it go from true to false.
        dlg.SetLoginActive(true);
        dlg.Show();
        // Qt gives keyboard focus only within the active window, and the Enter test depends on
        // setFocus.
        QApplication::setActiveWindow(&view);
    }
};

TEST(LoginDlgView, DrawsTheWindow) {
    Gui g;
    EXPECT_TRUE(g.view.isVisible());
    EXPECT_EQ(g.view.windowTitle(), QString("ﾛｸﾞｲﾝ"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(g.view.minimumSize(), g.view.maximumSize());
    EXPECT_FALSE(g.view.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(g.view.Control<QLabel>("Label1")->text(),
              QString("ﾛｸﾞｲﾝします。\nmanager権限以上の権限を持つｱｶｳﾝﾄでﾛｸﾞｲﾝして下さい。"));
    EXPECT_EQ(g.view.Control<QLineEdit>("txtUserName")->text(), QString("manager"));
    EXPECT_EQ(g.view.Control<QLineEdit>("txtUserName")->maxLength(), 64);
    EXPECT_EQ(g.view.Control<QLineEdit>("txtUserPass")->maxLength(), 32);
    EXPECT_EQ(g.view.Control<QLineEdit>("txtUserPass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(g.view.Control<QPushButton>("bOK")->text(), QString("OK"));
    EXPECT_EQ(g.view.Control<QPushButton>("bCancel")->text(), QString("キャンセル"));
    EXPECT_TRUE(g.view.Control<QPushButton>("bOK")->isEnabled());
    // The label's two lines fit its width.
    const QFontMetrics fm(g.view.Control<QLabel>("Label1")->font());
    // Only the second line is measured, in the label's own font, since the first is plainly
    // shorter.
    EXPECT_LE(fm.horizontalAdvance(QString("manager権限以上の権限を持つｱｶｳﾝﾄでﾛｸﾞｲﾝして下さい。")),
              g.view.Control<QLabel>("Label1")->width());
}

TEST(LoginDlgView, TypingGoesToTheModelAndChangesTheOkButton) {
    Gui g;
    QTest::keyClicks(g.view.Control<QLineEdit>("txtUserPass"), "friend");
    EXPECT_EQ(g.dlg.txtUserPass(), "friend");
    // With all of "manager" selected, one Backspace empties the edit.
    g.view.Control<QLineEdit>("txtUserName")->selectAll();
    QTest::keyClick(g.view.Control<QLineEdit>("txtUserName"), Qt::Key_Backspace);
    EXPECT_EQ(g.dlg.txtUserName(), "");
    EXPECT_FALSE(g.view.Control<QPushButton>("bOK")->isEnabled());
    QTest::keyClicks(g.view.Control<QLineEdit>("txtUserName"), "admin");
    EXPECT_EQ(g.dlg.txtUserName(), "admin");
    EXPECT_TRUE(g.view.Control<QPushButton>("bOK")->isEnabled());
}

TEST(LoginDlgView, EnterInTheUserNameMovesOnAndInThePasswordStarts) {
    Gui g;
    g.view.Control<QLineEdit>("txtUserName")->setFocus();
    QTest::keyClick(g.view.Control<QLineEdit>("txtUserName"), Qt::Key_Return);
    EXPECT_FALSE(g.dlg.Timer1.Enabled()) << "the password is empty: to the password edit";
    EXPECT_EQ(g.dlg.ActiveControl(), TLoginDlg::Control::txtUserPass);
    EXPECT_EQ(g.view.Control<QLineEdit>("txtUserName")->text(), QString("manager")) << "Enter typed nothing";

    // Still no password typed: Enter in this edit starts the login even when it is empty.
    // Key_Enter is the keypad key, Key_Return above the main one, so both are covered.
    QTest::keyClick(g.view.Control<QLineEdit>("txtUserPass"), Qt::Key_Enter);
    EXPECT_TRUE(g.dlg.Timer1.Enabled());
    EXPECT_FALSE(g.view.Control<QLineEdit>("txtUserName")->isEnabled());
    EXPECT_FALSE(g.view.Control<QLineEdit>("txtUserPass")->isEnabled());
    EXPECT_FALSE(g.view.Control<QPushButton>("bOK")->isEnabled());
    EXPECT_FALSE(g.view.Control<QPushButton>("bCancel")->isEnabled());
    g.dlg.Timer1.SetEnabled(false);
    g.channel.CloseDeviceChannel();
}

TEST(LoginDlgView, ClicksReachTheModel) {
    Gui g;
    QTest::mouseClick(g.view.Control<QPushButton>("bOK"), Qt::LeftButton);
    EXPECT_TRUE(g.dlg.Timer1.Enabled());
    g.dlg.Timer1.SetEnabled(false);
    g.channel.CloseDeviceChannel();

    // Cancel needs a fresh window, because a started login disables the buttons and a disabled
    // button ignores clicks.
    Gui h;
    QTest::mouseClick(h.view.Control<QPushButton>("bCancel"), Qt::LeftButton);
    EXPECT_FALSE(h.dlg.Visible());
    EXPECT_FALSE(h.view.isVisible());
    EXPECT_FALSE(h.dlg.LoginActive());
}

}  // namespace
