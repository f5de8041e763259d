#include "app/uSelectDlgLayout.h"

#include "app/uSelectDlg.h"

const FormSpec& SelectDlgLayout() {
    using namespace layout;
    static const FormSpec spec = FormSpec(
        "TSelectDlg", TSelectDlg::kCaption, 340, 183,
        {
            Label("Label1", {10, 12, 0, 0}),
            RadioGroup("RadioGroup", {10, 38, 317, 75}, TSelectDlg::kRadioGroup)
                .ItemPlaces({12, 18, 190, 20}, 26)
                .Tab(0),
            // Over the group's area, beside the serial item.
            Button("bSerialConf", {224, 82, 89, 23}, TSelectDlg::kbSerialConf).Tab(1),
            Label("Label2", {12, 126, 0, 0}),
            Edit("eIPAddr", {162, 122, 165, 20}).MaxLength(TSelectDlg::kMaxAddressLength).Style(NoInputMethod).Tab(2),
            Button("bReturn", {10, 154, 89, 23}, TSelectDlg::kbReturn).Tab(3),
            Button("bOK", {125, 154, 89, 23}, TSelectDlg::kbOK).Tab(4),
            Button("bCancel", {240, 154, 89, 23}, TSelectDlg::kbCancel).Tab(5),
        })
        // The control path is chosen already (the network, unless changed); the address is
        // what the operator types.
        .Keys({.focus = "eIPAddr", .defaultButton = "bOK", .cancelButton = "bCancel"});
    return spec;
}

FormBinding SelectDlgBinding(TSelectDlg& model) {
    FormBinding b;
    b["Label1"].Text = [&model] { return model.Label1(); };
    b["Label2"].Text = [&model] { return model.Label2(); };
    // Held by reference so that the callbacks land in b itself; a copy would be filled and then
    // lost.
    auto& group = b["RadioGroup"];
    group.Items = [&model] { return model.RadioGroup.Items; };
    group.ItemIndex = [&model] { return model.RadioGroup.ItemIndex; };
    group.OnSelect = [&model](int index) { model.SelectRadioGroup(index); };
    b["bSerialConf"].Enabled = [&model] { return model.bSerialConfEnabled(); };
    b["bSerialConf"].OnClick = [&model] { model.bSerialConfClick(); };
    auto& address = b["eIPAddr"];
    address.Text = [&model] { return model.eIPAddr(); };
    address.OnTextEdited = [&model](const std::string& text) { model.SeteIPAddr(text); };
    // The key goes by reference because the model drops a character by setting it to 0, as it does
    // with a letter; Enter is dropped too, after running bOKClick.
    address.OnKeyPress = [&model](char& key) { model.eIPAddrKeyPress(key); };
    b["bReturn"].OnClick = [&model] { model.bReturnClick(); };
    b["bOK"].OnClick = [&model] { model.bOKClick(); };
    b["bCancel"].OnClick = [&model] { model.bCancelClick(); };
    // While the router is being asked, nothing here takes input.
    b.Enabled = [&model] { return !model.Checking(); };
    // A count rather than a flag lets the same request repeat: OK pressed twice on an empty
    // address takes it from 0 to 1 to 2.
    b.Focus = [&model] {
        return FocusRequest{"eIPAddr", model.eIPAddrFocusRequests(), model.eIPAddrSelectAll()};
    };
    b.OnMouseDown = [&model](MouseState keys, int x, int y) {
        TShiftState shift;
        shift.Shift = keys.Shift;
        shift.Ctrl = keys.Ctrl;
        shift.Alt = keys.Alt;
        model.FormMouseDown(shift, x, y);
    };
    return b;
}
