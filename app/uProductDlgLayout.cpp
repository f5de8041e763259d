#include "app/uProductDlgLayout.h"

#include "app/uProductDlg.h"

const FormSpec& ProductDlgLayout() {
    using namespace layout;
    static const FormSpec spec = FormSpec(
        "TProductDlg", TProductDlg::kCaption, 296, 119,
        {
            // The text runs to three lines in this font; the label grows downwards, as an
            // auto-sized label does, and stops short of the path edit.
            Label("Label1", {10, 4, 243, 54}, TProductDlg::kLabel1).Style(WordWrap),
            Label("Label2", {9, 64, 0, 0}, TProductDlg::kLabel2),
            Edit("eInfFilePath", {58, 60, 173, 20}).Tab(0),
            Button("bRef", {240, 60, 47, 21}, TProductDlg::kbRef).Tab(1),
            Button("Next", {10, 90, 101, 23}, TProductDlg::kNext).Tab(2),
            Button("Exit", {186, 90, 101, 23}, TProductDlg::kExit).Tab(3),
        })
        // The path, pre-filled, is what the operator checks or types over; Enter reads it.
        .Keys({.focus = "eInfFilePath", .defaultButton = "Next", .cancelButton = "Exit"});
    return spec;
}

FormBinding ProductDlgBinding(TProductDlg& model) {
    FormBinding b;
    b["eInfFilePath"].Text = [&model] { return model.eInfFilePath(); };
    b["eInfFilePath"].OnTextEdited = [&model](const std::string& text) { model.SeteInfFilePath(text); };
    b["bRef"].OnClick = [&model] { model.bRefClick(); };
    b["Next"].OnClick = [&model] { model.NextClick(); };
    b["Exit"].OnClick = [&model] { model.ExitClick(); };
    return b;
}
