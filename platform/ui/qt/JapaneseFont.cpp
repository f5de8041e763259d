/*
 * Picks one installed Japanese font family by preference and builds the program's fonts from it.
 */
#include "platform/ui/qt/JapaneseFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

QFont JapaneseUiFont(int pointSize) {
    static const QStringList candidates = {"Yu Gothic UI", "Meiryo UI", "MS UI Gothic", "Noto Sans CJK JP",
                                           "Noto Sans JP", "IPAGothic", "VL Gothic", "TakaoGothic"};
    // Kept for the whole run once found, so fonts installed later are not noticed. QFontDatabase
    // needs the application object to exist before the first call.
    static QString chosen;
    if (chosen.isEmpty()) {
        const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
        for (const QString& c : candidates)
            if (families.contains(c)) {
                chosen = c;
                break;
            }
        // No preferred family: any Japanese one will do, then the application's own font.
        if (chosen.isEmpty() && !families.isEmpty()) chosen = families.first();
        if (chosen.isEmpty()) chosen = QApplication::font().family();
    }
    QFont f(chosen);
    if (pointSize > 0) f.setPointSize(pointSize);
    return f;
}

void UseJapaneseUiFont() { QApplication::setFont(JapaneseUiFont(9)); }
