// The toolkit's own texts speak Japanese: the buttons of a real box, the file dialog's labels
// and buttons; and the file dialog shows its columns in full.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/ToolkitTexts.h"

namespace {

// Runs look on the modal window of type W once it is open and ready(W) holds; look closes it.
template <class W>
void OnNextModal(std::function<bool(W*)> ready, std::function<void(W*)> look) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, ready, look] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || !ready(w)) return;
        poll->stop();
        poll->deleteLater();
        look(w);
    });
    poll->start();
}

std::string Text(const QString& s) { return s.toStdString(); }

TEST(ToolkitTexts, BoxButtonsSpeakJapaneseWithTheirAccelerators) {
    ASSERT_FALSE(UseJapaneseToolkitTexts().isEmpty()) << "qtbase_ja.qm not found";
    QtDialogs dialogs;
    QString yes, no;
    OnNextModal<QMessageBox>([](QMessageBox*) { return true; },
                             [&](QMessageBox* box) {
                                 yes = box->button(QMessageBox::Yes)->text();
                                 no = box->button(QMessageBox::No)->text();
                                 box->button(QMessageBox::No)->click();
                             });
    EXPECT_EQ(dialogs.MessageBox("確認", "終了してもよろしいですか？", MsgIcon::Question, MsgButtons::YesNo,
                                 MsgResult::No),
              MsgResult::No);
    EXPECT_EQ(Text(yes), "はい(&Y)");
    EXPECT_EQ(Text(no), "いいえ(&N)");

    QString ok;
    OnNextModal<QMessageBox>([](QMessageBox*) { return true; },
                             [&](QMessageBox* box) {
                                 ok = box->button(QMessageBox::Ok)->text();
                                 box->button(QMessageBox::Ok)->click();
                             });
    dialogs.Error("読み込みエラー", "text");
    EXPECT_EQ(Text(ok), "OK");
}

TEST(ToolkitTexts, FileDialogSpeaksJapaneseAndShowsItsColumnsInFull) {
    ASSERT_FALSE(UseJapaneseToolkitTexts().isEmpty());
    // The toolkit's dialog keeps its column widths among the user's settings and would bring
    // back those of an earlier run: this one starts from none.
    QTemporaryDir config;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QtFileDialog files;
    std::map<std::string, std::string> labels;
    std::vector<std::string> buttons;
    bool looked = false;
    auto loaded = [](QFileDialog* d) {
        auto* tree = d->findChild<QTreeView*>("treeView");
        return tree && tree->model()->rowCount(tree->rootIndex()) > 0;
    };
    OnNextModal<QFileDialog>(loaded, [&](QFileDialog* d) {
        // Let the columns take the sizes of what the folder shows.
        QTimer::singleShot(200, d, [&, d] {
            looked = true;
            for (QLabel* l : d->findChildren<QLabel*>()) labels[Text(l->objectName())] = Text(l->text());
            labels["fileTypeCombo"] = Text(d->findChild<QComboBox*>("fileTypeCombo")->currentText());
            for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons()) buttons.push_back(Text(b->text()));
            auto* tree = d->findChild<QTreeView*>("treeView");
            QHeaderView* h = tree->header();
            // What a column's cells need, through the public interface of the view.
            const QAbstractItemView* cells = tree;
            int total = 0;
            for (int i = 0; i < h->count(); ++i) {
                const int need = std::max(cells->sizeHintForColumn(i), h->sectionSizeHint(i));
                EXPECT_GE(h->sectionSize(i), need) << "column " << i << " is cut short";
                total += h->sectionSize(i);
            }
            EXPECT_LE(total, tree->viewport()->width()) << "the columns run past the view";
            auto* places = qobject_cast<QAbstractItemView*>(d->findChild<QSplitter*>("splitter")->widget(0));
            EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0)) << "the places are cut short";
            d->reject();
        });
    });
    EXPECT_EQ(files.OpenFile("開く", {{"情報ファイル", "*.ini"}, {"全て", "*.*"}},
                             MORVANE_SOURCE_DIR "/examples/package/vx500-240.ini"),
              std::nullopt);
    if (savedConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    ASSERT_TRUE(looked);
    EXPECT_EQ(labels["lookInLabel"], "アドレス:");
    EXPECT_EQ(labels["fileNameLabel"], "ファイル名(&N):");
    EXPECT_EQ(labels["fileTypeLabel"], "ファイルの種類:");
    EXPECT_EQ(labels["fileTypeCombo"], "情報ファイル") << "the patterns are kept out of sight";
    EXPECT_EQ(buttons, (std::vector<std::string>{"開く(&O)", "キャンセル"}));
}

}  // namespace
