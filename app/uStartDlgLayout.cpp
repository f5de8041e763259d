#include "app/uStartDlgLayout.h"

#include "app/uStartDlg.h"

const FormSpec& StartDlgLayout() {
    using namespace layout;
    static const FormSpec spec = FormSpec(
        "TStartDlg", TStartDlg::kCaption, 340, 183,
        {
            Image("RouterIcon", {24, 30, 32, 32}),
            // What is installed: two lines' place as designed. The view grows it upwards for
            // a long file name and shortens the name where even that is not enough.
            Label("welcomeMsg1", {76, 20, 253, 47}).Style(TightLines).Font(13),
            // Four lines of the preparation text need a little more than the 55 pixels
            // designed for them; the room above the buttons takes it.
            Label("welcomeMsg2", {20, 84, 309, 66}).Style(TightLines).Font(13),
            Button("bReturn", {10, 154, 89, 23}, TStartDlg::kbReturn).Tab(0),
            Button("bOK", {125, 154, 89, 23}, TStartDlg::kbOK).Tab(1),
            Button("bCancel", {240, 154, 89, 23}, TStartDlg::kbCancel).Tab(2),
        })
        // Nothing to fill in: the operator reads and goes on.
        .Keys({.focus = "bOK", .defaultButton = "bOK", .cancelButton = "bCancel"});
    return spec;
}

FormBinding StartDlgBinding(TStartDlg& model) {
    FormBinding b;
    b["RouterIcon"].Image = [&model] { return model.RouterIcon(); };
    b["welcomeMsg1"].Text = [&model] { return model.welcomeMsg1(); };
    b["welcomeMsg2"].Text = [&model] { return model.welcomeMsg2(); };
    b["bReturn"].OnClick = [&model] { model.bReturnClick(); };
    b["bOK"].OnClick = [&model] { model.bOKClick(); };
    b["bCancel"].OnClick = [&model] { model.bCancelClick(); };
    return b;
}
