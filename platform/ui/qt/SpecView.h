#pragma once
// The Qt view of a window described by a FormSpec: it makes the window's standard controls
// from the table, draws the model through the FormBinding at every change and sends the
// operator's clicks, edits, picks and keys to the model's handlers (platform/ui/FormSpec.h
// says the contract). A window's own view subclasses it only for what a table cannot say.

#include <QMetaObject>
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/FormSpec.h"
#include "platform/ui/qt/FormView.h"

class QAbstractButton;
class QPushButton;
class QButtonGroup;

class SpecView : public FormView {
    Q_OBJECT
public:
    SpecView(Form& form, const FormSpec& spec, FormBinding binding, QWidget* parent = nullptr);
    ~SpecView() override;

    const FormSpec& Spec() const { return spec_; }
    // The control of that name; null when the table has none (or it is of another type).
    QWidget* Control(const std::string& name) const;
    template <typename W>
    W* Control(const std::string& name) const {
        return qobject_cast<W*>(Control(name));
    }
    // The button of a radio group's item; null when there is none.
    QAbstractButton* RadioItem(const std::string& group, int index) const;

protected:
    void Refresh() override;
    QWidget* InitialFocus() override;
    QPushButton* DefaultButton() override;
    void EscapePressed() override;
    void CloseBox() override;
    // The picture of that name, at that size; an empty one when the view has none.
    virtual QPixmap Picture(const std::string& name, QSize size) { return {}; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Made {
        const ControlSpec* spec = nullptr;
        const ControlBinding* binding = nullptr;
        QWidget* widget = nullptr;
        QButtonGroup* items = nullptr;        // a radio group's buttons
        std::vector<std::string> shownItems;  // a list's or radio group's items as made
        std::string shownImage;
        std::size_t shownBytes = 0;           // how much of a memo's text the control holds
    };

    void Make(const ControlSpec& c);
    void MakeTabOrder();
    void RefreshControl(Made& m);
    void SetItems(Made& m, const std::vector<std::string>& items);
    void ShowPicture(Made& m, const std::string& name);
    void ApplyFocusRequest();
    // Draws the button Enter presses as the default one.
    void ShowDefaultButton();
    // The named button, when it can be pressed.
    QPushButton* UsableButton(const char* name) const;
    void Centre();

    const FormSpec& spec_;
    FormBinding binding_;
    std::vector<Made> made_;
    std::map<std::string, std::size_t> byName_;
    FocusRequest appliedFocus_;
    QMetaObject::Connection focusWatch_;
};
