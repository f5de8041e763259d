#include "console/uLoginDlgLayout.h"

#include "console/uLoginDlg.h"

namespace {

using Control = TLoginDlg::Control;

// Only controls that can take the focus are listed; the labels are left out.
const std::pair<Control, const char*> kNames[] = {{Control::txtUserName, "txtUserName"},
                                                  {Control::txtUserPass, "txtUserPass"},
                                                  {Control::bOK, "bOK"},
                                                  {Control::bCancel, "bCancel"}};

std::string NameOf(Control c) {
    for (const auto& [control, name] : kNames)
        if (control == c) return name;
    // Control::None lands here and gives an empty name.
    return {};
}

}  // namespace

const FormSpec& LoginDlgLayout() {
    using namespace layout;
    static const FormSpec spec = FormSpec(
        "TLoginDlg", TLoginDlg::kCaption, 340, 150,
        {
            Label("Label1", {12, 10, 320, 36}).Style(WordWrap),
            Label("Label2", {40, 61, 0, 0}, TLoginDlg::kLabel2),
            Label("Label3", {40, 89, 0, 0}, TLoginDlg::kLabel3),
            Edit("txtUserName", {120, 57, 180, 21}).MaxLength(TLoginDlg::kUserNameMaxLength).Tab(0),
            Edit("txtUserPass", {120, 85, 180, 21}).MaxLength(TLoginDlg::kUserPassMaxLength).Style(Password).Tab(1),
            Button("bOK", {84, 118, 75, 25}, TLoginDlg::kbOK).Tab(2),
            Button("bCancel", {182, 118, 75, 25}, TLoginDlg::kbCancel).Tab(3),
        },
        FrameKind::Window, Placement::CentreEachShow)
        // The binding names the focus as the model keeps it (the password field at each show).
        .Keys({.focus = "txtUserPass", .defaultButton = "bOK", .cancelButton = "bCancel"});
    return spec;
}

// The callbacks hold a reference to model, so it must outlive the binding and every copy of it.
FormBinding LoginDlgBinding(TLoginDlg& model) {
    FormBinding b;
    b["Label1"].Text = [&model] { return model.Label1(); };
    auto& user = b["txtUserName"];
    user.Text = [&model] { return model.txtUserName(); };
    user.Enabled = [&model] { return model.txtUserNameEnabled(); };
    user.OnTextEdited = [&model](const std::string& text) { model.SettxtUserName(text); };
    user.OnKeyPress = [&model](char& key) { model.txtUserNameKeyPress(key); };
    auto& pass = b["txtUserPass"];
    pass.Text = [&model] { return model.txtUserPass(); };
    pass.Enabled = [&model] { return model.txtUserPassEnabled(); };
    pass.OnTextEdited = [&model](const std::string& text) { model.SettxtUserPass(text); };
    pass.OnKeyPress = [&model](char& key) { model.txtUserPassKeyPress(key); };
    b["bOK"].Enabled = [&model] { return model.bOKEnabled(); };
    b["bOK"].OnClick = [&model] { model.bOKClick(); };
    b["bCancel"].Enabled = [&model] { return model.bCancelEnabled(); };
    b["bCancel"].OnClick = [&model] { model.bCancelClick(); };
    // The model keeps the control that has the focus: it asks for one, the operator moves it.
    b.InitialFocus = [&model] { return NameOf(model.ActiveControl()); };
    b.Focus = [&model] { return FocusRequest{NameOf(model.ActiveControl())}; };
    // A name missing from kNames leaves the model's focus as it was.
    b.OnFocusEntered = [&model](const std::string& name) {
        for (const auto& [control, controlName] : kNames)
            if (name == controlName) model.SetActiveControl(control);
    };
    return b;
}
