#include "app/uSerialSetDlgLayout.h"

#include "app/uSerialSetDlg.h"

const FormSpec& SerialSetDlgLayout() {
    using namespace layout;
    using D = TSerialSetDlg;
    static const FormSpec spec = FormSpec("TSerialSetDlg", D::kCaption, 255, 269,
                               {
                                   Label("Label1", {10, 14, 0, 0}, D::kLabel1),
                                   List("cmbPort", {48, 12, 93, 21}).Tab(0),
                                   GroupBox("SpeedBox", {10, 46, 131, 47}, D::kSpeedBox),
                                   List("cmbSpeed", {10, 21, 111, 20}).In("SpeedBox").Tab(1),
                                   GroupBox("LineBox", {10, 106, 131, 115}, D::kLineBox),
                                   Label("DataLabel", {6, 24, 0, 0}, D::kDataLabel).In("LineBox"),
                                   List("cmbData", {68, 20, 57, 21}).In("LineBox").Tab(2),
                                   Label("ParityLabel", {6, 54, 0, 0}, D::kParityLabel).In("LineBox"),
                                   List("cmbParity", {68, 50, 57, 21}).In("LineBox").Tab(3),
                                   Label("StopLabel", {6, 84, 0, 0}, D::kStopLabel).In("LineBox"),
                                   List("cmbStop", {68, 80, 57, 21}).In("LineBox").Tab(4),
                                   RadioGroup("rgFlow", {156, 106, 89, 115}, D::kFlowBox)
                                       .ItemPlaces({8, 20, 78, 20}, 23)
                                       .Tab(5),
                                   Button("Button1", {10, 236, 89, 23}, D::kButton1).Tab(6),
                                   Button("Button2", {156, 236, 89, 23}, D::kButton2).Tab(7),
                               })
                                   .Keys({.focus = "cmbPort", .defaultButton = "Button1", .cancelButton = "Button2"});
    return spec;
}

FormBinding SerialSetDlgBinding(TSerialSetDlg& model) {
    FormBinding b;
    const std::pair<const char*, PickList*> lists[] = {{"cmbPort", &model.cmbPort},     {"cmbSpeed", &model.cmbSpeed},
                                                       {"cmbData", &model.cmbData},     {"cmbParity", &model.cmbParity},
                                                       {"cmbStop", &model.cmbStop},     {"rgFlow", &model.rgFlow}};
    for (const auto& entry : lists) {
        // Copied out so the callbacks capture the PickList pointer by value. The lists array ends
        // with this function, and a reference to entry would dangle once the callbacks run.
        PickList* list = entry.second;
        ControlBinding& c = b[entry.first];
        c.Items = [list] { return list->Items; };
        c.ItemIndex = [list] { return list->ItemIndex; };
        // Goes through Pick instead of setting ItemIndex here, so that a negative index is ignored
        // and an accepted choice is followed by Changed.
        c.OnSelect = [&model, list](int index) { model.Pick(*list, index); };
    }
    b["Button1"].OnClick = [&model] { model.Button1Click(); };
    // Picks reach the model's lists at once, so cancelling leaves them selected there; just the
    // serial port component stays untouched, because Button1Click alone writes to it.
    b["Button2"].OnClick = [&model] { model.Button2Click(); };
    return b;
}
