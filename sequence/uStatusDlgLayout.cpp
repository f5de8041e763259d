#include "sequence/uStatusDlgLayout.h"

#include "sequence/uStatusDlg.h"

const FormSpec& StatusDlgLayout() {
    using namespace layout;
    using D = TStatusDlg;
    static const FormSpec spec = FormSpec(
        "TStatusDlg", D::kCaption, 340, 383,
        {
            Label("Label7", {74, 8, 0, 0}, D::kLabel7),
            Label("Label1", {76, 30, 0, 0}, D::kLabel1),
            Label("Label2", {76, 48, 0, 0}, D::kLabel2),
            Label("Label4", {76, 66, 0, 0}, D::kLabel4),
            Label("Label5", {76, 84, 0, 0}, D::kLabel5),
            Label("Label6", {76, 102, 0, 0}, D::kLabel6),
            // The marker beside each step's caption.
            Image("Image1", {44, 32, 8, 8}, kStepMarkerPicture),
            Image("Image2", {44, 50, 8, 8}, kStepMarkerPicture),
            Image("Image3", {44, 68, 8, 8}, kStepMarkerPicture),
            Image("Image4", {44, 86, 8, 8}, kStepMarkerPicture),
            Image("Image5", {44, 104, 8, 8}, kStepMarkerPicture),
            // The router's text, to read and to copy from, but no stop of the tab order: the
            // keyboard's place is 終了.
            Memo("StatusText", {8, 128, 323, 217}).Style(ReadOnly | ScrollBars | Monospace).Font(12),
            Button("bExit", {244, 352, 89, 27}, D::kbExit).Tab(0),
        },
        FrameKind::Window, Placement::CentreEachShow)
        // 終了 is enabled once the run has ended; while it runs, Escape is the close box, which
        // asks the exit question.
        .Keys({.focus = "bExit", .defaultButton = "bExit", .cancelButton = "bExit", .escapeCloses = true});
    return spec;
}

FormBinding StatusDlgBinding(TStatusDlg& model) {
    FormBinding b;
    // n is captured by value because the callback outlives its turn of the loop; model is captured
    // by reference and must outlive the binding.
    for (int n = 1; n <= 5; ++n) b["Image" + std::to_string(n)].Visible = [&model, n] { return model.ImageVisible(n); };
    b["StatusText"].Text = [&model] { return model.StatusTextView(); };
    b["bExit"].Enabled = [&model] { return model.bExitEnabled(); };
    b["bExit"].OnClick = [&model] { model.bExitClick(); };
    return b;
}
