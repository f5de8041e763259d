/*
 * Checks the life of a Form without any real window: showing, closing with a question, and running
 * modally. VirtualLoop supplies a clock that the tests can compare exactly, and ScriptedOperator
 * stands in for the person at the screen, giving answers queued beforehand. An answer has to be
 * queued before the call that opens the box, because that call returns only with the result.
 */
#include <gtest/gtest.h>

#include "platform/ui/Form.h"
#include "platform/ui/ScriptedOperator.h"
#include "platform/loop/Timer.h"
#include "platform/loop/VirtualLoop.h"

namespace {

class QuestionForm : public Form {
public:
    QuestionForm(EventLoop& loop, Dialogs& dialogs) : Form(loop, "TQuestionForm"), dialogs_(dialogs) {}
    void FormCloseQuery(bool& canClose) override {
        ++queries;
        canClose = dialogs_.Ask("確認", "終了してもよろしいですか？");
    }
    void FormShow() override { ++shows; }
    int queries = 0;
    int shows = 0;

private:
    Dialogs& dialogs_;
};

}  // namespace

// The refused close leaves no event, so the list holds just Shown, Raise for the second Show, and
// Hidden for the close that was allowed.
TEST(Form, CloseAsksTheCloseQueryAndHidesOnlyWhenAllowed) {
    VirtualLoop loop;
    ScriptedOperator op(&loop);
    QuestionForm form(loop, op);
    std::vector<FormEvent> events;
    form.Subscribe([&](FormEvent e) { events.push_back(e); });

    form.Show();
    form.Show();  // showing a visible window brings it to the front only
    EXPECT_EQ(form.shows, 1);
    op.Answer(MsgResult::No);
    EXPECT_FALSE(form.Close());
    EXPECT_TRUE(form.Visible());
    op.Answer(MsgResult::Yes);
    EXPECT_TRUE(form.Close());
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.queries, 2);
    EXPECT_EQ(events, (std::vector<FormEvent>{FormEvent::Shown, FormEvent::Raise, FormEvent::Hidden}));
    ASSERT_EQ(op.Boxes().size(), 2u);
    EXPECT_EQ(op.Boxes()[0].text, "終了してもよろしいですか？");
    EXPECT_EQ(op.Boxes()[0].buttons, MsgButtons::YesNo);
}

TEST(Form, ShowModalRunsTheLoopUntilAResultIsSet) {
    VirtualLoop loop;
    Form dialog(loop, "TModal");
    Timer ticker(loop, 1000);
    int ticks = 0;
    ticker.OnTimer = [&] {
        if (++ticks == 3) dialog.SetModalResult(mrOk);
    };
    // The ticker has to run before ShowModal, which returns only once a result is set. Ticks come
    // at 1000, 2000 and 3000, and the third sets mrOk, hence the clock at 3000.
    ticker.SetEnabled(true);
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(loop.Now(), 3000);
}

TEST(ScriptedOperator, AThinkingOperatorLetsTheLoopRunAndUnscriptedBoxesGetTheirDefault) {
    VirtualLoop loop;
    ScriptedOperator op(&loop);
    Timer ticker(loop, 100);
    int ticks = 0;
    ticker.OnTimer = [&] { ++ticks; };
    ticker.SetEnabled(true);
    // Thinking for 1050 ms covers the ticks at 100 to 1000, ten in all; the eleventh at 1100 comes
    // too late. No differs from the box's default Yes, so the result shows that the script was
    // used.
    op.Answer(MsgResult::No, 1050);
    EXPECT_EQ(op.MessageBox("確認", "再起動しますか？", MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes),
              MsgResult::No);
    EXPECT_EQ(ticks, 10);
    // The one queued answer is spent, so this box returns its default and is recorded as not
    // scripted.
    EXPECT_EQ(op.MessageBox("エラー", "x", MsgIcon::Error, MsgButtons::OK, MsgResult::OK), MsgResult::OK);
    EXPECT_FALSE(op.Boxes()[1].scripted);
    EXPECT_TRUE(op.Boxes()[0].scripted);
}
