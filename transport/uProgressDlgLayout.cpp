/*
 * Describes the transfer window as data: a fixed layout of three controls, and a binding that
 * fills them from the model. The two are matched by control name, so a name changed in one must
 * change in the other.
 */
#include "transport/uProgressDlgLayout.h"

#include "transport/uProgressDlg.h"

const FormSpec& ProgressDlgLayout() {
    using namespace layout;
    // The caption is the model's, set as it is made.
    static const FormSpec spec("TProgressDlg", "", 345, 110,
                               {
                                   Label("Label1", {36, 4, 237, 19}).Style(WordWrap),
                                   Animation("Animate1", {36, 24, 272, 49}),
                                   ProgressBar("ProgressBar", {36, 80, 273, 15}),
                               },
                               FrameKind::Dialog, Placement::CentreEachShow);
    return spec;
}

FormBinding ProgressDlgBinding(TProgressDlg& model) {
    FormBinding b;
    // The lambdas keep a reference and read the model at each call, so it must outlive the
    // binding.
    b["Label1"].Text = [&model] { return model.Label1(); };
    b["Animate1"].Active = [&model] { return model.Animate1Active(); };
    b["ProgressBar"].Progress = [&model] {
        return ProgressState{model.ProgressMin(), model.ProgressMax(), model.ProgressPosition()};
    };
    return b;
}
