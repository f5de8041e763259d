/*
 * Drives a TProgressDlg model and checks what ProgressDlgView shows for it, reading the child
 * widgets back by name. Each test joins a host and a server address to the model before building
 * the view, because Show makes the view visible and sizes its bar from the host's file. Control
 * also runs the other way: closing the view has to reach the model and stop its server.
 * QApplication::processEvents lets Qt deliver pending window events between a step and its checks.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include "platform/ui/qt/CopyAnimation.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ui/ScriptedOperator.h"
#include "platform/loop/VirtualLoop.h"
#include "transport/qt/ProgressDlgView.h"

namespace {
// Names this source file as the one to send, so the first test has a real file with a length above
// zero. The three notifications are ignored.
class Host : public TransferWindowHost {
public:
    std::string PackageFolder() const override { return MORVANE_SOURCE_DIR "/tests/transport/qt/"; }
    std::string CurrentFile() const override { return "ProgressDlgViewTest.cpp"; }
    void StopTimer3() override {}
    void EnableExit() override {}
    void CloseStatusDlg() override {}
};
}  // namespace

TEST(ProgressDlgView, DrawsTheModelAndFollowsItsShowAndClose) {
    VirtualLoop loop;
    ScriptedOperator op(&loop);
    Host host;
    TProgressDlg dlg(loop, op, op);
    dlg.SetHost(&host);
    dlg.TFTPsrv1.SetBindAddress("127.0.0.1");
    // Port 0 asks the system for any free port, so the test cannot collide with a server already
    // running.
    dlg.TFTPsrv1.SetPort(0);
    ProgressDlgView view(dlg);
    EXPECT_FALSE(view.isVisible());

    // The label shows this name, not the host's CurrentFile.
    dlg.SetFileName("fw.rez");
    dlg.Show();
    QApplication::processEvents();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("ﾌｧｲﾙの送信中"));
    EXPECT_EQ(view.size(), QSize(345, 110));
    EXPECT_EQ(view.Control<QLabel>("Label1")->text(), QString::fromUtf8("現在 fw.rez を転送中です。"));
    EXPECT_EQ(view.Control<QLabel>("Label1")->geometry(), QRect(36, 4, 237, 19));
    EXPECT_EQ(view.Control<QProgressBar>("ProgressBar")->geometry(), QRect(36, 80, 273, 15));
    EXPECT_EQ(view.Control<QProgressBar>("ProgressBar")->maximum(), dlg.ProgressMax());
    EXPECT_GT(view.Control<QProgressBar>("ProgressBar")->maximum(), 0);
    EXPECT_EQ(view.Control<QProgressBar>("ProgressBar")->value(), 0);
    EXPECT_TRUE(view.Control<CopyAnimation>("Animate1")->Active());

    // The page moves while the transfer runs.
    const int before = view.Control<CopyAnimation>("Animate1")->Frame();
    // qWait keeps handling Qt events while it waits; the test never steps the VirtualLoop here, so
    // the frame has to move on Qt's side.
    QTest::qWait(200);
    EXPECT_NE(view.Control<CopyAnimation>("Animate1")->Frame(), before);
    view.grab();  // paints without trouble

    // The close box goes to the model, which stops the server and hides the window.
    view.close();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.Visible());
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(dlg.TFTPsrv1.Active());
    EXPECT_FALSE(view.Control<CopyAnimation>("Animate1")->Active());
    EXPECT_EQ(view.Control<CopyAnimation>("Animate1")->Frame(), CopyAnimation::StopFrame);
}

TEST(ProgressDlgView, AZeroByteFileIsAnEmptyBarNotABusyOne) {
    struct EmptyFileHost : Host {
        std::string folder;
        std::string PackageFolder() const override { return folder; }
        std::string CurrentFile() const override { return "empty.rez"; }
    } host;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary QFile closes at the end of the statement and leaves a file of length 0.
    QFile(dir.filePath("empty.rez")).open(QIODevice::WriteOnly);
    host.folder = dir.path().toStdString() + "/";

    VirtualLoop loop;
    ScriptedOperator op(&loop);
    TProgressDlg dlg(loop, op, op);
    dlg.SetHost(&host);
    dlg.TFTPsrv1.SetBindAddress("127.0.0.1");
    dlg.TFTPsrv1.SetPort(0);
    ProgressDlgView view(dlg);
    dlg.Show();
    ASSERT_EQ(dlg.ProgressMax(), 0);
    // QProgressBar shows a busy indicator when minimum and maximum are both 0, so a model maximum
    // of 0 must not be passed on as it is.
    EXPECT_LT(view.Control<QProgressBar>("ProgressBar")->minimum(), view.Control<QProgressBar>("ProgressBar")->maximum());
    EXPECT_EQ(view.Control<QProgressBar>("ProgressBar")->value(), view.Control<QProgressBar>("ProgressBar")->minimum());
    dlg.Close();
}
