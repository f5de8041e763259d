// The keyboard in every window as on Windows: the focus on show follows the tab order with its
// frame in sight (or goes where the window's description says), Enter presses the focused
// button (else the default one), Escape the cancel one, the focus comes back after a box, and a
// raise request brings an open box forward rather than hiding it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/loop/qt/QtLoop.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/SpecView.h"

namespace {

// A window as the wizard's are: a label-less edit that starts disabled, then three buttons.
class KeysView : public FormView {
public:
    explicit KeysView(Form& form) : FormView(form) {
        edit = new QLineEdit(this);
        edit->setEnabled(false);
        edit->setGeometry(10, 10, 100, 20);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new QPushButton(QString("b%1").arg(i), this);
            buttons[i]->setGeometry(10 + 90 * i, 40, 80, 23);
            QObject::connect(buttons[i], &QPushButton::clicked, [this, i] { ++clicks[i]; });
        }
        resize(300, 80);
    }
    QLineEdit* edit;
    QPushButton* buttons[3];
    int clicks[3] = {0, 0, 0};
};

struct Window {
    QtLoop loop;
    Form form{loop, "TKeys"};
    KeysView view{form};
    Window() { form.SetCaption("Keys"); }
    // Lets the toolkit hand the activation and focus on.
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

// Runs act once the box that opens next is shown and active (or, on a system that would not
// hand it the activation, after two seconds); act answers it.
void WhenBoxOpen(std::function<void(QMessageBox*)> act) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || (QApplication::activeWindow() != box && ++*waited < 200)) return;
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

bool FocusFrameShows(QPushButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

TEST(FormViewKeys, EachShowPutsTheFocusOnTheFirstControlOfTheTabOrderWithItsFrame) {
    Window w;
    w.form.Show();
    w.Settle();
    // The disabled edit is passed over.
    EXPECT_EQ(w.view.focusWidget(), w.view.buttons[0]);
    EXPECT_TRUE(FocusFrameShows(w.view.buttons[0]));

    w.view.buttons[2]->setFocus(Qt::MouseFocusReason);
    w.form.Hide();
    w.view.edit->setEnabled(true);
    w.form.Show();
    w.Settle();
    EXPECT_EQ(w.view.focusWidget(), w.view.edit) << "a later show starts from the tab order again";

    // The tab order, not the order of creation, decides.
    QWidget::setTabOrder(w.view.buttons[1], w.view.edit);
    w.form.Hide();
    w.view.edit->setEnabled(false);
    w.form.Show();
    w.Settle();
    EXPECT_EQ(w.view.focusWidget(), w.view.buttons[0]);
}

// A view that gives a control of its choice the focus as it refreshes, as the login window
// does with its password field.
class ChoosingView : public KeysView {
public:
    using KeysView::KeysView;

protected:
    void Refresh() override { buttons[2]->setFocus(Qt::OtherFocusReason); }
};

TEST(FormViewKeys, AControlTheViewChoosesKeepsTheFocusOnEveryShow) {
    QtLoop loop;
    Form form(loop, "TChoosing");
    ChoosingView view(form);
    for (int show = 0; show < 2; ++show) {
        form.Show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(view.focusWidget(), view.buttons[2]) << "show " << show;
        // The frame shows once the window is active, which the offscreen system need not make
        // a window shown again.
        EXPECT_TRUE(view.testAttribute(Qt::WA_KeyboardFocusChange)) << "show " << show;
        view.buttons[0]->setFocus(Qt::MouseFocusReason);
        form.Hide();
    }
}

TEST(FormViewKeys, EnterPressesTheFocusedButton) {
    Window w;
    w.form.Show();
    w.Settle();
    QTest::keyClick(w.view.buttons[0], Qt::Key_Return);
    EXPECT_EQ(w.view.clicks[0], 1);
    w.view.buttons[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.view.buttons[2], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.view.clicks[2], 1);
    // Enter in an edit presses nothing; with a modifier it is no plain Enter.
    w.view.edit->setEnabled(true);
    w.view.edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.view.edit, Qt::Key_Return);
    w.view.buttons[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.view.buttons[1], Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.view.clicks[0] + w.view.clicks[1] + w.view.clicks[2], 2);
}

// A window as its description gives it: two edits, OK and Cancel, the keys named by the table.
struct Described {
    static const FormSpec& Spec(bool withCancel) {
        using namespace layout;
        static const FormSpec base("TDescribed", "Described", 300, 80,
                                   {
                                       Edit("eFirst", {10, 10, 100, 20}).Tab(0),
                                       Edit("eSecond", {120, 10, 100, 20}).Tab(1),
                                       Button("bOK", {10, 40, 80, 23}, "OK").Tab(2),
                                       Button("bCancel", {100, 40, 80, 23}, "Cancel").Tab(3),
                                   });
        static const FormSpec cancels = base.Keys({.focus = "eSecond", .defaultButton = "bOK", .cancelButton = "bCancel"});
        static const FormSpec closes = base.Keys({.defaultButton = "bOK", .escapeCloses = true});
        return withCancel ? cancels : closes;
    }
    explicit Described(bool withCancel) : view(form, Spec(withCancel), Binding()) { form.SetCaption("Described"); }
    FormBinding Binding() {
        FormBinding b;
        b["bOK"].OnClick = [this] { ++ok; };
        b["bCancel"].OnClick = [this] { ++cancel; };
        b["bCancel"].Enabled = [this] { return cancelEnabled; };
        b.OnCloseBox = [this] { ++closeBox; };
        return b;
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QtLoop loop;
    Form form{loop, "TDescribed"};
    int ok = 0, cancel = 0, closeBox = 0;
    bool cancelEnabled = true;
    SpecView view;
};

TEST(FormViewKeys, TheDescriptionNamesTheFocusAndTheButtonsEnterAndEscapePress) {
    Described d(true);
    d.form.Show();
    d.Settle();
    auto* second = d.view.Control<QLineEdit>("eSecond");
    auto* ok = d.view.Control<QPushButton>("bOK");
    auto* cancel = d.view.Control<QPushButton>("bCancel");
    ASSERT_EQ(d.view.focusWidget(), second);
    EXPECT_TRUE(ok->isDefault()) << "drawn as the button Enter presses";
    // Enter in an edit presses the default button; on another button, that one.
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(d.ok, 1);
    cancel->setFocus(Qt::TabFocusReason);
    d.Settle();
    EXPECT_FALSE(ok->isDefault());
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(d.cancel, 1);
    EXPECT_EQ(d.ok, 1);
    // Escape presses Cancel wherever the focus is; a disabled Cancel is not pressed, and this
    // window does not close by Escape.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(d.cancel, 2);
    d.cancelEnabled = false;
    d.form.Changed();
    d.Settle();
    QTest::keyClick(d.view.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(d.cancel, 2);
    EXPECT_EQ(d.closeBox, 0);
    // The close box goes to the binding, not to the form.
    d.view.close();
    d.Settle();
    EXPECT_EQ(d.closeBox, 1);
    EXPECT_TRUE(d.form.Visible());

    // Without a cancel button and with escapeCloses, Escape is the close box; the focus starts
    // on the first stop of the tab order.
    Described c(false);
    c.form.Show();
    c.Settle();
    ASSERT_EQ(c.view.focusWidget(), c.view.Control("eFirst"));
    QTest::keyClick(c.view.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(c.closeBox, 1);
    EXPECT_EQ(c.cancel, 0);
}

TEST(FormViewKeys, TheFocusComesBackToTheWindowThatOpenedABox) {
    Window w;
    w.form.Show();
    w.Settle();
    w.view.buttons[1]->setFocus(Qt::TabFocusReason);
    w.Settle();
    ASSERT_EQ(QApplication::activeWindow(), &w.view);
    QtDialogs dialogs;
    QWidget* activeDuringBox = nullptr;
    WhenBoxOpen([&](QMessageBox* box) {
        activeDuringBox = QApplication::activeWindow();
        box->accept();
    });
    dialogs.Information("お知らせ", "text");
    w.Settle();
    EXPECT_NE(activeDuringBox, &w.view);
    EXPECT_EQ(QApplication::activeWindow(), &w.view);
    EXPECT_EQ(QApplication::focusWidget(), w.view.buttons[1]);
}

// A window whose only button is enabled late, as the status window's 終了 at the end of an
// install; and a second window over it, as the transfer window.
struct TwoWindows {
    QtLoop loop;
    Form under{loop, "TUnder"};
    Form over{loop, "TOver"};
    KeysView underView{under};
    KeysView overView{over};
    TwoWindows() {
        under.SetCaption("Under");
        over.SetCaption("Over");
        for (QPushButton* b : underView.buttons) b->setEnabled(false);
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void EnableExit() {
        underView.buttons[2]->setEnabled(true);
        under.Changed();
        Settle();
    }
};

TEST(FormViewKeys, AfterABoxTheKeyboardHasAPlaceInEveryWindow) {
    // case 0: the box over the window itself; 1: a box opened while no window was active (a
    // timer's); 2: a box from a window over it that closes once the box is answered.
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        TwoWindows w;
        w.under.Show();
        w.Settle();
        EXPECT_EQ(w.underView.focusWidget(), nullptr) << "nothing in the window takes the focus yet";
        if (c == 1) {
            w.underView.clearFocus();
            QApplication::setActiveWindow(nullptr);
        }
        if (c == 2) w.over.Show();
        w.Settle();
        QtDialogs dialogs;
        WhenBoxOpen([](QMessageBox* box) { box->accept(); });
        dialogs.Information("情報", "text");
        w.Settle();
        if (c == 2) {
            w.over.Hide();
            w.Settle();
        }
        w.EnableExit();
        ASSERT_EQ(QApplication::activeWindow(), &w.underView);
        ASSERT_EQ(QApplication::focusWidget(), w.underView.buttons[2]);
        QTest::keyClick(w.underView.buttons[2], Qt::Key_Return);
        EXPECT_EQ(w.underView.clicks[2], 1);
    }
}

TEST(FormViewKeys, TheWindowUnderTakesTheKeyboardWhenTheActiveOneHides) {
    TwoWindows w;
    w.EnableExit();
    w.under.Show();
    w.Settle();
    w.over.Show();
    w.Settle();
    ASSERT_EQ(QApplication::activeWindow(), &w.overView);
    // A box answered while the window over it was up, then that window goes.
    QtDialogs dialogs;
    WhenBoxOpen([](QMessageBox* box) { box->accept(); });
    dialogs.Error("転送エラー", "text");
    w.Settle();
    EXPECT_EQ(QApplication::activeWindow(), &w.overView);
    w.over.Hide();
    w.Settle();
    EXPECT_EQ(QApplication::activeWindow(), &w.underView);
    EXPECT_EQ(QApplication::focusWidget(), w.underView.buttons[2]);
}

TEST(FormViewKeys, ARaiseRequestBringsAnOpenBoxForwardNotTheWindowUnderIt) {
    Window w;
    w.form.Show();
    w.Settle();
    QtDialogs dialogs;
    QString activeAfterRaise;
    WhenBoxOpen([&](QMessageBox* box) {
        w.view.activateWindow();  // the operator clicked the window beside the box
        w.Settle();
        w.loop.Invoke([&] { w.form.BringToFront(); });
        w.Settle();
        if (QWidget* active = QApplication::activeWindow()) activeAfterRaise = active->windowTitle();
        box->accept();
    });
    dialogs.Ask("確認", "終了してもよろしいですか？");
    EXPECT_EQ(activeAfterRaise, QString("確認"));
}

}  // namespace
