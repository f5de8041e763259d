// The wizard's windows on screen: places, texts, font, and clicks reaching the models.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/Program.h"
#include "app/qt/ProductDlgView.h"
#include "app/qt/ProgramViews.h"
#include "app/qt/StartDlgView.h"
#include "platform/ui/qt/WrappedText.h"
#include "app/uProductDlg.h"
#include "app/uStartDlg.h"
#include "platform/loop/Clock.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "platform/loop/qt/QtLoop.h"
#include "platform/ui/qt/QtText.h"

namespace {

// Every Gui here starts with this path, and the package window is expected to show it unchanged.
const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";

// The declaration order carries the dependencies: services refers to the members above it, program
// to services, and views to program. No echo is passed, as these tests stop before the connection
// check. After Start the package window is the one on screen, and each test moves on from there
// itself.
struct Gui {
    QtLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 15, 1, 46, 50}};
    FixedHostInfo host{"192.0.2.10"};
    AppServices services{loop, op, op, files, clock, host};
    Program program{services, StartupInfo{{kExample}, "/tmp", "/opt/morvane", "/tmp"}};
    ProgramViews views{program};
    Gui() { program.Start(); }
};

// Every character of text has a glyph in the font the widget draws with.
void ExpectDrawable(const QWidget* w, const QString& text) {
    // The widget's own font is used, so the result holds for what that widget draws. Spaces are
    // skipped because they have nothing to show.
    QFontMetrics fm(w->font());
    for (QChar c : text) {
        if (!c.isSpace()) {
            EXPECT_TRUE(fm.inFont(c)) << "no glyph for U+" << std::hex << int(c.unicode());
        }
    }
}

// Checks the first window untouched, straight after Start, with the plan window still hidden.
TEST(Views, PackageWindowAsDesigned) {
    Gui g;
    ProductDlgView& v = g.views.ProductDlg();
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(g.views.StartDlg().isVisible());
    EXPECT_EQ(v.windowTitle(), QString("製品の選択"));
    EXPECT_EQ(v.size(), QSize(296, 119));
    EXPECT_EQ(v.minimumSize(), v.maximumSize());
    // Only the title bar's minimise button is absent; the window can still be minimised by a call,
    // as a later test does.
    EXPECT_FALSE(v.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(v.Control<QLineEdit>("eInfFilePath")->geometry(), QRect(58, 60, 173, 20));
    EXPECT_EQ(v.Control<QLineEdit>("eInfFilePath")->text(), Q(kExample));
    EXPECT_EQ(v.Control<QPushButton>("bRef")->geometry(), QRect(240, 60, 47, 21));
    EXPECT_EQ(v.Control<QPushButton>("Next")->geometry(), QRect(10, 90, 101, 23));
    EXPECT_EQ(v.Control<QPushButton>("Exit")->geometry(), QRect(186, 90, 101, 23));
    EXPECT_EQ(v.Control<QPushButton>("bRef")->text(), QString("参照..."));
    EXPECT_EQ(v.Control<QPushButton>("Next")->text(), QString("次へ"));
    EXPECT_EQ(v.Control<QPushButton>("Exit")->text(), QString("終了"));
    const QString label1("ファームウエアのバージョンアップを行います。バージョンアップ情報ファイルを指定して下さい。");
    QLabel* l1 = nullptr;
    QLabel* l2 = nullptr;
    // These labels are found by their text, so a changed wording leaves the pointer null. The
    // assertions below then stop the test before it is dereferenced.
    for (QLabel* l : v.findChildren<QLabel*>()) {
        if (l->text() == label1) l1 = l;
        if (l->text() == QString("ファイル")) l2 = l;
    }
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l1->pos(), QPoint(10, 4));
    // The width is fixed and the text wraps within it, so the long sentence runs over several
    // lines.
    EXPECT_EQ(l1->width(), 243);
    EXPECT_TRUE(l1->wordWrap());
    EXPECT_EQ(l2->pos(), QPoint(9, 64));
    ExpectDrawable(&v, label1);
}

// Follows the path in both directions, from field to model and from model to field, and then
// through Next to the plan window and back.
TEST(Views, TypingAndClickingReachTheModels) {
    Gui g;
    ProductDlgView& pv = g.views.ProductDlg();
    pv.Control<QLineEdit>("eInfFilePath")->clear();
    QTest::keyClicks(pv.Control<QLineEdit>("eInfFilePath"), "typed.ini");
    EXPECT_EQ(g.program.ProductDlg().eInfFilePath(), "typed.ini");

    // Setting the model must refresh the field. It also puts back a path that exists, which Next
    // needs in order to move on.
    g.program.ProductDlg().SeteInfFilePath(kExample);
    EXPECT_EQ(pv.Control<QLineEdit>("eInfFilePath")->text(), Q(kExample));
    QTest::mouseClick(pv.Control<QPushButton>("Next"), Qt::LeftButton);
    // A refused package would show a message box; stopping here gives a clearer failure than the
    // many checks on the plan window would.
    ASSERT_TRUE(g.op.Boxes().empty());
    StartDlgView& sv = g.views.StartDlg();
    EXPECT_FALSE(pv.isVisible());
    EXPECT_TRUE(sv.isVisible());

    EXPECT_EQ(sv.windowTitle(), QString("インストール内容"));
    EXPECT_EQ(sv.size(), QSize(340, 183));
    EXPECT_EQ(sv.Control<WrappedText>("welcomeMsg1")->geometry(), QRect(76, 20, 253, 47));
    EXPECT_EQ(sv.Control<WrappedText>("welcomeMsg2")->geometry(), QRect(20, 84, 309, 66));
    // The size is pinned in pixels so that the text's height does not vary with the screen's
    // resolution.
    EXPECT_EQ(sv.Control<WrappedText>("welcomeMsg1")->font().pixelSize(), 13);
    EXPECT_EQ(sv.Control<WrappedText>("welcomeMsg1")->text(), QString("このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0 pl.01 をｲﾝｽﾄｰﾙします。"));
    EXPECT_EQ(sv.Control<WrappedText>("welcomeMsg2")->text(), Q(TStartDlg::kWelcomeMsg2));
    EXPECT_EQ(sv.Control<QLabel>("RouterIcon")->geometry(), QRect(24, 30, 32, 32));
    EXPECT_FALSE(sv.Control<QLabel>("RouterIcon")->pixmap().isNull());
    EXPECT_EQ(sv.Control<QPushButton>("bReturn")->geometry(), QRect(10, 154, 89, 23));
    EXPECT_EQ(sv.Control<QPushButton>("bOK")->geometry(), QRect(125, 154, 89, 23));
    EXPECT_EQ(sv.Control<QPushButton>("bCancel")->geometry(), QRect(240, 154, 89, 23));
    // The texts fit their places, and every glyph is there, half-width katakana included.
    EXPECT_LE(sv.Control<WrappedText>("welcomeMsg1")->neededHeight(), sv.Control<WrappedText>("welcomeMsg1")->height());
    EXPECT_LE(sv.Control<WrappedText>("welcomeMsg2")->neededHeight(), sv.Control<WrappedText>("welcomeMsg2")->height());
    // The second text ends at 84 + 66 - 1 = 149, above the buttons, which start at 154.
    EXPECT_LE(sv.Control<WrappedText>("welcomeMsg2")->geometry().bottom(), sv.Control<QPushButton>("bOK")->geometry().top());
    ExpectDrawable(sv.Control<WrappedText>("welcomeMsg1"), sv.Control<WrappedText>("welcomeMsg1")->text());
    ExpectDrawable(sv.Control<WrappedText>("welcomeMsg2"), sv.Control<WrappedText>("welcomeMsg2")->text());

    QTest::mouseClick(sv.Control<QPushButton>("bReturn"), Qt::LeftButton);
    EXPECT_TRUE(pv.isVisible());
    EXPECT_FALSE(sv.isVisible());
}

// A long release or patch file name takes a third or fourth line; past that it is shortened in
// the middle, its start and extension kept and the whole text a hover away.
TEST(Views, LongFileNamesFitThePlanWindow) {
    // Each case supplies the section header and the key up to the equals sign, so the name can be
    // appended directly to make a release or a patch entry.
    struct Case {
        const char* key;  // the package file's line naming the file
        std::string name;
        bool whole;  // shown in full
    } cases[] = {
        {"[Release File]\nRelFile=", "vx500-firmware-release-2.4.0.rez", true},
        {"[Release File]\nRelFile=", "vx500-firmware-release-2.4.0-with-all-options.rez", true},
        {"[Patch File]\nPatFile=", "vx500-firmware-patch-for-2.4.0-customer-special-build-fix.paz", true},
        {"[Release File]\nRelFile=",
         "vx500-firmware-release-2.4.0-built-for-the-laboratory-with-every-option-and-every-debugging-aid-"
         "switched-on-for-field-trials.rez",
         false},
    };
    for (const Case& c : cases) {
        // A new Gui for each case keeps the height and tooltip left by one name from affecting the
        // next.
        Gui g;
        QTemporaryDir dir;
        const QString ini = dir.filePath("pkg.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the package file is written, not the file it names, so the plan window must appear
        // without that file being there.
        f.write(("[Type]\nModel=VX500\n[Version]\nVersion=2.4.0\n" + std::string(c.key) + c.name + "\n").c_str());
        // Closing flushes the text to disk before Next makes the program read it.
        f.close();
        g.program.ProductDlg().SeteInfFilePath(S(ini));
        QTest::mouseClick(g.views.ProductDlg().Control<QPushButton>("Next"), Qt::LeftButton);
        StartDlgView& sv = g.views.StartDlg();
        ASSERT_TRUE(sv.isVisible()) << c.name;
        WrappedText* msg = sv.Control<WrappedText>("welcomeMsg1");
        EXPECT_LE(msg->neededHeight(), msg->height()) << c.name;
        // It grows upwards from its designed place and keeps clear of the preparation text.
        EXPECT_GE(msg->height(), 47);
        // The designed place is top 20 and height 47. Growing upwards means the top may fall below
        // 20, but it must not pass the window's edge at 0.
        EXPECT_LE(msg->geometry().top(), 20);
        EXPECT_GE(msg->geometry().top(), 0);
        // At least 8 pixels must stay free above the second text. In the designed place the bottom
        // is 20 + 47 - 1 = 66, and 66 + 8 = 74 is within 84.
        EXPECT_LE(msg->geometry().bottom() + 8, sv.Control<WrappedText>("welcomeMsg2")->geometry().top()) << c.name;
        // The model keeps the unshortened text, so it serves as the reference for both outcomes;
        // shortening is done by the view alone.
        const QString full = Q(g.program.StartDlg().welcomeMsg1());
        ASSERT_TRUE(full.contains(Q(c.name)));
        if (c.whole) {
            EXPECT_EQ(msg->text(), full) << c.name;
            EXPECT_TRUE(msg->toolTip().isEmpty());
        } else {
            // The shortened text keeps the sentence around the name, the start of the name and its
            // ending with the extension. U+2026, the ellipsis, marks the cut.
            const QString shown = msg->text();
            EXPECT_TRUE(shown.startsWith("このTessarineは、ﾌｧｰﾑｳｴｱVer.2.4.0のﾘﾘｰｽﾌｧｲﾙvx500-firmware-release")) << S(shown);
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << S(shown);
            EXPECT_TRUE(shown.endsWith("field-trials.rez をｲﾝｽﾄｰﾙします。")) << S(shown);
            EXPECT_EQ(msg->toolTip(), full);
        }
    }
}

// The answer is queued before close(), because the question is asked while the close is being
// handled. No must leave the window open and the program running.
TEST(Views, CloseBoxRunsTheExitQuestion) {
    Gui g;
    QTest::mouseClick(g.views.ProductDlg().Control<QPushButton>("Next"), Qt::LeftButton);
    g.op.Answer(MsgResult::No);
    g.views.StartDlg().close();
    ASSERT_EQ(g.op.Boxes().size(), 1u);
    EXPECT_EQ(g.op.Boxes()[0].text, "終了してもよろしいですか？");
    EXPECT_TRUE(g.views.StartDlg().isVisible());
    EXPECT_FALSE(g.program.Ended());
}

TEST(Views, RaiseRequestRestoresTheMinimisedPackageWindow) {
    Gui g;
    g.views.ProductDlg().showMinimized();
    // Without this check the test could pass on a window that had never been minimised.
    ASSERT_TRUE(g.views.ProductDlg().isMinimized());
    // The request goes to the program and not to the window, so the link from program to view is
    // tested too.
    g.program.RaiseRequested();
    EXPECT_FALSE(g.views.ProductDlg().isMinimized());
    EXPECT_TRUE(g.views.ProductDlg().isVisible());
}

}  // namespace
