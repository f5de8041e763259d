#include "platform/ui/qt/QtFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/ui/qt/QtText.h"

std::optional<std::string> QtFileDialog::OpenFile(const std::string& title, const std::vector<FileFilterEntry>& filter,
                                                  const std::string& initialPath) {
    // The description is shown as written; the toolkit takes the patterns from the last pair
    // of parentheses, which HideNameFilterDetails keeps out of sight.
    QStringList filters;
    for (const FileFilterEntry& e : filter) {
        QString patterns = Q(e.patterns).replace(';', ' ');
#ifndef _WIN32
        // "*.*" means every file on Windows; elsewhere it would skip names without a dot.
        if (patterns.trimmed() == "*.*") patterns = "*";
#endif
        filters << Q(e.description) + " (" + patterns + ")";
    }
    QString start = Q(initialPath);
    QFileInfo info(start);
    if (!start.isEmpty() && !info.isDir()) start = info.absolutePath();
    QString chosen = QFileDialog::getOpenFileName(nullptr, Q(title), start, filters.join(";;"), nullptr,
                                                  QFileDialog::HideNameFilterDetails);
    if (chosen.isEmpty()) return std::nullopt;
    return S(QDir::toNativeSeparators(chosen));
}
