#pragma once
// The font of every window: one that has Japanese glyphs, half-width katakana included.

#include <QFont>

// pointSize 0 keeps the toolkit's default size.
QFont JapaneseUiFont(int pointSize = 0);
// Installs JapaneseUiFont as the application's font.
void UseJapaneseUiFont();
