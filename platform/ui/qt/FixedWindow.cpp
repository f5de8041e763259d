/*
 * Gives a window its fixed frame, size, font and centred position in one call, meant to come
 * before the window is shown.
 */
#include "platform/ui/qt/FixedWindow.h"

#include <QGuiApplication>
#include <QScreen>

void MakeFixedWindow(QWidget* window, int clientWidth, int clientHeight) {
    // Changing the flags hides a window that is already visible.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(clientWidth, clientHeight);
    window->setFont(PixelFont(window, 12));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // Centres by the client size, leaving the title bar out of the reckoning.
        window->move(area.center() - QPoint(clientWidth / 2, clientHeight / 2));
    }
}

QFont PixelFont(const QWidget* window, int pixels) {
    QFont f = window->font();
    f.setPixelSize(pixels);
    return f;
}
