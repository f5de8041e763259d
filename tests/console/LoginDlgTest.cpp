// The login window over the IP path in virtual time, against a peer in the test that answers
// the lines it is typed: the judgement by the character before the last, the five messages'
// outcomes, the retry, the keys, and the window's controls.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StandIns.h"
#include "console/uLoginDlg.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/Socket.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

const std::string kPageOff = "set port page=0\r\nset asyn page=0\r\n";
const std::string kPortAnswer = "set port page=0\r\n\r\nOperation successful.\r\n\r\nManager > ";
const std::string kAsynAnswer = "set asyn page=0\r\n\r\nOperation successful.\r\n\r\nManager > ";
const std::string kPageAnswer = kPortAnswer + kAsynAnswer;

// The router's side: what it was typed, with the virtual time of each piece, and what it
// answers once the password line has come.
class Router {
public:
    explicit Router(VirtualLoop& loop) : loop_(loop), listener_(loop) {
        listener_.Listen("127.0.0.1", 0);
        listener_.OnAccept = [this](std::unique_ptr<TcpSocket> s) {
            conn_ = std::move(s);
            ++connections;
            conn_->OnRead = [this] {
                const std::string got = conn_->Receive();
                typed.push_back({loop_.Now(), got});
                ++lines;
                if (lines == answerAfter && !answer.empty()) conn_->Send(answer);
                // Each piece of a late answer leaves so many ms after the line it answers.
                if (lines == lateAfter)
                    for (const auto& [delay, text] : late)
                        loop_.AddTimer(loop_.Now() + delay, [this, text = text] {
                            if (conn_) conn_->Send(text);
                        });
                // Each piece of the reply to the page settings leaves so many ms after them.
                if (got == kPageOff)
                    for (const auto& [delay, text] : pageAnswer)
                        loop_.AddTimer(loop_.Now() + delay, [this, text = text] {
                            if (conn_) conn_->Send(text);
                        });
            };
            conn_->OnDisconnect = [this] { closedByPeer = true; };
        };
    }
    std::uint16_t Port() const { return listener_.LocalAddress().port; }
    void Drop() { conn_.reset(); }
    bool Connected() const { return conn_ && conn_->Connected(); }

    struct Piece {
        std::int64_t at;
        std::string text;
    };
    std::vector<Piece> typed;
    std::string answer;
    int answerAfter = 4;  // the password line
    std::vector<std::pair<std::int64_t, std::string>> late;
    int lateAfter = 4;
    std::vector<std::pair<std::int64_t, std::string>> pageAnswer = {{0, kPageAnswer}};
    int lines = 0;
    int connections = 0;
    bool closedByPeer = false;

private:
    VirtualLoop& loop_;
    TcpListener listener_;
    std::unique_ptr<TcpSocket> conn_;
};

struct Login {
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    StandInChoice choice;
    ConsoleChannel channel{loop, op};
    TLoginDlg dlg{loop, op, op, channel};
    Router router{loop};

    Login() {
        channel.SetHost(&host);
        channel.SetConnectionChoice(&choice);
        channel.TelnetClient.SetPort(router.Port());
        dlg.SetConnectionChoice(&choice);
        dlg.SetLoginHost(&host);
        host.onShow = [this] { dlg.Hide(); };  // the status window hides the login as it shows
        Show();
    }
    // As the connection window does it.
    void Show() {
        dlg.SetLoginActive(true);
        dlg.Show();
    }
    void Ok(const std::string& user, const std::string& password) {
        dlg.SettxtUserName(user);
        dlg.SettxtUserPass(password);
        loop.Invoke([&] { dlg.bOKClick(); });
    }
    // Runs until the judgement has been made (Timer1 stopped) or maxMs have passed.
    void Run(std::int64_t maxMs = 20000) {
        loop.RunUntilFor([&] { return !dlg.Timer1.Enabled(); }, maxMs);
        loop.RunPending();
    }
    std::string LastBox() const { return op.Boxes().empty() ? "" : op.Boxes().back().text; }
};

struct Outcome {
    const char* transcript;
    const char* caption;  // "" for success
    const char* text;
    bool stays;           // the window stays for another try
};

TEST(LoginDlgIp, TheLastPromptDecides) {
    const Outcome cases[] = {
        {"\r\nLogin incorrect\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage4, true},
        {"\r\nrouter login: manager\r\nPassword: \r\n\r\nManager > ", "", "", false},
        {"\r\nlogin:", "通信エラー", TLoginDlg::kMessage2, false},
        {"\r\nThis device is locked, try again in 15 minutes\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage3,
         false},
        {"", "通信エラー", TLoginDlg::kMessage1, false},
        {">", "", "", false},  // one character: judged by itself, once the wait for more is over
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.transcript);
        Login t;
        t.router.answer = c.transcript;
        t.Ok("manager", "friend");
        t.Run();
        EXPECT_FALSE(t.dlg.Timer1.Enabled());
        EXPECT_EQ(t.dlg.LoginState(), c.transcript);
        EXPECT_FALSE(t.dlg.LoginActive());
        const bool success = std::string(c.caption).empty();
        if (success) {
            EXPECT_TRUE(t.op.Boxes().empty());
            EXPECT_EQ(t.host.statusShown, 1);
            EXPECT_EQ(t.host.timer1Starts, 1);
            EXPECT_TRUE(t.channel.TelnetConnected()) << "the channel stays open for the install";
            ASSERT_EQ(t.router.typed.size(), 5u);
            EXPECT_EQ(t.router.typed[4].text, kPageOff) << "one send holding both commands";
            EXPECT_EQ(t.op.GetCursor(), Cursor::HourGlass) << "the install has begun";
            EXPECT_FALSE(t.dlg.Visible()) << "hidden by the status window, not closed";
            continue;
        }
        ASSERT_EQ(t.op.Boxes().size(), 1u);
        EXPECT_EQ(t.op.Boxes()[0].caption, c.caption);
        EXPECT_EQ(t.op.Boxes()[0].text, c.text);
        EXPECT_EQ(t.op.Boxes()[0].icon, MsgIcon::Error);
        EXPECT_EQ(t.host.statusShown, 0);
        EXPECT_EQ(t.op.GetCursor(), Cursor::Default);
        EXPECT_FALSE(t.channel.TelnetConnected());
        EXPECT_EQ(t.dlg.Visible(), c.stays);
        EXPECT_EQ(t.router.typed.size(), 4u) << "nothing after the password";
        if (c.stays) {
            EXPECT_TRUE(t.dlg.bOKEnabled() && t.dlg.bCancelEnabled() && t.dlg.txtUserNameEnabled() &&
                        t.dlg.txtUserPassEnabled());
            EXPECT_EQ(t.dlg.ActiveControl(), TLoginDlg::Control::txtUserName);
        }
    }
}

TEST(LoginDlgIp, FourLinesOnePerSecondAndTheJudgementAtTheFifth) {
    Login t;
    t.router.answer = "Manager > ";
    t.Ok("manager", "friend");
    EXPECT_FALSE(t.dlg.bOKEnabled() || t.dlg.bCancelEnabled() || t.dlg.txtUserNameEnabled() ||
                 t.dlg.txtUserPassEnabled());
    EXPECT_EQ(t.op.GetCursor(), Cursor::HourGlass);
    EXPECT_EQ(t.dlg.LoginScript(), "\r\n\r\nmanager\r\nfriend\r\n");
    t.loop.RunFor(4999);
    EXPECT_EQ(t.host.statusShown, 0);
    t.loop.RunFor(1);
    EXPECT_EQ(t.host.statusShown, 1);
    std::vector<std::pair<std::int64_t, std::string>> typed;
    for (const auto& p : t.router.typed) typed.push_back({p.at, p.text});
    EXPECT_EQ(typed, (std::vector<std::pair<std::int64_t, std::string>>{
                         {1000, "\r\n"}, {2000, "\r\n"}, {3000, "manager\r\n"}, {4000, "friend\r\n"}, {5000, kPageOff}}));
}

// A router slow to check the password answers seconds after it. The judgement waits, tick by
// tick, while the answer has no prompt at its end, and judges whatever has come once
// kAnswerWaitMs more have passed; a whole answer is judged at the usual fifth tick.
TEST(LoginDlgIp, TheJudgementWaitsForAWholeAnswerToThePassword) {
    const std::int64_t bound = 5000 + TLoginDlg::kAnswerWaitMs;
    const std::string prompts = "\r\n\r\nlogin: manager\r\nPassword: ";  // up to the password
    struct LateCase {
        const char* name;
        std::string before;  // after the user name line
        std::string atOnce;  // after the password line
        std::vector<std::pair<std::int64_t, std::string>> late;  // ms after the password line
        const char* box;  // nullptr: logged in
        std::int64_t earliest, latest;  // time of the judgement
    };
    const LateCase cases[] = {
        {"WrongPasswordAtOnce", prompts, "\r\nLogin incorrect\r\n\r\nlogin: ", {}, TLoginDlg::kMessage4, 5000, 5000},
        {"LockedAtOnce", prompts, "\r\nThis device is locked\r\n\r\nlogin: ", {}, TLoginDlg::kMessage3, 5000, 5000},
        {"Prompt3sLate", prompts, "\r\n", {{3000, "\r\nManager > "}}, nullptr, 7000, 8000},
        {"Prompt8sLate", prompts, "\r\n", {{8000, "\r\nManager > "}}, nullptr, 12000, 13000},
        {"PromptInPieces", prompts, "\r\n", {{1500, "\r\nMana"}, {2500, "ger >"}, {3500, " "}}, nullptr, 7500, 8500},
        {"WrongPassword3sLate", prompts, "\r\n", {{3000, "Login incorrect\r\n\r\nlogin: "}}, TLoginDlg::kMessage4, 7000, 8000},
        // The password prompt came before the password: it answers nothing.
        {"NoEchoPromptLate", prompts, "", {{3000, "\r\nManager > "}}, nullptr, 7000, 8000},
        {"PromptAfterTheBound", prompts, "\r\n", {{12000, "\r\nManager > "}}, TLoginDlg::kMessage2, bound, bound},
        {"TextWithoutAPrompt", prompts, "\r\nSession refused\r\n", {}, TLoginDlg::kMessage2, bound, bound},
        // Judged by the last prompt there is, the password prompt.
        {"NothingAfterThePassword", prompts, "", {}, TLoginDlg::kMessage4, bound, bound},
        {"NothingAtAll", "", "", {}, TLoginDlg::kMessage1, bound, bound},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Login t;
        t.router.answer = c.before;
        t.router.answerAfter = 3;
        if (!c.atOnce.empty()) t.router.late.push_back({0, c.atOnce});
        for (const auto& piece : c.late) t.router.late.push_back(piece);
        t.Ok("manager", "friend");
        t.loop.RunUntilFor([&] { return !t.op.Boxes().empty() || t.router.typed.size() > 4; }, 2 * bound);
        const std::int64_t judgedAt = t.loop.Now();
        EXPECT_GE(judgedAt, c.earliest);
        EXPECT_LE(judgedAt, c.latest);
        t.Run();
        if (!c.box) {
            EXPECT_TRUE(t.op.Boxes().empty());
            EXPECT_EQ(t.host.statusShown, 1);
            ASSERT_EQ(t.router.typed.size(), 5u);
            EXPECT_EQ(t.router.typed[4].text, kPageOff);
            continue;
        }
        ASSERT_EQ(t.op.Boxes().size(), 1u);
        EXPECT_EQ(t.op.Boxes()[0].text, c.box);
        EXPECT_EQ(t.host.statusShown, 0);
        EXPECT_EQ(t.router.typed.size(), 4u);
    }
}

// A hang-up while the answer is awaited is judged at the next tick, on what came before it.
TEST(LoginDlgIp, AHangUpWhileTheAnswerIsAwaitedIsJudgedAtTheNextTick) {
    Login t;
    t.router.answer = "\r\n";
    t.Ok("manager", "friend");
    t.loop.RunFor(6500);
    EXPECT_TRUE(t.op.Boxes().empty());
    t.router.Drop();
    t.loop.RunUntilFor([&] { return !t.dlg.Timer1.Enabled(); }, 20000);
    EXPECT_EQ(t.loop.Now(), 7000);
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].text, TLoginDlg::kMessage2);
    EXPECT_EQ(t.host.endedOnError, 0);
}

// The install's first command goes out only once the page settings are answered: their late
// prompts must not land in the first listing's buffer. The router printed its prompt at the
// login, so a quiet line does not end the wait (a router busy after the echo is waited for
// until its prompts); a single prompt back for both ends it after the quiet period, and no
// router is waited for longer than a minute.
TEST(LoginDlgIp, TheInstallWaitsForThePageSettingsReplies) {
    struct PageCase {
        const char* name;
        std::vector<std::pair<std::int64_t, std::string>> pieces;  // ms after the page settings
        std::int64_t handOver;                                    // ms after the page settings
    };
    const PageCase cases[] = {
        {"AtOnce", {{0, kPageAnswer}}, 0},
        {"SecondPromptLate", {{0, kPortAnswer}, {3000, "set asyn page=0\r\n"}, {7000, "\r\nOperation successful.\r\n\r\nManager > "}}, 7000},
        {"BothLateInPieces", {{2000, kPortAnswer.substr(0, 20)}, {4000, kPortAnswer.substr(20) + kAsynAnswer}}, 4000},
        {"SilentAfterTheEcho", {{0, "set port page=0\r\n"}, {15000, "\r\nOperation successful.\r\n\r\nManager > " + kAsynAnswer}},
         15000},
        {"NoPromptAfterThem", {{0, "set port page=0\r\n\r\nOperation successful.\r\n"}, {500, "set asyn page=0\r\n\r\nOperation successful.\r\n"}},
         TLoginDlg::kPageWaitLimitMs},
        {"NoAnswer", {}, TLoginDlg::kPageWaitLimitMs},
        {"OnePromptForBoth", {{0, "\r\nManager > "}}, TLoginDlg::kPageQuietMs},
        {"CutInTheMiddleOfALine", {{0, "set port page=0\r\n\r\nOperation succ"}}, TLoginDlg::kPageWaitLimitMs},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Login t;
        t.router.answer = "\r\nManager > ";
        t.router.pageAnswer = c.pieces;
        std::int64_t shownAt = -1;
        t.host.onShow = [&] {
            shownAt = t.loop.Now();
            EXPECT_EQ(t.host.timer1Starts, 0) << "the window first, then the install";
            t.dlg.Hide();
        };
        t.Ok("manager", "friend");
        t.loop.RunUntilFor([&] { return t.host.statusShown > 0; }, 5000 + 2 * TLoginDlg::kPageWaitLimitMs);
        t.loop.RunFor(TLoginDlg::kPageWaitLimitMs);
        ASSERT_EQ(t.router.typed.size(), 5u);
        EXPECT_EQ(t.router.typed[4].text, kPageOff);
        EXPECT_EQ(shownAt - t.router.typed[4].at, c.handOver);
        EXPECT_EQ(t.host.statusShown, 1);
        EXPECT_EQ(t.host.timer1Starts, 1);
        EXPECT_TRUE(t.op.Boxes().empty());
        EXPECT_FALSE(t.dlg.Timer1.Enabled());
        EXPECT_EQ(t.op.GetCursor(), Cursor::HourGlass);
        std::string all;
        for (const auto& p : c.pieces) all += p.second;
        EXPECT_EQ(t.dlg.PageReply(), all) << "kept by the login";
        EXPECT_EQ(t.host.resultText, "") << "nothing of it for the install's first reply";
        EXPECT_EQ(t.dlg.LoginState(), "\r\nManager > ");
    }
}

// A router that hangs up after the page settings leaves nothing to install over.
TEST(LoginDlgIp, AHangUpBeforeThePageSettingsAreAnsweredEndsTheLogin) {
    Login t;
    t.router.answer = "\r\nManager > ";
    t.router.pageAnswer = {{0, kPortAnswer}};
    t.Ok("manager", "friend");
    t.loop.RunFor(5500);
    t.router.Drop();
    t.loop.RunFor(5000);
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].text, TLoginDlg::kMessage1);
    EXPECT_EQ(t.host.statusShown, 0);
    EXPECT_EQ(t.host.timer1Starts, 0);
    EXPECT_FALSE(t.dlg.Visible());
    EXPECT_FALSE(t.dlg.LoginActive());
    EXPECT_EQ(t.op.GetCursor(), Cursor::Default);
}

TEST(LoginDlgIp, ARetryIsJudgedBehindTheOldTranscript) {
    Login t;
    t.router.answer = "\r\nLogin incorrect\r\n\r\nlogin: ";
    t.Ok("manager", "wrong");
    t.Run();
    ASSERT_EQ(t.LastBox(), TLoginDlg::kMessage4);
    EXPECT_EQ(t.router.connections, 1);

    // The second try gets nothing back at all: once the wait for an answer is over, the old
    // transcript is judged, and it still ends in ": ".
    t.router.answer.clear();
    t.Ok("manager", "friend");
    EXPECT_EQ(t.dlg.LoginCursor(), 1);
    EXPECT_EQ(t.dlg.LoginScript(), "\r\n\r\nmanager\r\nfriend\r\n");
    t.Run();
    EXPECT_EQ(t.router.connections, 2) << "a new connection for the new try";
    EXPECT_EQ(t.op.Boxes().size(), 2u);
    EXPECT_EQ(t.LastBox(), TLoginDlg::kMessage4);
    EXPECT_EQ(t.dlg.LoginState(), "\r\nLogin incorrect\r\n\r\nlogin: ");

    // A third that succeeds; showing the window again would have emptied the transcript.
    t.router.answer = "\r\nManager > ";
    t.router.answerAfter = t.router.lines + 4;
    t.Ok("manager", "friend");
    t.Run();
    EXPECT_EQ(t.host.statusShown, 1);
    EXPECT_EQ(t.dlg.LoginState(), "\r\nLogin incorrect\r\n\r\nlogin: \r\nManager > ");
    t.dlg.Show();
    EXPECT_EQ(t.dlg.LoginState(), "");
}

TEST(LoginDlgIp, ARouterThatIsNotThereIsAChannelErrorAndTheExchangeStops) {
    Login t;
    t.channel.TelnetClient.SetPort(1);  // nothing listens on 127.0.0.1:1
    t.Ok("manager", "friend");
    t.loop.RunFor(10000);
    ASSERT_EQ(t.op.Boxes().size(), 1u) << "no judgement box after the channel's own";
    EXPECT_EQ(t.op.Boxes()[0].text, "対象機器に接続できませんでした。\r\n再度実行して下さい。");
    EXPECT_EQ(t.host.endedOnError, 1);
    EXPECT_FALSE(t.dlg.Timer1.Enabled());
    EXPECT_FALSE(t.dlg.LoginActive());
}

// A router that hangs up during the login has not started any install: the login judges what
// it said before, at the next tick, and the operator is back in the connection window (or, for
// a wrong password, in this window) to try again. Nothing ends the program.
TEST(LoginDlgIp, ARouterThatHangsUpDuringTheLoginIsJudgedByTheLogin) {
    const Outcome cases[] = {
        {"", "通信エラー", TLoginDlg::kMessage1, false},
        {"\r\nSession refused\r\n", "通信エラー", TLoginDlg::kMessage2, false},
        {"\r\nThis device is locked, try again in 15 minutes\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage3,
         false},
        {"\r\nLogin incorrect\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage4, true},
        // A prompt, then nothing to install over.
        {"\r\nManager > ", "通信エラー", TLoginDlg::kMessage1, false},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.transcript);
        Login t;
        t.router.answer = c.transcript;
        t.router.answerAfter = 1;
        t.Ok("manager", "friend");
        t.loop.RunFor(1500);
        t.router.Drop();
        t.loop.RunUntilFor([&] { return !t.dlg.Timer1.Enabled(); }, 10000);
        EXPECT_EQ(t.loop.Now(), 2000) << "judged at the tick after the hang-up";
        t.loop.RunFor(10000);
        ASSERT_EQ(t.op.Boxes().size(), 1u) << "the login's box only";
        EXPECT_EQ(t.op.Boxes()[0].caption, c.caption);
        EXPECT_EQ(t.op.Boxes()[0].text, c.text);
        EXPECT_EQ(t.host.endedOnError, 0);
        EXPECT_EQ(t.host.timersStopped, 0);
        EXPECT_EQ(t.host.statusShown, 0);
        EXPECT_EQ(t.dlg.Visible(), c.stays);
        EXPECT_FALSE(t.dlg.LoginActive());
        EXPECT_EQ(t.op.GetCursor(), Cursor::Default);
        EXPECT_EQ(t.router.typed.size(), 1u) << "nothing typed after the hang-up";
        EXPECT_EQ(t.dlg.LoginState(), c.transcript) << "the report is not judged";
        EXPECT_NE(t.host.transcript.find("## ErrorEvent = eeDisconnect"), std::string::npos)
            << "the debug log tells what happened";
    }
}

// The try after a hang-up is judged on its own exchange: the hang-up of the one before is
// over, whether the operator tries again in this window (a wrong password) or comes back to it
// from the connection window.
TEST(LoginDlgIp, ATryAfterAHangUpLogsIn) {
    const Outcome cases[] = {
        {"", "通信エラー", TLoginDlg::kMessage1, false},
        {"\r\nSession refused\r\n", "通信エラー", TLoginDlg::kMessage2, false},
        {"\r\nLogin incorrect\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage4, true},
        {"\r\nManager > ", "通信エラー", TLoginDlg::kMessage1, false},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.transcript);
        Login t;
        t.router.answer = c.transcript;
        t.router.answerAfter = 1;
        t.Ok("manager", "friend");
        t.loop.RunFor(1500);
        t.router.Drop();
        t.Run();
        ASSERT_EQ(t.LastBox(), c.text);
        ASSERT_EQ(t.dlg.Visible(), c.stays);
        if (!c.stays) t.Show();

        t.router.answer = "\r\nManager > ";
        t.router.answerAfter = t.router.lines + 4;  // the new try's password line
        t.Ok("manager", "friend");
        t.loop.RunUntilFor([&] { return t.host.statusShown > 0; }, 60000);
        EXPECT_EQ(t.router.connections, 2);
        EXPECT_EQ(t.host.statusShown, 1);
        EXPECT_EQ(t.host.timer1Starts, 1);
        EXPECT_EQ(t.op.Boxes().size(), 1u) << t.LastBox();
    }
}

TEST(LoginDlgWindow, ShowingSetsUpTheWindow) {
    Login t;
    EXPECT_EQ(t.dlg.Caption(), "ﾛｸﾞｲﾝ");
    EXPECT_EQ(t.dlg.Label1(), "ﾛｸﾞｲﾝします。\r\nmanager権限以上の権限を持つｱｶｳﾝﾄでﾛｸﾞｲﾝして下さい。");
    EXPECT_EQ(t.dlg.txtUserName(), "manager");
    EXPECT_EQ(t.dlg.txtUserPass(), "");
    EXPECT_TRUE(t.dlg.bOKEnabled()) << "enabled before any change, with an empty password";
    EXPECT_EQ(t.dlg.ActiveControl(), TLoginDlg::Control::txtUserPass);

    t.dlg.SettxtUserPass("x");
    EXPECT_TRUE(t.dlg.bOKEnabled());
    t.dlg.SettxtUserName("");
    EXPECT_FALSE(t.dlg.bOKEnabled());
    t.dlg.SettxtUserName("a");
    EXPECT_TRUE(t.dlg.bOKEnabled());
    t.dlg.SettxtUserPass("");
    EXPECT_FALSE(t.dlg.bOKEnabled());

    // The fields hold at most 64 and 32 characters; a Japanese character is one.
    t.dlg.SettxtUserName(std::string(70, 'u'));
    EXPECT_EQ(t.dlg.txtUserName(), std::string(64, 'u'));
    std::string kana;
    for (int i = 0; i < 40; ++i) kana += "ﾊ";
    t.dlg.SettxtUserPass(kana);
    EXPECT_EQ(t.dlg.txtUserPass().size(), 32u * std::string("ﾊ").size());
}

TEST(LoginDlgWindow, OkWithTheDefaultNameAndNoPasswordTypesABareLine) {
    Login t;
    t.router.answer = "Manager > ";
    t.loop.Invoke([&] { t.dlg.bOKClick(); });
    t.Run();
    ASSERT_GE(t.router.typed.size(), 4u);
    EXPECT_EQ(t.router.typed[2].text, "manager\r\n");
    EXPECT_EQ(t.router.typed[3].text, "\r\n");
}

TEST(LoginDlgWindow, EnterInTheEdits) {
    {
        // In the password edit: the login starts even with an empty user name.
        Login t;
        t.dlg.SettxtUserName("");
        char key = '\r';
        t.dlg.txtUserPassKeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_TRUE(t.dlg.Timer1.Enabled());
        EXPECT_EQ(t.dlg.LoginScript(), "\r\n\r\n\r\n\r\n");
    }
    {
        // In the user name edit: to the password edit while that is empty, else the login.
        Login t;
        char key = '\r';
        t.dlg.SetActiveControl(TLoginDlg::Control::txtUserName);
        t.dlg.txtUserNameKeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_FALSE(t.dlg.Timer1.Enabled());
        EXPECT_EQ(t.dlg.ActiveControl(), TLoginDlg::Control::txtUserPass);
        t.dlg.SettxtUserPass("friend");
        key = '\r';
        t.dlg.txtUserNameKeyPress(key);
        EXPECT_TRUE(t.dlg.Timer1.Enabled());
        // Other keys pass.
        key = 'a';
        t.dlg.txtUserNameKeyPress(key);
        t.dlg.txtUserPassKeyPress(key);
        EXPECT_EQ(key, 'a');
    }
}

TEST(LoginDlgWindow, CancelAndTheCloseBoxCloseTheChannel) {
    {
        Login t;
        t.loop.Invoke([&] { t.dlg.bCancelClick(); });
        EXPECT_FALSE(t.dlg.Visible());
        EXPECT_FALSE(t.dlg.LoginActive());
    }
    {
        // Closed while the lines are typed: the exchange ends there, with no judgement.
        Login t;
        t.router.answer = "Manager > ";
        t.Ok("manager", "friend");
        t.loop.RunFor(2500);
        EXPECT_TRUE(t.channel.TelnetConnected());
        t.loop.Invoke([&] { t.dlg.Close(); });
        EXPECT_FALSE(t.channel.TelnetConnected());
        EXPECT_FALSE(t.dlg.LoginActive());
        EXPECT_EQ(t.op.GetCursor(), Cursor::Default);
        t.loop.RunFor(10000);
        EXPECT_TRUE(t.op.Boxes().empty());
        EXPECT_EQ(t.host.statusShown, 0);
        EXPECT_EQ(t.router.typed.size(), 2u);
        EXPECT_EQ(t.host.endedOnError, 0) << "a close on purpose is no lost connection";
    }
}

TEST(LoginDlgWindow, ThePortThatWillNotOpenIsMessageFive) {
    Login t;
    t.choice.path = 1;
    t.channel.MyComm.SetMyCommName("/nonexistent/tty");
    t.Ok("manager", "friend");
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].caption, "ログインエラー");
    EXPECT_EQ(t.op.Boxes()[0].text, "ポートを開けませんでした。");
    EXPECT_FALSE(t.dlg.Visible());
    EXPECT_FALSE(t.dlg.Timer1.Enabled());
    EXPECT_FALSE(t.channel.SerialOpen());
}

}  // namespace
