/*
 * Runs the program's timers, posts, sockets, message box and form views on a QtLoop and checks
 * that they work together. Callbacks write into local variables of the test, and RunUntil keeps
 * the loop going until a condition over those variables holds. The box and the modal form block
 * their caller, so whatever ends them is set up beforehand as a Qt timer that fires inside the
 * nested run. The form decides whether it may close, and its view has to show or hide to match.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/Form.h"
#include "platform/net/Socket.h"
#include "platform/loop/Timer.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/loop/qt/QtLoop.h"

namespace {

// Answers the close query with allow, which starts as false, so a close is refused until the test
// permits it.
class ClosingForm : public Form {
public:
    using Form::Form;
    void FormCloseQuery(bool& canClose) override { canClose = allow; }
    bool allow = false;
};

class SimpleView : public FormView {
public:
    using FormView::FormView;
    int refreshes = 0;

protected:
    void Refresh() override { ++refreshes; }
};

}  // namespace

TEST(QtLoop, TimersAndSocketNotificationsArriveThroughTheQtEventLoop) {
    QtLoop loop;
    Timer timer(loop, 20);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);

    UdpSocket a(loop), b(loop);
    ASSERT_TRUE(a.Open("127.0.0.1", 0));
    ASSERT_TRUE(b.Open("127.0.0.1", 0));
    std::string got;
    b.OnReadable = [&] {
        char buf[64];
        SocketAddress from;
        int n = b.ReceiveFrom(buf, sizeof buf, from);
        if (n > 0) got.assign(buf, static_cast<std::size_t>(n));
    };
    ASSERT_TRUE(a.SendTo("ack", 3, b.LocalAddress()));

    std::string posted;
    loop.Post([&] { posted = "posted"; });
    // The three sources may finish in any order; the run ends only when all have arrived.
    EXPECT_TRUE(loop.RunUntil([&] { return ticks >= 3 && got == "ack" && posted == "posted"; }));
}

TEST(QtLoop, AMessageBoxRunsANestedLoopWhileAnotherTimerKeepsTicking) {
    QtLoop loop;
    QtDialogs dialogs;
    Timer other(loop, 10);
    int ticks = 0;
    other.OnTimer = [&] { ++ticks; };
    other.SetEnabled(true);

    // The test answers the box once the other timer has ticked five times behind it.
    int ticksWhenAnswered = -1;
    // A timer of Qt's own, apart from the program's Timer under test, watches for the box.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Does nothing until the box is up and five ticks have been counted, then tries again 5 ms
        // later.
        if (!box || ticks < 5) return;
        ticksWhenAnswered = ticks;
        // No is clicked although Yes is the default, so the answer below can only come from the
        // click.
        box->button(QMessageBox::No)->click();
    });
    answerer.start();

    MsgResult answer = MsgResult::None;
    // The box opens from within a loop callback, so its nested run sits inside the outer RunUntil.
    loop.AddTimer(loop.Now(), [&] {
        answer = dialogs.MessageBox("確認", "終了してもよろしいですか？", MsgIcon::Question, MsgButtons::YesNo,
                                    MsgResult::Yes);
    });
    EXPECT_TRUE(loop.RunUntil([&] { return answer != MsgResult::None; }));
    EXPECT_EQ(answer, MsgResult::No);
    EXPECT_GE(ticksWhenAnswered, 5);
}

TEST(QtLoop, AViewFollowsItsFormAndTheCloseBoxGoesThroughTheCloseQuery) {
    QtLoop loop;
    ClosingForm form(loop, "TTest");
    form.SetCaption("Tessarine");
    SimpleView view(form);
    form.Show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QString("Tessarine"));
    form.Changed();
    // A lower bound: further refreshes do no harm.
    EXPECT_GE(view.refreshes, 2);

    view.close();  // refused by the model
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(view.isVisible());
    form.allow = true;
    view.close();
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(view.isVisible());

    // A modal run ends when a click sets the result.
    QTimer::singleShot(10, [&] { loop.Invoke([&] { form.SetModalResult(mrOk); }); });
    // Blocks until the result is set, which is why the single shot above is queued first.
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(view.isVisible());
}
