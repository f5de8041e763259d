// The Windows view built from a window's description: places, limits and tab order as the
// table says, the operator's input to the model's handlers, the model's state to the controls.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "platform/loop/Win32Loop_win32.h"
#include "platform/text/WinText.h"
#include "platform/ui/win32/FormWindow.h"
#include "platform/ui/win32/TextWrap.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// The model behind the sample window. Its public fields are plain data: the binding's lambdas read
// and write them, and a test that sets one must call Changed() before the controls show it.
class SampleForm : public Form {
public:
    explicit SampleForm(EventLoop& loop) : Form(loop, "TSample") { SetCaption("見本"); }
    std::string name = "abc";
    std::string log;
    int choice = 0;
    int okClicks = 0;
    std::string edited;
    int progress = 0;
    std::vector<std::string> ways{"TELNET", "シリアル"};
};

const FormSpec& SampleSpec() {
    using namespace layout;
    // Built once and shared by every view in these tests. Places are in units of 96 dpi. The tab
    // numbers deliberately differ from the order of the rows, and the radio group gives its first
    // item's place within the group and then the pitch of 20.
    static const FormSpec spec("TSample", "見本", 240, 180,
                               {
                                   Label("Label1", {8, 10, 0, 0}, "名前"),
                                   Edit("eName", {50, 8, 100, 20}).Tab(1).MaxLength(5),
                                   Button("bOK", {160, 8, 70, 23}, "OK").Tab(0),
                                   RadioGroup("rgWay", {8, 40, 140, 60}, "方法").Tab(2).ItemPlaces({10, 16, 120, 17}, 20),
                                   Memo("mLog", {8, 110, 222, 40}).Style(ReadOnly),
                                   ProgressBar("pb", {8, 158, 222, 14}),
                               });
    return spec;
}

// The lambdas hold m by reference, so the form must outlive any view that uses the binding. Text,
// Items, ItemIndex and Progress are asked for the model's state; the On... handlers carry input
// the other way.
FormBinding SampleBinding(SampleForm& m) {
    FormBinding b;
    b["eName"].Text = [&m] { return m.name; };
    // Typed text goes to edited and not to name, so a test can tell the operator's edits from what
    // the view wrote itself.
    b["eName"].OnTextEdited = [&m](const std::string& t) { m.edited = t; };
    b["bOK"].OnClick = [&m] { ++m.okClicks; };
    b["rgWay"].Items = [&m] { return m.ways; };
    b["rgWay"].ItemIndex = [&m] { return m.choice; };
    b["rgWay"].OnSelect = [&m](int i) { m.choice = i; };
    b["mLog"].Text = [&m] { return m.log; };
    // The top of 4000000000 does not fit a signed 32-bit number, so passing these values to the
    // bar unscaled would fail.
    b["pb"].Progress = [&m] { return ProgressState{0, 4000000000LL, m.progress * 1000000000LL}; };
    return b;
}

// The control's rectangle in the client coordinates of its parent. GetWindowRect gives screen
// coordinates, and the mapping treats the RECT as two points.
RECT ClientPlace(HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The window's text as UTF-8. Anything beyond 511 characters is cut off by the buffer, so it suits
// only short texts.
std::string Text(HWND h) {
    wchar_t buf[512];
    const int n = ::GetWindowTextW(h, buf, 512);
    return WideToUtf8(buf, n);
}

// Runs the loop until done() holds, but no longer than limitMs, so that a missing event fails the
// test instead of hanging it. If the guard has fired the result is false, even when done() came
// true in the same round.
bool RunFor(Win32Loop& loop, const std::function<bool()>& done, int limitMs = 3000) {
    bool expired = false;
    EventLoop::Id guard = loop.AddTimer(loop.Now() + limitMs, [&] { expired = true; });
    bool r = loop.RunUntil([&] { return expired || done(); });
    // The guard's lambda refers to the local expired, so the timer must not outlive this call.
    loop.CancelTimer(guard);
    return r && !expired;
}

// A loop, where windows can be shown: Wine without a display makes none.
std::unique_ptr<Win32Loop> MakeLoop() {
    // A bare popup window is the probe: if even that cannot be made, the null result lets the test
    // skip instead of fail. A loop that throws while being built is treated alike.
    HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) return nullptr;
    ::DestroyWindow(probe);
    try {
        return std::make_unique<Win32Loop>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

TEST(FormWindow, TheWindowIsMadeAsTheTableSays) {
    auto loopOwner = MakeLoop();
    if (!loopOwner) GTEST_SKIP() << "no window can be made here (no display?)";
    SampleForm form(*loopOwner);
    FormWindow view(form, SampleSpec(), SampleBinding(form));
    ASSERT_NE(view.Handle(), nullptr);
    HDC dc = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    // Scales a place from the table to the screen's resolution, rounding to the nearest pixel: at
    // 144 dpi, 50 becomes 75.
    auto px = [dpi](int v) { return ::MulDiv(v, dpi, 96); };

    form.Show();
    RECT client;
    ::GetClientRect(view.Handle(), &client);
    // The size in the table is that of the client area; the frame and title bar come on top of it.
    EXPECT_EQ(client.right, px(240));
    EXPECT_EQ(client.bottom, px(180));
    EXPECT_EQ(Text(view.Handle()), "見本");

    const RECT edit = ClientPlace(view.Control("eName"));
    EXPECT_EQ(edit.left, px(50));
    EXPECT_EQ(edit.top, px(8));
    EXPECT_EQ(edit.right - edit.left, px(100));
    EXPECT_EQ(::SendMessageW(view.Control("eName"), EM_GETLIMITTEXT, 0, 0), 5);
    EXPECT_EQ(Text(view.Control("eName")), "abc");
    // The radio buttons lie in their group, one pitch apart.
    const auto radios = view.RadioButtons("rgWay");
    ASSERT_EQ(radios.size(), 2u);
    // The group's top of 40 plus the item's 16. ClientPlace measures from the parent, so this
    // holds only if the radio buttons are children of the window and not of the group box.
    EXPECT_EQ(ClientPlace(radios[0]).top, px(40 + 16));
    EXPECT_EQ(ClientPlace(radios[1]).top, px(40 + 16 + 20));
    EXPECT_EQ(Text(radios[1]), "シリアル");
    EXPECT_EQ(::SendMessageW(radios[0], BM_GETCHECK, 0, 0), BST_CHECKED);
    // An autosized label is as wide as its text.
    const RECT label = ClientPlace(view.Control("Label1"));
    // The table gives the label a width of 0. Starting at 8 and staying below 40, it ends short of
    // the edit at 50.
    EXPECT_GT(label.right - label.left, 0);
    EXPECT_LT(label.right - label.left, px(40));

    // Tab order by rising tabOrder, not by the table's order; the first stop has the focus.
    EXPECT_EQ(::GetFocus(), view.Control("bOK"));
    EXPECT_EQ(::GetNextDlgTabItem(view.Handle(), view.Control("bOK"), FALSE), view.Control("eName"));
    // choice is 0, so radios[0] is the checked button, and it is there that Tab enters the group.
    EXPECT_EQ(::GetNextDlgTabItem(view.Handle(), view.Control("eName"), FALSE), radios[0]);

    // A 64-bit range reaches the bar in proportion.
    form.progress = 1;
    form.Changed();
    // 1000000000 of 4000000000 is a quarter, and 2500 is a quarter of a bar that runs to 10000.
    EXPECT_EQ(::SendMessageW(view.Control("pb"), PBM_GETPOS, 0, 0), 2500);

    form.Hide();
    EXPECT_FALSE(::IsWindowVisible(view.Handle()));
}

TEST(FormWindow, TheOperatorsInputReachesTheModelAndTheModelsStateTheControls) {
    auto loopOwner = MakeLoop();
    if (!loopOwner) GTEST_SKIP() << "no window can be made here (no display?)";
    Win32Loop& loop = *loopOwner;
    SampleForm form(loop);
    FormWindow view(form, SampleSpec(), SampleBinding(form));
    form.Show();

    // The view's own writing is no edit of the operator's.
    form.name = "xyz";
    form.Changed();
    EXPECT_EQ(Text(view.Control("eName")), "xyz");
    EXPECT_EQ(form.edited, "");
    ::SendMessageW(view.Control("eName"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ab"));
    // WM_SETTEXT sent straight to the control makes it notify its parent as typing would, and here
    // the view is not the one writing. So it has to pass for an edit.
    EXPECT_EQ(form.edited, "ab");

    ::SendMessageW(view.RadioButtons("rgWay")[1], BM_CLICK, 0, 0);
    EXPECT_EQ(form.choice, 1);
    // Items that change are made again.
    form.ways = {"A", "B", "C"};
    form.Changed();
    // The buttons are fetched afresh, since handles taken before the change may belong to
    // destroyed windows. choice is still 1, so the second of the new buttons must be the checked
    // one.
    ASSERT_EQ(view.RadioButtons("rgWay").size(), 3u);
    EXPECT_EQ(Text(view.RadioButtons("rgWay")[2]), "C");
    EXPECT_EQ(::SendMessageW(view.RadioButtons("rgWay")[1], BM_GETCHECK, 0, 0), BST_CHECKED);

    // Enter presses the button that has the focus, through the loop's dialog keys.
    ::SetFocus(view.Control("bOK"));
    ::PostMessageW(view.Control("bOK"), WM_KEYDOWN, VK_RETURN, 0);
    // The key was posted, not sent, so nothing happens until the loop fetches it; the clicks above
    // were sent and had taken effect on return.
    EXPECT_TRUE(RunFor(loop, [&] { return form.okClicks == 1; }));

    // The log only grows; a CR at its very end waits for its LF.
    form.log = "line 1\r\nline 2\r";
    form.Changed();
    // Only the final CR is held back. Once the LF arrives the pair is written together, so the
    // control never gets half a line break.
    EXPECT_EQ(Text(view.Control("mLog")), "line 1\r\nline 2");
    form.log += "\nline 3";
    form.Changed();
    EXPECT_EQ(Text(view.Control("mLog")), "line 1\r\nline 2\r\nline 3");
    // This text does not continue the old one, so appending would be wrong and the whole content
    // has to be replaced.
    form.log = "new";
    form.Changed();
    EXPECT_EQ(Text(view.Control("mLog")), "new");

    // The close box asks the model, which hides the window.
    ::SendMessageW(view.Handle(), WM_CLOSE, 0, 0);
    // SampleForm leaves FormCloseQuery alone, so nothing objects to the close. The message was
    // sent, which is why the result can be checked at once.
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(::IsWindowVisible(view.Handle()));
}

TEST(FormWindow, AModalWindowHoldsTheOthersUntilItHides) {
    auto loopOwner = MakeLoop();
    if (!loopOwner) GTEST_SKIP() << "no window can be made here (no display?)";
    Win32Loop& loop = *loopOwner;
    SampleForm main(loop), box(loop);
    FormWindow mainView(main, SampleSpec(), SampleBinding(main));
    FormWindow boxView(box, SampleSpec(), SampleBinding(box));
    main.Show();
    bool mainWasDisabled = false;
    // The timer fires inside ShowModal's own run of the loop. The main window's state must be
    // recorded there, because it is enabled again by the time ShowModal returns.
    loop.AddTimer(loop.Now() + 20, [&] {
        mainWasDisabled = !::IsWindowEnabled(mainView.Handle());
        box.SetModalResult(mrOk);
    });
    EXPECT_EQ(box.ShowModal(), mrOk);
    EXPECT_TRUE(mainWasDisabled);
    EXPECT_TRUE(::IsWindowEnabled(mainView.Handle()));
}

// A window with the keys of a dialog: the focus starts in the edit, Enter presses OK from it,
// Escape presses Cancel, the close box goes to the binding; and a label the window's own code
// placed stays where it was put when the scale changes.
class KeysForm : public Form {
public:
    explicit KeysForm(EventLoop& loop) : Form(loop, "TKeys") { SetCaption("鍵"); }
    int ok = 0, cancel = 0, closeBox = 0;
    bool cancelEnabled = true;
};

const FormSpec& KeysSpec() {
    using namespace layout;
    static const FormSpec spec = FormSpec("TKeys", "鍵", 240, 120,
                                          {
                                              Label("lFit", {8, 80, 60, 16}).Style(WordWrap),
                                              Edit("eName", {8, 8, 100, 20}).Tab(0),
                                              Button("bOK", {8, 40, 70, 23}, "OK").Tab(1),
                                              Button("bCancel", {90, 40, 70, 23}, "Cancel").Tab(2),
                                          })
                                     .Keys({.focus = "eName", .defaultButton = "bOK", .cancelButton = "bCancel"});
    return spec;
}

FormBinding KeysBinding(KeysForm& m) {
    FormBinding b;
    b["bOK"].OnClick = [&m] { ++m.ok; };
    b["bCancel"].OnClick = [&m] { ++m.cancel; };
    b["bCancel"].Enabled = [&m] { return m.cancelEnabled; };
    b.OnCloseBox = [&m] { ++m.closeBox; };
    return b;
}

TEST(FormWindow, EnterEscapeAndTheCloseBoxGoWhereTheDescriptionSays) {
    auto loopOwner = MakeLoop();
    if (!loopOwner) GTEST_SKIP() << "no window can be made here (no display?)";
    Win32Loop& loop = *loopOwner;
    KeysForm form(loop);
    FormWindow view(form, KeysSpec(), KeysBinding(form));
    form.Show();
    HWND edit = view.Control("eName");
    ASSERT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetWindowLongPtrW(view.Control("bOK"), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);

    auto key = [&](HWND to, WPARAM vk) { ::PostMessageW(to, WM_KEYDOWN, vk, 0); };
    key(edit, VK_RETURN);
    EXPECT_TRUE(RunFor(loop, [&] { return form.ok == 1; }));
    key(edit, VK_ESCAPE);
    EXPECT_TRUE(RunFor(loop, [&] { return form.cancel == 1; }));
    // A disabled Cancel is not pressed, and this window has no Escape of its own; the messages
    // are handled in order, so the Enter after it tells that the Escape was.
    form.cancelEnabled = false;
    form.Changed();
    key(edit, VK_ESCAPE);
    key(edit, VK_RETURN);
    EXPECT_TRUE(RunFor(loop, [&] { return form.ok == 2; }));
    EXPECT_EQ(form.cancel, 1);
    EXPECT_EQ(form.closeBox, 0);
    ::SendMessageW(view.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.closeBox, 1);
    EXPECT_TRUE(form.Visible());

    // A change of scale: the window takes the place the system suggests and its own scale, not
    // the one the message names; the label placed by the window's code stays where it was put.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (!getDpi) GTEST_SKIP() << "the system keeps no scale per window";
    view.ShowLabel("lFit", "fitted", {120, 70, 100, 40});
    RECT before;
    ::GetWindowRect(view.Handle(), &before);
    RECT suggested{before.left + 30, before.top + 20, before.left + 30 + 2 * (before.right - before.left),
                   before.top + 20 + 2 * (before.bottom - before.top)};
    const int own = static_cast<int>(getDpi(view.Handle()));
    const WORD claimed = static_cast<WORD>(own * 2);
    ::SendMessageW(view.Handle(), WM_DPICHANGED, MAKEWPARAM(claimed, claimed), reinterpret_cast<LPARAM>(&suggested));
    RECT after;
    ::GetWindowRect(view.Handle(), &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    EXPECT_EQ(after.right - after.left, suggested.right - suggested.left);
    auto scaled = [own](int v) { return ::MulDiv(v, own, 96); };
    const RECT okPlace = ClientPlace(view.Control("bOK"));
    EXPECT_EQ(okPlace.left, scaled(8));
    EXPECT_EQ(okPlace.right - okPlace.left, scaled(70));
    const RECT fit = ClientPlace(view.Control("lFit"));
    EXPECT_EQ(fit.left, scaled(120));
    EXPECT_EQ(fit.top, scaled(70));
    EXPECT_EQ(fit.bottom - fit.top, scaled(40));
}

TEST(TextWrap, JapaneseBreaksBetweenCharactersButNotBeforeClosingMarks) {
    // can tells whether a line may end after a and the next begin with b.
    struct Case {
        wchar_t a, b;
        bool can;
    } cases[] = {
        {L'の', L'パ', true}, {L'ケ', L'ー', false}, {L'す', L'。', false}, {L'「', L'パ', false},
        {L'a', L'b', false},  {L' ', L'b', true},    {L'a', L'日', true},  {L'日', L'、', false},
    };
    for (const Case& c : cases) EXPECT_EQ(CanBreakBetween(c.a, c.b), c.can) << int(c.a) << " " << int(c.b);

    HDC dc = ::CreateCompatibleDC(nullptr);
    SIZE one{};
    ::GetTextExtentPoint32W(dc, L"あ", 1, &one);
    const std::wstring text = L"ファイルを選択してください。";
    // The width of four characters splits the 14 of the text into about four lines; asking for at
    // least three below leaves room for the font's varying widths.
    const auto lines = WrapLines(dc, text, one.cx * 4);
    EXPECT_EQ(WrapLines(dc, L"hello world\r\n\r\nnext", 10000),
              (std::vector<std::wstring>{L"hello world", L"", L"next"}));
    // A width too small for any character still puts one on each line, so wrapping always moves
    // on. The space at the break is dropped.
    EXPECT_EQ(WrapLines(dc, L"hello world", 1), (std::vector<std::wstring>{L"h", L"e", L"l", L"l", L"o", L"w", L"o", L"r", L"l", L"d"}));
    ::DeleteDC(dc);
    // A failed ASSERT leaves the test at once, so these checks wait until the DC has been deleted.
    ASSERT_GE(lines.size(), 3u);
    std::wstring joined;
    for (const auto& l : lines) {
        // front() is undefined on an empty string, so this has to stop the test rather than just
        // note the failure.
        ASSERT_FALSE(l.empty());
        EXPECT_NE(l.front(), L'。');
        EXPECT_NE(l.front(), L'ー');
        joined += l;
    }
    // The text holds no spaces to drop at a break, so the lines put together must give back every
    // character once and in order.
    EXPECT_EQ(joined, text);
}
