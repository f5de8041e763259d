#include "app/TFTPSetDlgLayout.h"

#include "app/TFTPSetDlg.h"

const FormSpec& TFTPSetDlgLayout() {
    using namespace layout;
    static const FormSpec spec = FormSpec("TTFTPSet", TTFTPSet::kCaption, 192, 88,
                               {
                                   Label("Label1", {8, 8, 0, 0}, TTFTPSet::kLabel1),
                                   Label("Label2", {8, 32, 0, 0}, TTFTPSet::kLabel2),
                                   Edit("Timeout", {92, 4, 85, 20}).Tab(0),
                                   Edit("Retry", {92, 28, 85, 20}).Tab(1),
                                   Button("OKBtn", {17, 56, 75, 25}, TTFTPSet::kOKBtn).Tab(2),
                                   Button("CancelBtn", {101, 56, 75, 25}, TTFTPSet::kCancelBtn).Tab(3),
                               })
                                   .Keys({.focus = "Timeout", .defaultButton = "OKBtn", .cancelButton = "CancelBtn"});
    return spec;
}

FormBinding TFTPSetDlgBinding(TTFTPSet& model) {
    FormBinding b;
    // The lambdas hold the model by reference, so it must outlive the binding. Text asks the model
    // at each call, which is how values loaded by FormShow reach the edit.
    b["Timeout"].Text = [&model] { return model.Timeout(); };
    b["Timeout"].OnTextEdited = [&model](const std::string& text) { model.SetTimeout(text); };
    b["Retry"].Text = [&model] { return model.Retry(); };
    b["Retry"].OnTextEdited = [&model](const std::string& text) { model.SetRetry(text); };
    b["OKBtn"].OnClick = [&model] { model.OKBtnClick(); };
    b["CancelBtn"].OnClick = [&model] { model.CancelBtnClick(); };
    return b;
}
