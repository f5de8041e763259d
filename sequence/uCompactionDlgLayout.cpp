#include "sequence/uCompactionDlgLayout.h"

#include "sequence/uCompactionDlg.h"

const FormSpec& CompactionDlgLayout() {
    using namespace layout;
    static const FormSpec spec = FormSpec(
        "TCompactionDlg", TCompactionDlg::kCaption, 366, 72,
        {
            // Two lines of the Japanese font need more than the 24 pixels designed; the gap
            // above the times takes it.
            Label("Label1", {20, 10, 327, 34}).Style(WordWrap),
            Label("Label2", {20, 48, 140, 16}),
            Label("Label3", {168, 48, 190, 16}),
        },
        FrameKind::Window, Placement::CentreEachShow)
        // The window holds the keyboard while it shows: Escape, like its close box, asks
        // whether to end the program.
        .Keys({.escapeCloses = true});
    return spec;
}

FormBinding CompactionDlgBinding(TCompactionDlg& model) {
    FormBinding b;
    b["Label1"].Text = [&model] { return model.Label1(); };
    b["Label2"].Text = [&model] { return model.Label2(); };
    b["Label3"].Text = [&model] { return model.Label3(); };
    b.OnCloseBox = [&model] { model.CloseBoxClick(); };
    return b;
}
