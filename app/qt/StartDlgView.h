#pragma once
// The install plan window on screen: the router picture, what will be installed, how to
// prepare the PC, and Back, Next and Cancel. Beyond its table, the view draws the router and
// fits a long file name into what is installed.

#include <QFont>
#include <QString>

#include "app/uStartDlg.h"
#include "app/uStartDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

// text with name (a part of it) shortened in the middle with "…" just enough that the whole,
// wrapped in font at width, fits height; text itself when it fits already or holds no name.
QString FitName(const QFont& font, int width, int height, const QString& text, const QString& name);

class StartDlgView : public SpecView {
    Q_OBJECT
public:
    explicit StartDlgView(TStartDlg& model, QWidget* parent = nullptr);

protected:
    void Refresh() override;
    QPixmap Picture(const std::string& name, QSize size) override;

private:
    TStartDlg& model_;
};
