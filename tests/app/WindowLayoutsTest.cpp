// Every window's description holds together, whatever toolkit builds it: unique names, groups
// before what lies in them, every control inside its window or group, one place in the tab
// order per stop, and no tie to a control the table does not have.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "TempFolder.h"
#include "app/Program.h"
#include "app/TFTPSetDlg.h"
#include "app/uProductDlg.h"
#include "app/uSelectDlg.h"
#include "app/uSerialSetDlg.h"
#include "app/uStartDlg.h"
#include "console/uLoginDlg.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"
#include "app/TFTPSetDlgLayout.h"
#include "app/uProductDlgLayout.h"
#include "app/uSelectDlgLayout.h"
#include "app/uSerialSetDlgLayout.h"
#include "app/uStartDlgLayout.h"
#include "console/uLoginDlgLayout.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/uCompactionDlgLayout.h"
#include "sequence/uStatusDlgLayout.h"
#include "transport/uProgressDlgLayout.h"

namespace {

// Builds the program with scripted services and holds each window's layout table and binding
// against a common set of rules. Check walks the controls once, remembering the names seen so far,
// which is how it notices repeated names and a group listed after its contents. When the walk is
// done it looks up the names the binding uses in the same table. No toolkit view is created.
struct Windows {
    TempFolder startup, temp;
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 15, 1, 46, 50}};
    FixedHostInfo host{"192.0.2.10"};
    AppServices services{loop, op, op, files, clock, host};
    Program program{services, StartupInfo{{}, startup.Path(), "/opt/morvane/bin", temp.Path()}};
};

// Edges may touch: a control at left 90 with width 10 fits a width of 100, while width 11 does
// not.
bool Inside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left + r.width <= width && r.top + r.height <= height;
}

// Kinds left out here, such as GroupBox, must carry a negative tab order, or Check fails them.
bool TakesFocus(ControlKind k) {
    return k == ControlKind::Button || k == ControlKind::Edit || k == ControlKind::List ||
           k == ControlKind::RadioGroup || k == ControlKind::Memo || k == ControlKind::CheckBox;
}

// The ASSERT lines end only this call, so a broken window does not keep the following ones from
// being checked. They also need the function to return void.
void Check(const FormSpec& spec, const FormBinding& binding, const Form& model) {
    SCOPED_TRACE(spec.name);
    EXPECT_EQ(model.Name(), spec.name);
    // Holds pointers into spec.controls, which stays unchanged for the whole call.
    std::map<std::string, const ControlSpec*> seen;
    std::set<int> tabs;
    for (const ControlSpec& c : spec.controls) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(*c.name);
        EXPECT_TRUE(seen.emplace(c.name, &c).second) << "named twice";
        int width = spec.clientWidth, height = spec.clientHeight;
        // An empty parent means the control lies directly in the window. Otherwise its place
        // counts from the group's corner, so the limits become the group's own width and height.
        if (*c.parent) {
            auto group = seen.find(c.parent);
            ASSERT_NE(group, seen.end()) << "its group is not made before it";
            ASSERT_TRUE(group->second->kind == ControlKind::GroupBox || group->second->kind == ControlKind::RadioGroup);
            width = group->second->place.width;
            height = group->second->place.height;
        }
        EXPECT_TRUE(Inside(c.place, width, height));
        // A negative number means no tab stop. The set covers the whole window, so controls inside
        // groups share one numbering with the rest.
        if (c.tabOrder >= 0) {
            EXPECT_TRUE(TakesFocus(c.kind));
            EXPECT_TRUE(tabs.insert(c.tabOrder).second) << "tab order " << c.tabOrder << " twice";
        }
        if (c.kind == ControlKind::RadioGroup) {
            EXPECT_GT(c.itemPitch, 0);
            // The item's place is measured against the radio group itself, not against whatever
            // the group lies in.
            EXPECT_TRUE(Inside(c.itemPlace, c.place.width, c.place.height));
        }
    }
    for (const auto& [name, tie] : binding.controls) EXPECT_NE(spec.Find(name), nullptr) << "tie to " << name;
    // Both focus functions are optional and are tested before the call. An empty name means that
    // no control is asked for.
    if (binding.InitialFocus) {
        const std::string first = binding.InitialFocus();
        EXPECT_TRUE(first.empty() || spec.Find(first)) << first;
    }
    if (binding.Focus) {
        const std::string asked = binding.Focus().control;
        EXPECT_TRUE(asked.empty() || spec.Find(asked)) << asked;
    }
}

TEST(WindowLayouts, EveryWindowsDescriptionHoldsTogether) {
    // The program is constructed but not started, so the windows are checked as they are before
    // the first one is shown.
    Windows w;
    Program& p = w.program;
    Check(ProductDlgLayout(), ProductDlgBinding(p.ProductDlg()), p.ProductDlg());
    Check(StartDlgLayout(), StartDlgBinding(p.StartDlg()), p.StartDlg());
    Check(SelectDlgLayout(), SelectDlgBinding(p.SelectDlg()), p.SelectDlg());
    Check(SerialSetDlgLayout(), SerialSetDlgBinding(p.SerialSetDlg()), p.SerialSetDlg());
    Check(TFTPSetDlgLayout(), TFTPSetDlgBinding(p.TFTPSet()), p.TFTPSet());
    Check(LoginDlgLayout(), LoginDlgBinding(p.LoginDlg()), p.LoginDlg());
    Check(StatusDlgLayout(), StatusDlgBinding(p.StatusDlg()), p.StatusDlg());
    Check(CompactionDlgLayout(), CompactionDlgBinding(p.CompactionDlg()), p.CompactionDlg());
    Check(ProgressDlgLayout(), ProgressDlgBinding(p.ProgressDlg()), p.ProgressDlg());
}

}  // namespace
