#pragma once
// The program's router picture, drawn rather than loaded so that it scales cleanly.

#include <QPixmap>
#include <string>

// The picture of a named resource ("VX" is the router); a null pixmap for unknown names.
QPixmap RouterPicture(const std::string& name, int size);
