#pragma once
// Base of every window's Qt view. It follows the model's visibility, caption and modality,
// sends the close box to the model's close handling, and calls Refresh() whenever the model
// changes. A view holds no logic: clicks go to the model's handlers through Invoke().

#include <QWidget>

#include "platform/ui/Form.h"

class FormView : public QWidget {
    Q_OBJECT
public:
    explicit FormView(Form& form, QWidget* parent = nullptr);
    ~FormView() override;

    Form& model() const { return form_; }

protected:
    // Copies the model into the widgets.
    virtual void Refresh() {}
    // Runs a handler of the model under the loop's top-level error handler.
    void Invoke(const std::function<void()>& handler);

    void closeEvent(QCloseEvent* event) override;

private:
    void OnFormEvent(FormEvent e);

    Form& form_;
    int subscription_;
};
