// The keyboard of every window, as its description gives it to both toolkits: where the focus
// starts (the operator's next step), the button Enter presses and the one Escape presses, and
// what those buttons do in the models when the keys press them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TempFolder.h"
#include "app/Program.h"
#include "app/TFTPSetDlg.h"
#include "app/TFTPSetDlgLayout.h"
#include "app/uProductDlg.h"
#include "app/uProductDlgLayout.h"
#include "app/uSelectDlg.h"
#include "app/uSelectDlgLayout.h"
#include "app/uSerialSetDlg.h"
#include "app/uSerialSetDlgLayout.h"
#include "app/uStartDlg.h"
#include "app/uStartDlgLayout.h"
#include "console/uLoginDlg.h"
#include "console/uLoginDlgLayout.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uCompactionDlgLayout.h"
#include "sequence/uStatusDlg.h"
#include "sequence/uStatusDlgLayout.h"
#include "transport/uProgressDlg.h"
#include "transport/uProgressDlgLayout.h"

namespace {

const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";
const char* const kExitQuestion = "終了してもよろしいですか？";

struct Wizard {
    TempFolder startup, temp;
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 15, 1, 46, 50}};
    FixedHostInfo host{"192.0.2.10"};
    AppServices services{loop, op, op, files, clock, host};
    Program program{services, StartupInfo{{kExample}, startup.Path(), "/opt/morvane/bin", temp.Path()}};
    Wizard() { program.Start(); }

    // The operator's key reaches the handler as the view forwards it.
    void Run(const std::function<void()>& handler) {
        loop.Invoke(handler);
        loop.RunPending();
    }
    // Enter with the focus on no button, and Escape, as both toolkits' views press them.
    void Enter(const FormSpec& spec, const FormBinding& b) { Press(b, spec.keys.defaultButton); }
    void Escape(const FormSpec& spec, const FormBinding& b, Form& model) {
        const ControlBinding* cancel = *spec.keys.cancelButton ? b.Find(spec.keys.cancelButton) : nullptr;
        const bool usable = cancel && (!cancel->Enabled || cancel->Enabled());
        if (usable) {
            Press(b, spec.keys.cancelButton);
        } else if (spec.keys.escapeCloses) {
            Run(b.OnCloseBox ? b.OnCloseBox : std::function<void()>([&model] { model.Close(); }));
        }
    }
    void Press(const FormBinding& b, const char* button) {
        const ControlBinding* c = b.Find(button);
        ASSERT_TRUE(c && c->OnClick) << button << " is pressed by no handler";
        Run(c->OnClick);
    }
    bool Asked() const { return !op.Boxes().empty() && op.Boxes().back().text == kExitQuestion; }
};

// The control a view gives the focus at a show: the model's choice, else the table's.
std::string StartFocus(const FormSpec& spec, const FormBinding& b) {
    const std::string chosen = b.InitialFocus ? b.InitialFocus() : std::string();
    return chosen.empty() ? spec.keys.focus : chosen;
}

TEST(WindowKeys, EachWindowStartsAtTheOperatorsNextStepWithEnterAndEscapeOnItsButtons) {
    Wizard w;
    Program& p = w.program;
    struct Row {
        const FormSpec& spec;
        FormBinding binding;
        const char* focus;
        const char* enter;
        const char* escape;  // "" with escapeCloses: the close box
        bool escapeCloses;
    };
    const Row rows[] = {
        {ProductDlgLayout(), ProductDlgBinding(p.ProductDlg()), "eInfFilePath", "Next", "Exit", false},
        {StartDlgLayout(), StartDlgBinding(p.StartDlg()), "bOK", "bOK", "bCancel", false},
        {SelectDlgLayout(), SelectDlgBinding(p.SelectDlg()), "eIPAddr", "bOK", "bCancel", false},
        {SerialSetDlgLayout(), SerialSetDlgBinding(p.SerialSetDlg()), "cmbPort", "Button1", "Button2", false},
        {TFTPSetDlgLayout(), TFTPSetDlgBinding(p.TFTPSet()), "Timeout", "OKBtn", "CancelBtn", false},
        {LoginDlgLayout(), LoginDlgBinding(p.LoginDlg()), "txtUserPass", "bOK", "bCancel", false},
        {StatusDlgLayout(), StatusDlgBinding(p.StatusDlg()), "bExit", "bExit", "bExit", true},
        {CompactionDlgLayout(), CompactionDlgBinding(p.CompactionDlg()), "", "", "", true},
        // A stray Escape must not stop a transfer: the transfer window has no key of its own.
        {ProgressDlgLayout(), ProgressDlgBinding(p.ProgressDlg()), "", "", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.spec.name);
        EXPECT_EQ(StartFocus(r.spec, r.binding), r.focus);
        EXPECT_STREQ(r.spec.keys.defaultButton, r.enter);
        EXPECT_STREQ(r.spec.keys.cancelButton, r.escape);
        EXPECT_EQ(r.spec.keys.escapeCloses, r.escapeCloses);
        // Named controls are there: the focus on a stop of the tab order, Enter and Escape on
        // buttons with a handler.
        if (*r.focus) {
            ASSERT_NE(r.spec.Find(r.focus), nullptr);
            EXPECT_GE(r.spec.Find(r.focus)->tabOrder, 0);
        }
        for (const char* button : {r.enter, r.escape}) {
            if (!*button) continue;
            ASSERT_NE(r.spec.Find(button), nullptr) << button;
            EXPECT_EQ(r.spec.Find(button)->kind, ControlKind::Button) << button;
            const ControlBinding* tie = r.binding.Find(button);
            EXPECT_TRUE(tie && tie->OnClick) << button;
        }
    }
}

// The wizard walked with Enter and Escape alone, as the models see them.
TEST(WindowKeys, EnterGoesOnAndEscapeAsksBeforeTheProgramEnds) {
    Wizard w;
    Program& p = w.program;
    const FormBinding product = ProductDlgBinding(p.ProductDlg()), start = StartDlgBinding(p.StartDlg()),
                      select = SelectDlgBinding(p.SelectDlg());

    // Escape in each wizard window asks the exit question once; No leaves the window as it
    // was. Enter, with the focus where the window puts it, goes on to the next.
    struct Step {
        Form& model;
        const FormSpec& spec;
        const FormBinding& binding;
    };
    const Step wizard[] = {{p.ProductDlg(), ProductDlgLayout(), product},
                           {p.StartDlg(), StartDlgLayout(), start},
                           {p.SelectDlg(), SelectDlgLayout(), select}};
    for (const Step& s : wizard) {
        SCOPED_TRACE(s.spec.name);
        ASSERT_TRUE(s.model.Visible());
        const std::size_t boxes = w.op.Boxes().size();
        w.op.Answer(MsgResult::No);
        w.Escape(s.spec, s.binding, s.model);
        EXPECT_EQ(w.op.Boxes().size(), boxes + 1);
        EXPECT_TRUE(w.Asked());
        EXPECT_TRUE(s.model.Visible());
        w.Enter(s.spec, s.binding);
    }
    // Enter in the address field with nothing typed: the connection window's own check.
    ASSERT_TRUE(p.SelectDlg().Visible());
    EXPECT_EQ(w.op.Boxes().back().text, TSelectDlg::kNoAddress);
    EXPECT_EQ(p.SelectDlg().eIPAddrFocusRequests(), 1);

    // The settings windows: Escape closes them and changes nothing.
    p.TFTPSet().Show();
    p.TFTPSet().SetTimeout("7");
    w.Escape(TFTPSetDlgLayout(), TFTPSetDlgBinding(p.TFTPSet()), p.TFTPSet());
    EXPECT_FALSE(p.TFTPSet().Visible());
    p.TFTPSet().Show();
    EXPECT_EQ(p.TFTPSet().Timeout(), "10");
    p.TFTPSet().SetTimeout("7");
    w.Enter(TFTPSetDlgLayout(), TFTPSetDlgBinding(p.TFTPSet()));
    EXPECT_FALSE(p.TFTPSet().Visible());
    p.TFTPSet().Show();
    EXPECT_EQ(p.TFTPSet().Timeout(), "7");

    // The status window while the run goes on (終了 disabled): Escape is its close box, and
    // the wait window's close is the status window's. Yes ends the program.
    const std::size_t before = w.op.Boxes().size();
    p.StatusDlg().Show();
    p.CompactionDlg().Show();
    ASSERT_FALSE(p.StatusDlg().bExitEnabled());
    w.op.Answer(MsgResult::No);
    w.Escape(StatusDlgLayout(), StatusDlgBinding(p.StatusDlg()), p.StatusDlg());
    w.op.Answer(MsgResult::No);
    w.Escape(CompactionDlgLayout(), CompactionDlgBinding(p.CompactionDlg()), p.CompactionDlg());
    ASSERT_EQ(w.op.Boxes().size(), before + 2);
    EXPECT_TRUE(w.Asked());
    EXPECT_TRUE(p.StatusDlg().Visible());
    EXPECT_TRUE(p.CompactionDlg().Visible());
    w.op.Answer(MsgResult::Yes);
    w.Run(CompactionDlgBinding(p.CompactionDlg()).OnCloseBox);
    EXPECT_FALSE(p.StatusDlg().Visible());
    EXPECT_FALSE(p.ProductDlg().Visible()) << "the program ends";
}

}  // namespace
