// The connection window and the two settings windows on screen: places, texts, and real key
// and mouse events reaching the models.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "../ScriptedEcho.h"
#include "app/Program.h"
#include "app/TFTPSetDlg.h"
#include "app/qt/ProgramViews.h"
#include "app/qt/SelectDlgView.h"
#include "app/qt/SerialSetDlgView.h"
#include "app/qt/StartDlgView.h"
#include "app/qt/TFTPSetDlgView.h"
#include "app/qt/ProductDlgView.h"
#include "app/uSelectDlg.h"
#include "app/uSerialSetDlg.h"
#include "platform/loop/Clock.h"
#include "platform/loop/qt/QtLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "platform/ui/qt/QtText.h"
#include "console/ConsoleChannel.h"
#include "transport/MyComm.h"
#include "transport/uProgressDlg.h"

namespace {

// The source root comes from a macro set by the build, so the path does not depend on the
// directory the tests are started from.
const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";

// Members are built in the order they are declared, and each later one takes earlier ones: op and
// echo need loop, services gathers them all, program needs services and views needs program.
// Moving one up would hand out an object not yet constructed. Destruction runs backwards, so the
// windows go before the program they show.
struct Gui {
    QtLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 15, 1, 46, 50}};
    FixedHostInfo host{"192.0.2.10"};
    ScriptedEcho echo{loop};
    AppServices services{loop, op, op, files, clock, host, &echo};
    Program program{services, StartupInfo{{kExample}, "/tmp", "/opt/morvane", "/tmp"}};
    ProgramViews views{program};
    // Walks the wizard to the connection window with real clicks: Next leaves the package window,
    // then bOK leaves the plan window. The clicks are handled before mouseClick returns, so a test
    // can use the connection window at once, without waiting.
    Gui() {
        program.Start();
        QTest::mouseClick(views.ProductDlg().Control<QPushButton>("Next"), Qt::LeftButton);
        QTest::mouseClick(views.StartDlg().Control<QPushButton>("bOK"), Qt::LeftButton);
    }
    SelectDlgView& select() { return views.SelectDlg(); }
};

// Looks up each character of text in the font of w, so a character that would be drawn as an empty
// box or left out fails here even though the text comparison passes. A failure names the code
// point in hex.
void ExpectDrawable(const QWidget* w, const QString& text) {
    QFontMetrics fm(w->font());
    for (QChar c : text) {
        if (!c.isSpace()) {
            EXPECT_TRUE(fm.inFont(c)) << "no glyph for U+" << std::hex << int(c.unicode());
        }
    }
}

// Types text one key at a time, as a keyboard with any layout would send it.
void Type(QWidget* w, const QString& text) {
    // Only ASCII digits get a real key code, for example '7' gives Key_0 + 7 = Key_7.
    // QChar::isDigit also accepts full-width digits, so the 0x80 limit is needed: the full-width
    // six, U+FF16, would otherwise yield a meaningless code. It is sent as Key_unknown with its
    // text, so a field has to judge it by the text.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() && c.unicode() < 0x80 ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_unknown,
                        Qt::NoModifier, QString(c));
        // sendEvent delivers before it returns and does not take ownership, which is why the
        // events can live on the stack.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Checks the window as first shown, then follows the choice of control path through the view, the
// model and the neighbouring windows. Sizes and positions are exact pixels, so any change of
// layout has to be made here too.
TEST(ConnectionViews, ConnectionWindowAsDesigned) {
    Gui g;
    SelectDlgView& v = g.select();
    ASSERT_TRUE(v.isVisible());
    EXPECT_FALSE(g.views.StartDlg().isVisible());
    EXPECT_EQ(v.windowTitle(), QString("インストール方法の選択"));
    EXPECT_EQ(v.size(), QSize(340, 183));
    // Equal minimum and maximum sizes mean the user cannot resize the window, which the fixed
    // positions below rely on.
    EXPECT_EQ(v.minimumSize(), v.maximumSize());
    EXPECT_EQ(v.Control<QLabel>("Label1")->pos(), QPoint(10, 12));
    EXPECT_EQ(v.Control<QLabel>("Label1")->text(), QString("対象機器を制御する為の方法を選択して下さい。"));
    EXPECT_LE(v.Control<QLabel>("Label1")->geometry().right(), v.width());
    EXPECT_EQ(v.Control<QLabel>("Label2")->pos(), QPoint(12, 126));
    EXPECT_EQ(v.Control<QLabel>("Label2")->text(), QString("対象機器のIPｱﾄﾞﾚｽ："));
    // The label sizes itself to its text, so this guards against a wider font pushing it under the
    // address field, which starts at x = 162.
    EXPECT_LE(v.Control<QLabel>("Label2")->geometry().right(), v.Control<QLineEdit>("eIPAddr")->x());
    EXPECT_EQ(v.Control<QGroupBox>("RadioGroup")->geometry(), QRect(10, 38, 317, 75));
    EXPECT_EQ(v.Control<QGroupBox>("RadioGroup")->title(), QString("制御方法"));
    EXPECT_EQ(v.RadioItem("RadioGroup", 0)->text(), QString("IPﾈｯﾄﾜｰｸ経由"));
    EXPECT_EQ(v.RadioItem("RadioGroup", 1)->text(), QString("ｼﾘｱﾙﾎﾟｰﾄ経由"));
    EXPECT_TRUE(v.RadioItem("RadioGroup", 0)->isChecked());
    EXPECT_EQ(v.Control<QPushButton>("bSerialConf")->geometry(), QRect(224, 82, 89, 23));
    EXPECT_EQ(v.Control<QPushButton>("bSerialConf")->text(), QString("設定"));
    // The serial settings button follows the radio choice: it is disabled while the network item
    // is checked.
    EXPECT_FALSE(v.Control<QPushButton>("bSerialConf")->isEnabled());
    EXPECT_EQ(v.Control<QLineEdit>("eIPAddr")->geometry(), QRect(162, 122, 165, 20));
    // Fifteen characters is the longest dotted IPv4 address, such as 255.255.255.255.
    EXPECT_EQ(v.Control<QLineEdit>("eIPAddr")->maxLength(), 15);
    // With input methods off, text reaches the field as plain key events and not as composed text.
    EXPECT_FALSE(v.Control<QLineEdit>("eIPAddr")->testAttribute(Qt::WA_InputMethodEnabled));
    // The three buttons are 89 wide with equal gaps: 10 + 89 = 99, then 26 to 125, and 125 + 89 =
    // 214, then 26 to 240.
    EXPECT_EQ(v.Control<QPushButton>("bReturn")->geometry(), QRect(10, 154, 89, 23));
    EXPECT_EQ(v.Control<QPushButton>("bOK")->geometry(), QRect(125, 154, 89, 23));
    EXPECT_EQ(v.Control<QPushButton>("bCancel")->geometry(), QRect(240, 154, 89, 23));
    EXPECT_EQ(v.Control<QPushButton>("bReturn")->text(), QString("戻る"));
    EXPECT_EQ(v.Control<QPushButton>("bOK")->text(), QString("OK"));
    EXPECT_EQ(v.Control<QPushButton>("bCancel")->text(), QString("キャンセル"));
    // These two texts contain half-width katakana, which a substituted font may lack.
    ExpectDrawable(v.Control<QLabel>("Label2"), v.Control<QLabel>("Label2")->text());
    ExpectDrawable(v.RadioItem("RadioGroup", 1), v.RadioItem("RadioGroup", 1)->text());

    // The click must change the model as well as the button on screen: ControlPath becomes 1 and
    // the settings button is enabled.
    QTest::mouseClick(v.RadioItem("RadioGroup", 1), Qt::LeftButton);
    EXPECT_EQ(g.program.SelectDlg().ControlPath(), 1);
    EXPECT_TRUE(v.Control<QPushButton>("bSerialConf")->isEnabled());
    QTest::mouseClick(v.Control<QPushButton>("bSerialConf"), Qt::LeftButton);
    EXPECT_TRUE(g.views.SerialSetDlg().isVisible());
    // The serial settings window is still open here, and the connection window must take the click
    // all the same and disable the button again.
    QTest::mouseClick(v.RadioItem("RadioGroup", 0), Qt::LeftButton);
    EXPECT_FALSE(v.Control<QPushButton>("bSerialConf")->isEnabled());

    QTest::mouseClick(v.Control<QPushButton>("bReturn"), Qt::LeftButton);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(g.views.StartDlg().isVisible());
}

// Covers the field's filter, its editing keys and its length limit, then a whole check started
// with Enter, from the request to the error box.
TEST(ConnectionViews, AddressFieldTakesDigitsDotsAndBackspaceAndEnterRunsOK) {
    Gui g;
    QLineEdit* e = g.select().Control<QLineEdit>("eIPAddr");
    // The letters, the space, the comma and the full-width six are dropped one by one and the rest
    // is kept, leaving 192.168.1.1. The model is compared as well, since it must follow every
    // accepted key.
    Type(e, "19a2. 1６68,.1x.1");
    EXPECT_EQ(e->text(), QString("192.168.1.1"));
    EXPECT_EQ(g.program.SelectDlg().eIPAddr(), "192.168.1.1");
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_EQ(g.program.SelectDlg().eIPAddr(), "92.168.1.");
    // The field holds 9 characters, so only 6 of these 16 digits fit before the limit of 15. The
    // surplus is dropped silently, without a message box.
    QTest::keyClicks(e, "1234567890123456");
    EXPECT_EQ(e->text().size(), 15);
    EXPECT_EQ(g.program.SelectDlg().eIPAddr().size(), 15u);
    EXPECT_TRUE(g.op.Boxes().empty());

    e->setText("");
    QTest::keyClicks(e, "192.168.1.1");
    // The outcome is scripted before Return is pressed, because that key sends the request at
    // once.
    g.echo.Then(EchoOutcome::Unreachable);
    QTest::keyClick(e, Qt::Key_Return);
    // The check runs without holding the window up; meanwhile it takes no input.
    ASSERT_EQ(g.echo.Requests().size(), 1u);
    EXPECT_EQ(g.echo.Requests()[0].address, "192.168.1.1");
    EXPECT_FALSE(g.select().isEnabled());
    EXPECT_EQ(g.op.GetCursor(), Cursor::HourGlass);
    // A key sent while the window is disabled must leave the text as it was when the check began.
    QTest::keyClicks(e, "9");
    EXPECT_EQ(e->text(), QString("192.168.1.1"));
    // The outcome arrives through the event loop, so the test has to let the loop run, here for at
    // most five seconds, before it can look at the box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.op.Boxes().empty(); }, 5000));
    EXPECT_EQ(g.op.Boxes()[0].caption, "通信エラー");
    // After a failed check the window is usable again, with the normal cursor and the address
    // still there to be corrected.
    EXPECT_TRUE(g.select().isEnabled());
    EXPECT_EQ(g.op.GetCursor(), Cursor::Default);
    EXPECT_EQ(e->text(), QString("192.168.1.1"));
}

TEST(ConnectionViews, AnEchoReplyOpensTheLoginWithTheFocusInThePassword) {
    Gui g;
    // Qt reports a focus widget only for the active window, so the test waits for activation
    // before it depends on focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.select()));
    QTest::keyClicks(g.select().Control<QLineEdit>("eIPAddr"), "127.0.0.2");
    g.echo.Then(EchoOutcome::Reply);
    // The login window runs modal; look at it from inside its run, then cancel it.
    QString focused;
    bool modal = false;
    // The timer is armed before Return is pressed, since a modal run would keep the statements
    // after the key click from executing until the login closes. It captures locals by reference,
    // which the wait below keeps alive well past the 300 ms.
    QTimer::singleShot(300, [&] {
        // Without a modal window this is null and modal stays false, so the test fails on its
        // expectation and not on a bad pointer.
        QWidget* login = QApplication::activeModalWidget();
        modal = login && login->windowTitle() == QString("ﾛｸﾞｲﾝ");
        if (QWidget* f = QApplication::focusWidget()) focused = f->objectName();
        // Cancelling ends the login's modal run; otherwise the test would stay inside it.
        if (login)
            if (auto* cancel = login->findChild<QPushButton*>("bCancel")) cancel->click();
    });
    QTest::keyClick(g.select().Control<QLineEdit>("eIPAddr"), Qt::Key_Return);
    // Either result ends the wait, so if the focus is found without the login window the test goes
    // on to report modal as false, without using up the full time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal || !focused.isEmpty(); }, 5000));
    EXPECT_TRUE(modal);
    EXPECT_EQ(focused, QString("txtUserPass"));
}

TEST(ConnectionViews, BadAddressPutsTheFocusBackWithTheTextSelected) {
    Gui g;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.select()));
    QLineEdit* e = g.select().Control<QLineEdit>("eIPAddr");
    // Every character here passes the field's filter, so the incomplete address is refused only
    // when OK is pressed.
    QTest::keyClicks(e, "1.2.3.");
    // The focus leaves the field first, so finding it there afterwards proves that the refusal
    // moved it back.
    g.select().Control<QPushButton>("bOK")->setFocus();
    QTest::mouseClick(g.select().Control<QPushButton>("bOK"), Qt::LeftButton);
    ASSERT_EQ(g.op.Boxes().size(), 1u);
    EXPECT_EQ(g.op.Boxes()[0].text, "IPアドレスの形式が正しくありません。");
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->selectedText(), QString("1.2.3."));
    // The format is checked before anything is sent: a malformed address must cause no echo
    // request.
    EXPECT_TRUE(g.echo.Requests().empty());
}

TEST(ConnectionViews, ShiftCtrlAltClickInTheCornerOpensTheTFTPSettings) {
    Gui g;
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // Two near misses come first: this one uses the left button, and the next uses the right
    // button but lacks Alt. One check after both shows that neither opened the window.
    QTest::mouseClick(&g.select(), Qt::LeftButton, all, QPoint(3, 2));
    QTest::mouseClick(&g.select(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(1, 1));
    EXPECT_FALSE(g.views.TFTPSet().isVisible());
    QTest::mouseClick(&g.select(), Qt::RightButton, all, QPoint(2, 2));
    ASSERT_TRUE(g.views.TFTPSet().isVisible());

    TFTPSetDlgView& t = g.views.TFTPSet();
    EXPECT_EQ(t.windowTitle(), QString("TFTP サーバ設定"));
    EXPECT_EQ(t.size(), QSize(192, 88));
    EXPECT_EQ(t.Control<QLineEdit>("Timeout")->geometry(), QRect(92, 4, 85, 20));
    EXPECT_EQ(t.Control<QLineEdit>("Retry")->geometry(), QRect(92, 28, 85, 20));
    EXPECT_EQ(t.Control<QPushButton>("OKBtn")->geometry(), QRect(17, 56, 75, 25));
    EXPECT_EQ(t.Control<QPushButton>("CancelBtn")->geometry(), QRect(101, 56, 75, 25));
    EXPECT_EQ(t.Control<QPushButton>("OKBtn")->text(), QString("OK"));
    EXPECT_EQ(t.Control<QPushButton>("CancelBtn")->text(), QString("Cancel"));
    EXPECT_EQ(t.Control<QLineEdit>("Timeout")->text(), QString("10"));
    EXPECT_EQ(t.Control<QLineEdit>("Retry")->text(), QString("4"));

    // Selecting everything makes the typed digits replace the old value; otherwise 20 would be
    // added to the 10 already there.
    t.Control<QLineEdit>("Timeout")->selectAll();
    QTest::keyClicks(t.Control<QLineEdit>("Timeout"), "20");
    t.Control<QLineEdit>("Retry")->selectAll();
    QTest::keyClicks(t.Control<QLineEdit>("Retry"), "6");
    QTest::mouseClick(t.Control<QPushButton>("OKBtn"), Qt::LeftButton);
    EXPECT_FALSE(t.isVisible());
    // OK must carry the edited texts to the TFTP server object as numbers.
    EXPECT_EQ(g.program.ProgressDlg().TFTPsrv1.GetMaxTimeout(), 20);
    EXPECT_EQ(g.program.ProgressDlg().TFTPsrv1.GetMaxRetry(), 6);
}

TEST(ConnectionViews, SerialSettingsWindowAsDesigned) {
    Gui g;
    // The serial item has to be chosen first, because the settings button is disabled until then.
    QTest::mouseClick(g.select().RadioItem("RadioGroup", 1), Qt::LeftButton);
    QTest::mouseClick(g.select().Control<QPushButton>("bSerialConf"), Qt::LeftButton);
    SerialSetDlgView& v = g.views.SerialSetDlg();
    ASSERT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), QString("ｼﾘｱﾙﾎﾟｰﾄの設定"));
    EXPECT_EQ(v.size(), QSize(255, 269));
    EXPECT_EQ(v.Control<QComboBox>("cmbPort")->pos(), QPoint(48, 12));
    EXPECT_EQ(v.Control<QComboBox>("cmbPort")->width(), 93);
    // The frame is reached through the list inside it, so this also fails if the list is moved to
    // another parent.
    EXPECT_EQ(v.Control<QComboBox>("cmbSpeed")->parentWidget()->geometry(), QRect(10, 46, 131, 47));
    EXPECT_EQ(v.Control<QComboBox>("cmbData")->parentWidget()->geometry(), QRect(10, 106, 131, 115));
    // The flow group lines up with the data frame: both start at 106 and are 115 high, ending at
    // 221, above the buttons at 236.
    EXPECT_EQ(v.Control<QGroupBox>("rgFlow")->geometry(), QRect(156, 106, 89, 115));
    EXPECT_EQ(v.Control<QGroupBox>("rgFlow")->title(), QString("ﾌﾛｰ制御"));
    EXPECT_EQ(v.Control<QPushButton>("Button1")->geometry(), QRect(10, 236, 89, 23));
    EXPECT_EQ(v.Control<QPushButton>("Button2")->geometry(), QRect(156, 236, 89, 23));
    EXPECT_EQ(v.Control<QComboBox>("cmbPort")->currentText(), QString("COM1"));
    EXPECT_EQ(v.Control<QComboBox>("cmbSpeed")->currentText(), QString("9600"));
    EXPECT_EQ(v.Control<QComboBox>("cmbData")->currentText(), QString("8"));
    EXPECT_EQ(v.Control<QComboBox>("cmbParity")->currentText(), QString("None"));
    EXPECT_EQ(v.Control<QComboBox>("cmbStop")->currentText(), QString("1"));
    EXPECT_TRUE(v.RadioItem("rgFlow", 2)->isChecked());
    EXPECT_EQ(v.RadioItem("rgFlow", 3)->text(), QString("Xon/RTS"));
    EXPECT_FALSE(v.Control<QComboBox>("cmbPort")->isEditable());
    // Every list's items fit its width.
    for (QComboBox* c : {v.Control<QComboBox>("cmbPort"), v.Control<QComboBox>("cmbSpeed"), v.Control<QComboBox>("cmbData"), v.Control<QComboBox>("cmbParity"), v.Control<QComboBox>("cmbStop")})
        for (int i = 0; i < c->count(); ++i)
            EXPECT_LE(QFontMetrics(c->font()).horizontalAdvance(c->itemText(i)), c->width() - 20)
                << S(c->objectName()) << " " << S(c->itemText(i));

    // No label runs into the list beside it.
    for (QLabel* l : v.findChildren<QLabel*>()) {
        for (QComboBox* c : v.findChildren<QComboBox*>()) {
            // geometry() is relative to the parent, so two rectangles can be compared only when
            // label and list share one.
            if (l->parentWidget() == c->parentWidget()) {
                EXPECT_FALSE(l->geometry().intersects(c->geometry())) << S(l->text()) << " " << S(c->objectName());
            }
        }
    }

    // Picks by keyboard and mouse, then OK.
    v.Control<QComboBox>("cmbPort")->setFocus();
    // Two steps down from COM1 select COM3, and one step up from None selects Odd below; both
    // picks depend on the order of the list items.
    QTest::keyClick(v.Control<QComboBox>("cmbPort"), Qt::Key_Down);
    QTest::keyClick(v.Control<QComboBox>("cmbPort"), Qt::Key_Down);
    v.Control<QComboBox>("cmbParity")->setFocus();
    QTest::keyClick(v.Control<QComboBox>("cmbParity"), Qt::Key_Up);
    QTest::mouseClick(v.RadioItem("rgFlow", 1), Qt::LeftButton);
    QTest::mouseClick(v.Control<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_FALSE(v.isVisible());
    // The choices must arrive in the channel's own port object, with the flow item at index 1
    // stored as a set holding just cfXonXoff.
    EXPECT_EQ(g.program.Channel().MyComm.MyCommName(), "COM3");
    EXPECT_EQ(g.program.Channel().MyComm.Parity(), cpOdd);
    EXPECT_EQ(g.program.Channel().MyComm.FlowControls(), (TMyCommFlowControls{cfXonXoff}));
}

}  // namespace
