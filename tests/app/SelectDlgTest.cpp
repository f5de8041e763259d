// The connection window, clicked through headless: the address checks, the echo check on a
// scripted echo facility, the key filter and the hidden gesture.

#include <gtest/gtest.h>

#include <memory>

#include "ScriptedEcho.h"
#include "TempFolder.h"
#include "app/Program.h"
#include "app/TFTPSetDlg.h"
#include "app/uProductDlg.h"
#include "app/uSelectDlg.h"
#include "app/uSerialSetDlg.h"
#include "app/uStartDlg.h"
#include "console/ConsoleChannel.h"
#include "console/uLoginDlg.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

// Every fixture here clicks through the first windows with this sample package, so it has to stay
// one that is accepted.
const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";

// The whole program on scripted services, already clicked through to the connection window.
// Members are destroyed in reverse order, so program, which works on the loop, the operator and
// the echo through services, has to stay last. Time is the virtual loop's and stands at 0 when the
// constructor ends, which is why the tests can name exact moments.
struct Connection {
    TempFolder startup, temp;
    VirtualLoop loop;
    // Given the loop so that each box carries the time it was shown at.
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 15, 1, 46, 50}};
    FixedHostInfo host{"192.0.2.10"};
    ScriptedEcho echo{loop};
    AppServices services{loop, op, op, files, clock, host, &echo};
    std::vector<std::string> errors;  // what the top-level error handler showed
    std::unique_ptr<Program> program;

    Connection() {
        // Set before the program starts, so errors from the first windows are caught too.
        loop.SetErrorHandler([this](const std::string& text) { errors.push_back(text); });
        program = std::make_unique<Program>(
            services, StartupInfo{{kExample}, startup.Path(), "/opt/morvane/bin", temp.Path()});
        program->Start();
        Click([&] { program->ProductDlg().NextClick(); });
        Click([&] { program->StartDlg().bOKClick(); });
    }
    TSelectDlg& select() { return program->SelectDlg(); }

    // Runs the handler on the loop, as a real click would be, then the work it queued that is
    // already due. Timers lying ahead stay waiting, so a check started by a click is still running
    // when this returns.
    void Click(const std::function<void()>& handler) {
        loop.Invoke(handler);
        loop.RunPending();
    }
    // Types the address and presses OK, then lets the check run to its end.
    void Check(const std::string& address) {
        select().SeteIPAddr(address);
        Click([&] { select().bOKClick(); });
        // The limit is virtual time and generous: four silent requests take 4 × 5000 = 20000 ms.
        // When the address is refused no check runs, and the wait ends at once.
        loop.RunUntilFor([&] { return !select().Checking(); }, 120000);
    }
    const RecordedBox& LastBox() const { return op.Boxes().back(); }
};

TEST(Connection, ShownAfterThePlanWindowAsDesigned) {
    Connection c;
    TSelectDlg& s = c.select();
    ASSERT_TRUE(s.Visible());
    EXPECT_FALSE(c.program->StartDlg().Visible());
    EXPECT_TRUE(c.op.Boxes().empty());
    EXPECT_EQ(s.Caption(), "インストール方法の選択");
    EXPECT_EQ(s.Label1(), "対象機器を制御する為の方法を選択して下さい。");
    EXPECT_EQ(s.Label2(), "対象機器のIPｱﾄﾞﾚｽ：");
    EXPECT_EQ(s.RadioGroup.Items, (std::vector<std::string>{"IPﾈｯﾄﾜｰｸ経由", "ｼﾘｱﾙﾎﾟｰﾄ経由"}));
    // Index 0 is the IP path and 1 the serial one, the same numbers ControlPath returns; the
    // button for the serial settings follows the choice.
    EXPECT_EQ(s.RadioGroup.ItemIndex, 0);
    EXPECT_FALSE(s.bSerialConfEnabled());
    EXPECT_EQ(s.eIPAddr(), "");
}

struct AddressCase {
    const char* typed;
    bool valid;
};

TEST(Connection, AddressFormatIsCheckedBeforeAnyEchoRequest) {
    const AddressCase cases[] = {
        {"192.168.1.1", true},  {"192.168.1", false}, {"192.168.1.1.1", false}, {"192.168..1", false},
        {".1.2.3", false},      {"1.2.3.", false},    {"256.1.1.1", false},     {"0.0.0.0", false},
        {"00.0.0.0", false},    {"010.0.0.255", true}, {"1.2.3.4a", false},
    };
    for (const AddressCase& a : cases) {
        Connection c;
        // Lets an accepted address end after one request. For a refused one the entry stays
        // unused, which the empty request list confirms.
        c.echo.Then(EchoOutcome::Unreachable);
        c.Check(a.typed);
        // Both kinds of row end in one error box, and its caption tells whether the format or the
        // router was the trouble.
        ASSERT_EQ(c.op.Boxes().size(), 1u) << a.typed;
        const RecordedBox& box = c.LastBox();
        EXPECT_EQ(box.icon, MsgIcon::Error);
        EXPECT_EQ(box.buttons, MsgButtons::OK);
        if (a.valid) {
            ASSERT_EQ(c.echo.Requests().size(), 1u) << a.typed;
            EXPECT_EQ(c.echo.Requests()[0].address, a.typed) << "sent as typed";
            EXPECT_EQ(c.echo.Requests()[0].timeoutMs, 5000);
            EXPECT_EQ(box.caption, "通信エラー") << a.typed;
        } else {
            EXPECT_TRUE(c.echo.Requests().empty()) << a.typed;
            EXPECT_EQ(box.caption, "入力エラー") << a.typed;
            EXPECT_EQ(box.text, "IPアドレスの形式が正しくありません。") << a.typed;
            EXPECT_EQ(c.select().eIPAddrFocusRequests(), 1) << a.typed;
            EXPECT_TRUE(c.select().eIPAddrSelectAll()) << a.typed;
        }
        EXPECT_TRUE(c.select().Visible());
    }
}

TEST(Connection, EmptyAndOwnAddressAreRefusedFirst) {
    Connection c;
    c.Check("");
    ASSERT_EQ(c.op.Boxes().size(), 1u);
    EXPECT_EQ(c.LastBox().caption, "入力エラー");
    EXPECT_EQ(c.LastBox().text, "IPアドレスを入力して下さい。");
    EXPECT_EQ(c.select().eIPAddrFocusRequests(), 1);
    EXPECT_FALSE(c.select().eIPAddrSelectAll());

    // The PC's own address is refused as such, before its format or the router are looked at,
    // in whatever padding of its fields it is typed.
    std::size_t boxes = 1;
    // The fields are compared as decimal numbers: 010 has to equal 10, whereas read as octal it
    // would be 8 and slip past.
    for (const char* own : {"192.0.2.10", "192.000.002.010", "0192.0.2.10"}) {
        c.Check(own);
        ASSERT_EQ(c.op.Boxes().size(), ++boxes) << own;
        EXPECT_EQ(c.LastBox().caption, "入力エラー");
        EXPECT_EQ(c.LastBox().text,
                  "入力されたIPアドレスは対象機器のアドレスではありません。\r\n対象機器のIPアドレスを入力して下さい。")
            << own;
    }
    EXPECT_EQ(c.select().eIPAddrFocusRequests(), 1) << "this message leaves the focus alone";
    EXPECT_TRUE(c.echo.Requests().empty());

    // A neighbour whose text starts like the PC's own goes on to the echo check.
    c.echo.Then(EchoOutcome::Unreachable);
    c.Check("192.0.2.100");
    EXPECT_EQ(c.LastBox().caption, "通信エラー");
    ASSERT_EQ(c.echo.Requests().size(), 1u);

    // A PC whose own address cannot be found compares with nothing: the format decides.
    c.host.Set("0.0.0.0");
    // The typed text now equals what the host reports, yet it must bring the format message and
    // not the one about the PC's own address.
    c.Check("0.0.0.0");
    EXPECT_EQ(c.LastBox().text, "IPアドレスの形式が正しくありません。");
    EXPECT_EQ(c.echo.Requests().size(), 1u) << "no request beyond the neighbour's";
}

TEST(Connection, SilentRouterGetsFourRequestsThenTheMessage) {
    Connection c;
    c.select().SeteIPAddr("192.168.1.1");
    // No answer is scripted, so the echo stays silent until each time-out.
    c.Click([&] { c.select().bOKClick(); });
    EXPECT_TRUE(c.select().Checking());
    EXPECT_EQ(c.op.GetCursor(), Cursor::HourGlass);

    // While the router is being asked the window takes nothing from the operator.
    c.Click([&] { c.select().bOKClick(); });
    c.Click([&] { c.select().bReturnClick(); });
    c.Click([&] { c.select().Close(); });
    c.Click([&] { c.select().SelectRadioGroup(1); });
    // Both ways of changing the address are tried, setting the text and typing a key; the key
    // comes back as 0, which means it was swallowed.
    c.select().SeteIPAddr("10.0.0.1");
    char key = '5';
    c.select().eIPAddrKeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(c.select().Visible());
    EXPECT_EQ(c.select().RadioGroup.ItemIndex, 0);
    EXPECT_EQ(c.select().eIPAddr(), "192.168.1.1");
    EXPECT_TRUE(c.op.Boxes().empty()) << "no exit question while checking";

    c.loop.RunUntilFor([&] { return !c.select().Checking(); }, 60000);
    ASSERT_EQ(c.echo.Requests().size(), 4u);
    EXPECT_EQ(c.echo.Overlaps(), 0);
    // One request follows the other's time-out directly: they go out at 0, 5000, 10000 and 15000
    // ms, and the message comes at 20000.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(c.echo.Requests()[i].sentAt, 5000 * std::int64_t(i));
    EXPECT_EQ(c.select().TimeoutCount(), 4);
    ASSERT_EQ(c.op.Boxes().size(), 1u);
    EXPECT_EQ(c.LastBox().caption, "通信エラー");
    EXPECT_EQ(c.LastBox().text, "通信ができませんでした。\r\n設定及び、ケーブル等が抜けていないかどうか\r\n確認して下さい。");
    EXPECT_EQ(c.LastBox().icon, MsgIcon::Error);
    EXPECT_EQ(c.LastBox().shownAt, 20000);
    // The normal cursor is back before the message shows.
    EXPECT_EQ(c.op.CursorHistory(), (std::vector<Cursor>{Cursor::HourGlass, Cursor::Default}));
    EXPECT_TRUE(c.select().Visible());

    // A new check counts from zero again.
    c.echo.Then(EchoOutcome::TimedOut);
    c.echo.Then(EchoOutcome::Unreachable);
    c.Check("192.168.1.1");
    EXPECT_EQ(c.echo.Requests().size(), 6u);
    // Without a reset the one new time-out would make this 5.
    EXPECT_EQ(c.select().TimeoutCount(), 1);
}

TEST(Connection, OutcomesOfTheEchoRequests) {
    struct Case {
        const char* what;
        std::vector<EchoOutcome> script;
        std::size_t requests;
        bool noAnswerBox;
    };
    using E = EchoOutcome;
    // Four time-outs end the check, and redirects do not count among them: the fourth row sends
    // two redirects and four time-outs, six requests in all. Redirects have a limit of their own,
    // so a path that gives nothing else still ends.
    const Case cases[] = {
        {"unreachable ends at once", {E::Unreachable}, 1, true},
        {"time exceeded ends at once", {E::TimeExceeded}, 1, true},
        {"unreachable after a silent request", {E::TimedOut, E::Unreachable}, 2, true},
        {"redirects are not counted", {E::Redirect, E::TimedOut, E::Redirect, E::TimedOut, E::TimedOut, E::TimedOut}, 6,
         true},
        {"a path that only redirects gives up", std::vector<E>(40, E::Redirect), TSelectDlg::kRedirectLimit, true},
        {"a reply to the second request", {E::TimedOut, E::Reply}, 2, false},
        {"a reply after a redirect", {E::Redirect, E::Reply}, 2, false},
    };
    for (const Case& k : cases) {
        Connection c;
        for (E e : k.script) c.echo.Then(e);
        c.Check("192.168.1.1");
        EXPECT_EQ(c.echo.Requests().size(), k.requests) << k.what;
        EXPECT_FALSE(c.select().Checking()) << k.what;
        EXPECT_EQ(c.op.GetCursor(), Cursor::Default) << k.what;
        // Looks at the caption, so another box on the way would not be taken for the no-answer
        // message.
        const bool noAnswer = !c.op.Boxes().empty() && c.op.Boxes()[0].caption == "通信エラー";
        EXPECT_EQ(noAnswer, k.noAnswerBox) << k.what;
        EXPECT_TRUE(c.errors.empty()) << k.what;
    }
}

TEST(Connection, AReplyOpensTheLoginModalWithTheStepPeriodOfThePath) {
    for (int path : {0, 1}) {
        Connection c;
        TLoginDlg& login = *c.program->Windows().LoginDlg;
        TStatusDlg& status = *c.program->Windows().StatusDlg;
        // A period that neither path uses, so the 1000 or 1500 seen later must have been set by
        // the check.
        status.Timer2.SetInterval(1);
        struct Seen {
            bool modal, loginActive, checking;
            int stepMs;
            Cursor cursor;
            std::int64_t at;
        };
        std::vector<Seen> seen;
        // Takes the snapshot at the moment the login window shows; a test looking after the call
        // would miss the order in which things were set.
        login.Subscribe([&](FormEvent e) {
            if (e == FormEvent::Shown)
                seen.push_back({login.Modal(), login.LoginActive(), c.select().Checking(), status.Timer2.Interval(),
                                c.op.GetCursor(), c.loop.Now()});
        });
        c.Click([&] { c.select().SelectRadioGroup(path); });
        c.echo.Then(EchoOutcome::TimedOut);
        c.echo.Then(EchoOutcome::Reply);
        c.Check("192.168.1.1");

        ASSERT_EQ(seen.size(), 1u) << path;
        EXPECT_EQ(c.echo.Requests().size(), 2u);
        EXPECT_TRUE(seen[0].modal);
        EXPECT_TRUE(seen[0].loginActive) << "set before the window shows";
        EXPECT_FALSE(seen[0].checking);
        EXPECT_EQ(seen[0].cursor, Cursor::Default);
        EXPECT_EQ(seen[0].stepMs, path == 1 ? 1500 : 1000);
        // The first request runs out at 5000 ms and the reply takes 3 more, so the window shows at
        // 5003.
        EXPECT_EQ(seen[0].at, 5000 + ScriptedEcho::kRoundTripMs) << "straight after the second request's reply";
        EXPECT_TRUE(c.op.Boxes().empty());
        EXPECT_FALSE(status.Timer2.Enabled()) << "only the period is set; the sequence has not started";
    }
}

TEST(Connection, EchoErrorIsShownByTheTopLevelHandler) {
    Connection c;
    c.echo.Then(EchoOutcome::Error, "Operation not permitted");
    c.Check("192.168.1.1");
    // The text arrives unchanged, and through the handler rather than in a box of the window.
    EXPECT_EQ(c.errors, (std::vector<std::string>{"Operation not permitted"}));
    EXPECT_TRUE(c.op.Boxes().empty());
    EXPECT_FALSE(c.select().Checking());
    EXPECT_EQ(c.op.GetCursor(), Cursor::Default);
    // An error is final: no second request is tried.
    EXPECT_EQ(c.echo.Requests().size(), 1u);

    // Without any echo facility the check cannot start: said so, nothing left waiting.
    Connection bare;
    // The fixture's program is dropped first and another built, so that it runs from the start
    // without an echo facility.
    bare.program.reset();
    bare.services.echo = nullptr;
    bare.program = std::make_unique<Program>(bare.services, StartupInfo{{kExample}, "", "", ""});
    bare.program->Start();
    bare.Click([&] { bare.program->ProductDlg().NextClick(); });
    bare.Click([&] { bare.program->StartDlg().bOKClick(); });
    bare.Check("192.168.1.1");
    EXPECT_EQ(bare.errors.size(), 1u);
    EXPECT_FALSE(bare.select().Checking());
    EXPECT_EQ(bare.op.GetCursor(), Cursor::Default);
}

TEST(Connection, KeyFilterLetsDigitsDotAndBackspaceThroughAndEnterRunsOK) {
    Connection c;
    for (char ch : std::string("0123456789.\b")) {
        // The handler changes its argument, so each key goes in as a copy to keep ch for the
        // comparison.
        char key = ch;
        c.select().eIPAddrKeyPress(key);
        EXPECT_EQ(key, ch) << int(ch);
    }
    for (char ch : std::string("aZ ,-:/\t\x1b")) {
        char key = ch;
        c.select().eIPAddrKeyPress(key);
        EXPECT_EQ(key, 0) << int(ch);
    }
    EXPECT_TRUE(c.op.Boxes().empty());

    c.select().SeteIPAddr("192.168.1.1");
    c.echo.Then(EchoOutcome::Unreachable);
    char enter = '\r';
    // Enter starts the same check as the OK button, seen by the one request sent.
    c.Click([&] { c.select().eIPAddrKeyPress(enter); });
    EXPECT_EQ(enter, 0) << "Enter itself is not typed";
    EXPECT_EQ(c.echo.Requests().size(), 1u);
}

TEST(Connection, CornerClickWithShiftCtrlAltOpensTheTFTPSettings) {
    const TShiftState all{true, true, true};
    // Positions 0 to 3 straddle the edge: up to 2 in both directions opens the window, so 9 of the
    // 16 clicks do.
    for (int x = 0; x <= 3; ++x) {
        for (int y = 0; y <= 3; ++y) {
            // A fresh program for each position, because an opened settings window would spoil the
            // next check.
            Connection c;
            c.Click([&] { c.select().FormMouseDown(all, x, y); });
            EXPECT_EQ(c.program->TFTPSet().Visible(), x <= 2 && y <= 2) << x << "," << y;
        }
    }
    // Each key is left out once, then all three: nothing short of the full chord may open the
    // window.
    const TShiftState partial[] = {{true, true, false}, {true, false, true}, {false, true, true}, {}};
    for (TShiftState s : partial) {
        Connection c;
        c.Click([&] { c.select().FormMouseDown(s, 0, 0); });
        EXPECT_FALSE(c.program->TFTPSet().Visible());
    }
    Connection c;
    c.Click([&] { c.select().FormMouseDown(all, 1, 2); });
    ASSERT_TRUE(c.program->TFTPSet().Visible());
    EXPECT_FALSE(c.program->TFTPSet().Modal());
    EXPECT_EQ(c.program->TFTPSet().Timeout(), "10");
    EXPECT_EQ(c.program->TFTPSet().Retry(), "4");
}

TEST(Connection, SerialChoiceEnablesTheSettingsAndSurvivesGoingBack) {
    Connection c;
    // The handler is called directly, so it has to mind the disabled state itself.
    c.Click([&] { c.select().bSerialConfClick(); });
    EXPECT_FALSE(c.program->SerialSetDlg().Visible()) << "disabled on the IP path";

    c.Click([&] { c.select().SelectRadioGroup(1); });
    EXPECT_TRUE(c.select().bSerialConfEnabled());
    EXPECT_EQ(c.select().ControlPath(), 1);
    c.Click([&] { c.select().bSerialConfClick(); });
    EXPECT_TRUE(c.program->SerialSetDlg().Visible());
    EXPECT_FALSE(c.program->SerialSetDlg().Modal());
    EXPECT_TRUE(c.select().Visible());

    // The leading zero would get lost if the address were rewritten on the way back and forth.
    c.select().SeteIPAddr("010.1.1.1");
    c.Click([&] { c.select().bReturnClick(); });
    EXPECT_FALSE(c.select().Visible());
    EXPECT_TRUE(c.program->StartDlg().Visible());
    c.Click([&] { c.program->StartDlg().bOKClick(); });
    EXPECT_TRUE(c.select().Visible());
    EXPECT_EQ(c.select().ControlPath(), 1);
    EXPECT_EQ(c.select().RouterAddress(), "010.1.1.1") << "as typed";
    EXPECT_TRUE(c.select().bSerialConfEnabled());

    c.Click([&] { c.select().SelectRadioGroup(0); });
    EXPECT_FALSE(c.select().bSerialConfEnabled());
    EXPECT_EQ(c.select().ControlPath(), 0);
    EXPECT_TRUE(c.op.Boxes().empty());
}

TEST(Connection, CancelAndCloseBoxAskTheExitQuestionOnce) {
    Connection c;
    c.op.Answer(MsgResult::No);
    c.Click([&] { c.select().bCancelClick(); });
    ASSERT_EQ(c.op.Boxes().size(), 1u);
    EXPECT_EQ(c.LastBox().text, "終了してもよろしいですか？");
    EXPECT_TRUE(c.select().Visible());
    EXPECT_FALSE(c.program->Ended());

    c.op.Answer(MsgResult::Yes);
    c.Click([&] { c.select().Close(); });
    // One question per attempt, so two in all; closing must not ask a second time as the program
    // ends.
    EXPECT_EQ(c.op.Boxes().size(), 2u);
    EXPECT_TRUE(c.program->Ended());
}

TEST(Connection, LabPortsReachTheTelnetClientAndTheTFTPServer) {
    Connection standard;
    EXPECT_EQ(standard.program->Channel().TelnetClient.Port(), 23);
    EXPECT_EQ(standard.program->ProgressDlg().TFTPsrv1.Port(), 69);

    Connection lab;
    StartupInfo startup{{kExample}, lab.startup.Path(), "", lab.temp.Path()};
    startup.telnetPort = 2323;
    startup.tftpPort = 6969;
    // The fixture's program goes before the next is built on the same services.
    lab.program.reset();
    lab.program = std::make_unique<Program>(lab.services, startup);
    // The new program has not been started, so the ports must be in place once it is constructed.
    EXPECT_EQ(lab.program->Channel().TelnetClient.Port(), 2323);
    EXPECT_EQ(lab.program->ProgressDlg().TFTPsrv1.Port(), 6969);
    // The serial settings go to the channel's own port.
    lab.program->SerialSetDlg().Button1Click();
    EXPECT_EQ(lab.program->Channel().MyComm.FlowControls(), (TMyCommFlowControls{cfRtsCts}));
}

}  // namespace
