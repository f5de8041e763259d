// The status window and the compaction wait window on screen: places, texts, the marker and
// the exit button following the model, the router's text as it is appended.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QPlainTextEdit>

#include <QLabel>
#include <QTest>

#include "../PlanStandIn.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/ui/ScriptedOperator.h"
#include "platform/ui/qt/QtText.h"
#include "sequence/qt/CompactionDlgView.h"
#include "sequence/qt/StatusDlgView.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"

namespace {

// Reports both links as down and drops whatever is sent, so no router is needed; closes counts the
// calls to close the channel.
struct NoChannel : DeviceChannel {
    void SetHost(ChannelHost*) override {}
    void SendToDevice(const std::string&) override {}
    void CloseDeviceChannel() override { ++closes; }
    bool TelnetConnected() const override { return false; }
    bool SerialOpen() const override { return false; }
    int closes = 0;
};

// Closing the main window is only counted here, so the test carries on after it. Setting refuse
// plays an operator who chose to keep the program running.
struct MainStandIn : MainWindowLink {
    void SetErrorExit() override {}
    bool ErrorExit() const override { return false; }
    bool CloseRefused() const override { return refuse; }
    void CloseMainWindow() override { ++asked; }
    bool refuse = false;
    int asked = 0;
};

// Member order matters: members are built top to bottom and destroyed bottom to top. The dialogs
// take the loop, channel, plan and main window declared above them, and each view takes its
// dialog, so the views go first at the end.
struct Windows {
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    // The time 9:05:07 has one-digit parts, so the start time label also proves the zero padding.
    FixedClock clock{{2026, 12, 15, 9, 5, 7}};
    NoChannel channel;
    seqtest::Plan plan;
    MainStandIn main;
    TStatusDlg status{loop, op, op, channel, plan, main};
    TCompactionDlg compaction{loop, clock, status};
    StatusDlgView statusView{status};
    CompactionDlgView compactionView{compaction};
};

// Finds a label by its exact text and gives its position as "x,y". Without a match the result is
// an empty string, which equals no expected position, so a wrong text fails the same check as a
// wrong place.
QString Label(QWidget& w, const char* text) {
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(text)) return QString("%1,%2").arg(l->x()).arg(l->y());
    return {};
}

TEST(StatusDlgView, AsDesignedAndFollowingTheModel) {
    Windows w;
    StatusDlgView& v = w.statusView;
    // A child widget counts as visible only while its window is shown, so the marker checks below
    // depend on this call.
    w.status.Show();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), QString("インストール状況"));
    EXPECT_EQ(v.size(), QSize(340, 383));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(v.minimumSize(), v.maximumSize());
    EXPECT_EQ(Label(v, "現在実行中のｺﾏﾝﾄﾞ"), "74,8");
    EXPECT_EQ(Label(v, "1.ﾛｸﾞｲﾝ"), "76,30");
    EXPECT_EQ(Label(v, "2.古いﾌｧｰﾑｳｴｱﾌｧｲﾙの削除"), "76,48");
    EXPECT_EQ(Label(v, "3.ﾌｧｰﾑｳｴｱﾌｧｲﾙの転送"), "76,66");
    EXPECT_EQ(Label(v, "4.ﾌｧｰﾑｳｴｱの有効化"), "76,84");
    EXPECT_EQ(Label(v, "5.ｼｽﾃﾑの再起動"), "76,102");
    EXPECT_EQ(v.Control<QPlainTextEdit>("StatusText")->geometry(), QRect(8, 128, 323, 217));
    EXPECT_TRUE(v.Control<QPlainTextEdit>("StatusText")->isReadOnly());
    EXPECT_EQ(v.Control<QPushButton>("bExit")->geometry(), QRect(244, 352, 89, 27));
    EXPECT_EQ(v.Control<QPushButton>("bExit")->text(), QString("終了"));

    EXPECT_TRUE(v.Control<QLabel>("Image1")->isVisible());
    // i runs from 1 to 4, which checks Image2 to Image5.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(v.Control<QLabel>("Image" + std::to_string(i + 1))->isVisible());
    EXPECT_EQ(v.Control<QLabel>("Image3")->geometry(), QRect(44, 68, 8, 8));
    w.status.MoveMarker(1, 3);
    EXPECT_FALSE(v.Control<QLabel>("Image1")->isVisible());
    EXPECT_TRUE(v.Control<QLabel>("Image3")->isVisible());

    // The exit button waits for an ending; a click then closes the connection and the window.
    EXPECT_FALSE(v.Control<QPushButton>("bExit")->isEnabled());
    w.status.EnableExit();
    // A disabled button ignores clicks, so the test stops here rather than fail on every check
    // after the click.
    ASSERT_TRUE(v.Control<QPushButton>("bExit")->isEnabled());
    QTest::mouseClick(v.Control<QPushButton>("bExit"), Qt::LeftButton);
    EXPECT_EQ(w.channel.closes, 1);
    EXPECT_EQ(w.main.asked, 1);
    EXPECT_FALSE(v.isVisible());
}

TEST(StatusDlgView, RouterTextAppendsWithItsLineBreaksEvenWhenCrLfIsSplit) {
    Windows w;
    w.status.Show();
    // The first piece ends in CR and the next starts with LF. The pair must give one line break,
    // not two, while the full CR LF CR LF before it keeps its empty line.
    w.status.AppendStatusText("del file=a.rez\r\n\r\nOperation successful.\r");
    w.status.AppendStatusText("\nManager > ");
    EXPECT_EQ(w.statusView.Control<QPlainTextEdit>("StatusText")->toPlainText(), QString("del file=a.rez\n\nOperation successful.\nManager > "));
    // The newest text is in view: the caret stands at the end.
    EXPECT_EQ(w.statusView.Control<QPlainTextEdit>("StatusText")->textCursor().position(), w.statusView.Control<QPlainTextEdit>("StatusText")->toPlainText().size());
}

TEST(CompactionDlgView, ShowsTheStartAndTheExpectedMinutes) {
    Windows w;
    // Set before the window is shown; this estimate belongs to the 約3分 expected below.
    w.status.Ctx.CompactEstimate = 120;
    w.compaction.Show();
    CompactionDlgView& v = w.compactionView;
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), QString("情報"));
    EXPECT_EQ(v.size(), QSize(366, 72));
    EXPECT_EQ(v.Control<QLabel>("Label1")->text(),
              QString("ただいまファイルの書き込み準備中です。しばらくお待ちください。この処理は数分かかる場合があります。"));
    EXPECT_TRUE(v.Control<QLabel>("Label1")->wordWrap());
    EXPECT_EQ(v.Control<QLabel>("Label2")->text(), QString("開始時間：09:05:07"));
    EXPECT_EQ(v.Control<QLabel>("Label3")->text(), QString("予想待ち時間：約3分"));
    EXPECT_EQ(v.Control<QLabel>("Label2")->pos(), QPoint(20, 48));
    EXPECT_EQ(v.Control<QLabel>("Label3")->pos(), QPoint(168, 48));
    // The close box is the status window's under it: it asks the exit question, and an answer
    // that keeps the program leaves the wait showing.
    w.status.Show();
    w.main.refuse = true;
    // Goes through the widget's own close, as the close box does, so the view has to pass the
    // request on and keep itself open.
    v.close();
    EXPECT_EQ(w.main.asked, 1);
    EXPECT_TRUE(v.isVisible());
    // Closed by the sequence, the next wait polls at once.
    w.status.Timer4.SetInterval(10000);
    // The flag and the 10000 interval are set to differ from the values expected after Close, so
    // the checks below can pass only if closing changes both.
    w.status.Ctx.EstimateTaken = true;
    w.compaction.Close();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(w.status.Timer4.Interval(), 1);
    EXPECT_FALSE(w.status.Ctx.EstimateTaken);
}

}  // namespace
