// snap: renders every window of the program offscreen into PNG files, with a title bar drawn
// around each so that its caption shows. The windows are filled from the example package.
//   snap --out DIR [--package FILE]
// Writes DIR/<window class>.png, e.g. TProductDlg.png, TStartDlg.png and TSelectDlg.png, and
// TStartDlg-long.png for a package whose release file has a long name, and
// TSerialSetDlg-ports.png with the serial port list open.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Program.h"
#include "app/qt/ProductDlgView.h"
#include "app/qt/ProgramViews.h"
#include "app/qt/SelectDlgView.h"
#include "app/qt/SerialSetDlgView.h"
#include "app/qt/StartDlgView.h"
#include "app/qt/TFTPSetDlgView.h"
#include "app/TFTPSetDlg.h"
#include "app/uSelectDlg.h"
#include "app/uSerialSetDlg.h"
#include "app/uProductDlg.h"
#include "app/uStartDlg.h"
#include "console/qt/LoginDlgView.h"
#include "console/uLoginDlg.h"
#include "platform/loop/Clock.h"
#include "platform/net/HostInfo.h"
#include "platform/serial/SerialPorts.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "platform/ui/qt/JapaneseFont.h"
#include "platform/loop/qt/QtLoop.h"
#include "platform/ui/qt/QtText.h"
#include "platform/ui/qt/ToolkitTexts.h"
#include "sequence/qt/CompactionDlgView.h"
#include "sequence/qt/StatusDlgView.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/TransferWindowHost.h"
#include "transport/qt/ProgressDlgView.h"
#include "transport/uProgressDlg.h"

namespace {

// The window's client area inside a plain frame with its caption and close box.
QImage Framed(QWidget& w) {
    const int border = 1, title = 26;
    QPixmap client = w.grab();
    const qreal ratio = client.devicePixelRatio();
    const QSize size = w.size();
    QImage img(QSize(size.width() + 2 * border, size.height() + title + border) * ratio, QImage::Format_ARGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(QColor(120, 120, 120));
    QPainter p(&img);
    p.fillRect(QRect(border, border, size.width(), title - border), QColor(255, 255, 255));
    QFont f = JapaneseUiFont();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(border + 8, border, size.width() - 40, title - border), Qt::AlignVCenter | Qt::AlignLeft,
               w.windowTitle());
    // The close box, the only one these windows have.
    const int x = border + size.width() - 20, y = border + (title - border) / 2;
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(x - 5, y - 5, x + 5, y + 5);
    p.drawLine(x - 5, y + 5, x + 5, y - 5);
    p.drawPixmap(border, title, client);
    return img;
}

// The window with the drop-down list of one of its controls open over it, the list drawn where
// the toolkit puts it (the picture takes in the part of the list outside the window).
bool SaveWithOpenList(QWidget& w, QComboBox& list, const QString& dir, const char* name) {
    const int border = 1, title = 26;
    list.showPopup();
    QApplication::processEvents();
    QWidget* popup = list.view()->window();
    const QImage window = Framed(w);
    const QPixmap drop = popup->grab();
    const qreal ratio = window.devicePixelRatio();
    const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - w.mapToGlobal(QPoint(0, 0)) + QPoint(border, title);
    const QRect frame(QPoint(0, 0), window.size() / ratio);
    const QRect all = frame.united(QRect(at, popup->size()));
    QImage img(all.size() * ratio, QImage::Format_ARGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.drawImage(frame.topLeft() - all.topLeft(), window);
    p.drawPixmap(at - all.topLeft(), drop);
    p.end();
    list.hidePopup();
    const QString path = QDir(dir).filePath(QString(name) + ".png");
    if (!img.save(path)) {
        std::fprintf(stderr, "snap: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Stands in for the install sequence while the transfer window is shown for its picture.
class SnapTransferHost : public TransferWindowHost {
public:
    SnapTransferHost(std::string folder, std::string file) : folder_(std::move(folder)), file_(std::move(file)) {}
    std::string PackageFolder() const override { return folder_; }
    std::string CurrentFile() const override { return file_; }
    void StopTimer3() override {}
    void EnableExit() override {}
    void CloseStatusDlg() override {}

private:
    std::string folder_;
    std::string file_;
};

bool Save(QWidget& w, const QString& dir, const char* name) {
    QString path = QDir(dir).filePath(QString(name) + ".png");
    if (!Framed(w).save(path)) {
        std::fprintf(stderr, "snap: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, package = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--package") && i + 1 < argc)
            package = argv[++i];
        else {
            std::fprintf(stderr, "usage: snap --out DIR [--package FILE]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: snap --out DIR [--package FILE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Twice the pixels, so that the Japanese reads well in the README.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setApplicationName(Program::kTitle);
    UseJapaneseUiFont();
    UseJapaneseToolkitTexts();
    if (!QDir().mkpath(QString::fromLocal8Bit(out.c_str()))) {
        std::fprintf(stderr, "snap: cannot create %s\n", out.c_str());
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(out.c_str());

    QtLoop loop;
    ScriptedOperator op(&loop);
    ScriptedFileDialog files;
    FixedClock clock({2026, 12, 15, 1, 46, 50});
    FixedHostInfo host("192.168.1.10");
    // Two USB adapters and a modem plugged in, as Linux names them.
    FixedSerialPorts serialPorts({{"/dev/ttyACM0", "/dev/ttyACM0"},
                                  {"/dev/ttyUSB1", "/dev/ttyUSB1"},
                                  {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                                   "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}});
    AppServices services{loop, op, op, files, clock, host};
    services.serialPorts = &serialPorts;
    // The path as an operator on Windows would see it.
    Program program(services, StartupInfo{{"C:\\Tessarine\\vx500-240.ini"}, "", "", ""});
    ProgramViews views(program);
    program.Start();

    bool ok = Save(views.ProductDlg(), dir, "TProductDlg");

    program.ProductDlg().SeteInfFilePath(package);
    loop.Invoke([&] { program.ProductDlg().NextClick(); });
    if (!program.StartDlg().Visible()) {
        std::fprintf(stderr, "snap: the example package %s did not open\n", package.c_str());
        return 1;
    }
    ok = Save(views.StartDlg(), dir, "TStartDlg") && ok;

    // A package whose release file has a long name: it takes the lines down to the
    // preparation text. Then back to the example package for the windows after it.
    QTemporaryDir longPackage;
    const QString longIni = longPackage.filePath("vx500-240-long.ini");
    QFile longFile(longIni);
    if (!longPackage.isValid() || !longFile.open(QIODevice::WriteOnly) ||
        longFile.write("[Type]\r\nModel=VX500\r\n[Version]\r\nVersion=2.4.0\r\n[Release File]\r\n"
                       "RelFile=vx500-firmware-release-2.4.0-customer-build-with-all-options.rez\r\n") < 0) {
        std::fprintf(stderr, "snap: cannot write %s\n", qPrintable(longIni));
        return 1;
    }
    longFile.close();
    loop.Invoke([&] { program.StartDlg().bReturnClick(); });
    program.ProductDlg().SeteInfFilePath(S(longIni));
    loop.Invoke([&] { program.ProductDlg().NextClick(); });
    ok = program.StartDlg().Visible() && Save(views.StartDlg(), dir, "TStartDlg-long") && ok;
    loop.Invoke([&] { program.StartDlg().bReturnClick(); });
    program.ProductDlg().SeteInfFilePath(package);
    loop.Invoke([&] { program.ProductDlg().NextClick(); });

    // The connection window with an address typed in, and the two settings windows it opens.
    loop.Invoke([&] { program.StartDlg().bOKClick(); });
    program.SelectDlg().SeteIPAddr("192.168.1.1");
    ok = Save(views.SelectDlg(), dir, "TSelectDlg") && ok;
    loop.Invoke([&] { program.SerialSetDlg().Show(); });
    ok = Save(views.SerialSetDlg(), dir, "TSerialSetDlg") && ok;
    // Its port list open on the ports the system reported, the USB adapter picked.
    if (auto* ports = views.SerialSetDlg().findChild<QComboBox*>("cmbPort")) {
        TSerialSetDlg& serial = program.SerialSetDlg();
        const int usb = serial.PortIndexOf("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        loop.Invoke([&] { serial.Pick(serial.cmbPort, usb); });
        ok = SaveWithOpenList(views.SerialSetDlg(), *ports, dir, "TSerialSetDlg-ports") && ok;
        loop.Invoke([&] { serial.Pick(serial.cmbPort, 0); });
    } else {
        std::fprintf(stderr, "snap: the serial settings window has no port list cmbPort\n");
        ok = false;
    }
    loop.Invoke([&] { program.SerialSetDlg().Close(); });
    loop.Invoke([&] { program.TFTPSet().Show(); });
    ok = Save(views.TFTPSet(), dir, "TTFTPSet") && ok;
    loop.Invoke([&] { program.TFTPSet().Close(); });
    program.SelectDlg().Hide();

    // The transfer window part-way through the release file: its server runs on a free
    // loopback port, and the bar stands where a router would have taken 60% of the file.
    TProgressDlg& progress = program.ProgressDlg();
    const std::string file = program.StartDlg().ReleaseFile();
    SnapTransferHost transferHost(program.StartDlg().PackageFolder(), file);
    progress.SetHost(&transferHost);
    progress.TFTPsrv1.SetPort(0);
    progress.TFTPsrv1.SetBindAddress("127.0.0.1");
    progress.SetFileName(file);
    loop.Invoke([&] { progress.Show(); });
    const std::int64_t shown = progress.ProgressMax() * 6 / 10;
    loop.Invoke([&] { progress.TFTPsrv1Progress(progress.TFTPsrv1, static_cast<std::uint32_t>(shown)); });
    ok = Save(views.ProgressDlg(), dir, "TProgressDlg") && ok;
    loop.Invoke([&] { progress.Close(); });

    // The login window as the connection window opens it, a password typed in.
    TLoginDlg& login = program.LoginDlg();
    loop.Invoke([&] { login.Show(); });
    login.SettxtUserPass("friend");
    ok = Save(views.LoginDlg(), dir, "TLoginDlg") && ok;
    login.Hide();

    // The status window part-way through the install: the old files are deleted and the
    // release file is being sent, the router's replies in the log, the marker on step 3.
    TStatusDlg& status = program.StatusDlg();
    status.Show();
    status.MoveMarker(1, 3);
    status.AppendStatusText(
        "\r\ndel file=vx5-230.rez\r\n\r\nOperation successful.\r\n\r\nManager > "
        "\r\ndel file=vx5-230.hlp\r\n\r\nOperation successful.\r\n\r\nManager > "
        "\r\nFlash compaction successfully completed.\r\n"
        "\r\nload file=" + file + " server=192.168.1.10 dest=flash\r\n\r\n"
        "Info (1033003): Loading \"" + file + "\" from 192.168.1.10 ...\r\n");
    ok = Save(views.StatusDlg(), dir, "TStatusDlg") && ok;

    // The wait window as the router compacts its flash with an estimate of 120 seconds.
    status.Ctx.CompactEstimate = 120;
    program.CompactionDlg().Show();
    ok = Save(views.CompactionDlg(), dir, "TCompactionDlg") && ok;
    return ok ? 0 : 1;
}
