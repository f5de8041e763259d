#include "platform/ui/qt/QtFileDialog.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSplitter>
#include <QStringList>
#include <QTreeView>

#include "platform/ui/qt/FocusReturn.h"
#include "platform/ui/qt/QtText.h"

namespace {

// Big enough that the name, size, type and date columns and the places at the side show in
// full in the Japanese font; the operator may still make it larger.
constexpr int kWidth = 800;
constexpr int kHeight = 480;

// The toolkit's own dialog (where no system dialog stands in for it) gives each column a fixed
// width that cuts its sizes and dates short. The name takes what the others leave.
void FitColumns(QFileDialog& dialog) {
    if (auto* tree = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // The places at the side ("コンピュータ", the home folder) get the width their names need.
    if (auto* splitter = dialog.findChild<QSplitter*>("splitter"); splitter && splitter->count() == 2) {
        int side = splitter->widget(0)->sizeHint().width();
        if (auto* places = qobject_cast<QAbstractItemView*>(splitter->widget(0)))
            side = std::max(side, places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8);
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({side, splitter->width() - side});
    }
}

}  // namespace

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

    QFileDialog dialog(nullptr, Q(title), start);
    // Before the filters, or the list of types shows the patterns after all.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(kWidth, kHeight);
    FitColumns(dialog);
    int r;
    {
        FocusReturn focusBack;
        r = dialog.exec();
    }
    if (r != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return S(QDir::toNativeSeparators(chosen.first()));
}
