#include "platform/ui/qt/ToolkitTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

QString UseJapaneseToolkitTexts() {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Kept for the whole run: the application only refers to an installed translator.
    static QTranslator* translator = nullptr;
    if (translator) return translator->filePath();

    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList folders = {programFolder + "/translations", programFolder,
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // qt_ja is the catalogue the Windows deployment tool gathers; it holds qtbase_ja.
    const QStringList names = {"qtbase_ja", "qt_ja"};
    auto* t = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders)
        for (const QString& name : names)
            if (t->load(name, folder) && !t->isEmpty() && QCoreApplication::installTranslator(t)) {
                translator = t;
                return QDir::toNativeSeparators(t->filePath());
            }
    delete t;
    return {};
}
