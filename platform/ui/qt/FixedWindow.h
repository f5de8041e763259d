#pragma once
// The frame every wizard window shares: a fixed client size, a close box and nothing else,
// centred on the desktop. Controls are placed at the pixel positions the windows were
// designed with, in fonts sized in pixels so that the layout holds at any font setting.

#include <QFont>
#include <QWidget>

void MakeFixedWindow(QWidget* window, int clientWidth, int clientHeight);
// The window's Japanese font at a pixel size.
QFont PixelFont(const QWidget* window, int pixels);
