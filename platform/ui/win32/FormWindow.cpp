/*
 * Shows a form's model as a native window: the controls are made once from the table, filled from
 * the binding at each form event, and the operator's input goes back to the binding's handlers
 * through the form's loop. Model to view runs from OnFormEvent through Refresh to RefreshItem;
 * view to model runs from WindowMessage or EditMessage through Command to Invoke. The updating_
 * flag keeps the two directions apart, so values the view sets are not reported as edits. Places
 * in the table count 96 units to the inch and go through Scale. A change of scale needs MakeFonts
 * first and Layout after it.
 */
#include "platform/ui/win32/FormWindow.h"

#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <algorithm>

#include "platform/loop/EventLoop.h"
#include "platform/text/WinText.h"
#include "platform/ui/win32/CopyAnimation.h"
#include "platform/ui/win32/TextWrap.h"
#include "platform/ui/win32/Win32Dialogs.h"

namespace {

// IsFormWindow compares against this name to tell the program's own windows from the thread's
// others.
constexpr const wchar_t* kFormClass = L"morvane.form";
// Property of a one-line edit that holds its Item. EditProc takes its absence as the sign to use
// the system's procedure alone.
constexpr const wchar_t* kItemProp = L"morvane.item";
// Property of the window that names the control due to get the focus at the next activation: the
// one that had it last, or one a focus request named while the window was disabled.
constexpr const wchar_t* kFocusProp = L"morvane.focus";
constexpr unsigned kFirstId = 100;   // ids below are the system's (IDOK, IDCANCEL)
constexpr int kListDropHeight = 200;  // the open list of a drop-down, below its field
// Progress bars run from 0 to this number whatever the model's own range, so large ranges need not
// fit the bar's int.
constexpr int kProgressSteps = 10000;
#ifndef WM_DPICHANGED
// Headers set to target older systems do not define this message.
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

std::wstring W(const std::string& s) { return Utf8ToWide(s); }

// The edit control breaks lines only at CR LF: a lone CR or LF becomes one.
std::wstring EditLines(const std::string& s) {
    // For example "a", CR, "b", LF, "c" comes out with a CR LF in both gaps, and a CR LF already
    // there stays a single one.
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r') {
            out += "\r\n";
            // Steps over the LF of a pair, which the next pass would otherwise turn into a second
            // line end.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return W(out);
}

std::string WindowText(HWND h) {
    // The length leaves out the terminating null, so the buffer has one more place. The conversion
    // takes the count really copied, which leaves the null out of the result.
    const int n = ::GetWindowTextLengthW(h);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(h, w.data(), n + 1);
    return WideToUtf8(w.data(), got);
}

// The object travels as the creation parameter and is stored in the window at WM_NCCREATE.
// Messages go to the object only while its Handle() is this window; those that arrive before that,
// or after the destructor cleared the pointer, get the default handling.
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && self->Handle() == hwnd) return self->WindowMessage(msg, wp, lp);
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterFormClass() {
    // The static's initializer runs at the first call alone, so making more windows does not
    // register the class again.
    static const bool once = [] {
        // The progress and animation classes must be registered before Create makes controls of
        // them.
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
        ::InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &FormProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A class brush may be given as a system colour number plus one; plain 0 would mean no
        // brush at all.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFormClass;
        // The program's icon is resource 1 of its executable; test programs have none.
        wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
        // Asks for the size of the title bar's icon; LoadIconW would give the large standard size,
        // to be shrunk when drawn.
        wc.hIconSm = static_cast<HICON>(::LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0));
        ::RegisterClassExW(&wc);
        return true;
    }();
    (void)once;
}

// The program's windows, the one active last at the back: where the keyboard goes when the
// active window hides or a box closes after its window went.
std::vector<HWND> activationOrder;

// Taking the window out before adding it keeps each window in the list once, at the place of its
// latest activation.
void Activated(HWND h) {
    activationOrder.erase(std::remove(activationOrder.begin(), activationOrder.end(), h), activationOrder.end());
    activationOrder.push_back(h);
}

bool IsFormWindow(HWND h) {
    // A class name too long for the buffer arrives cut short and simply does not match.
    wchar_t cls[32];
    return ::GetClassNameW(h, cls, 32) && std::wstring(cls) == kFormClass;
}

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lp) {
    *reinterpret_cast<bool*>(lp) = true;
    // Returning 0 ends the enumeration, as a single match answers the question.
    return 0;
}

bool HaveFace(const std::wstring& face) {
    // An empty name would enumerate all faces and seem to be found. LF_FACESIZE counts the
    // terminating null, so the longest name that fits is one character shorter; the zeroed
    // structure supplies the null.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    face.copy(lf.lfFaceName, face.size());
    bool found = false;
    HDC dc = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(dc, &lf, &FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, dc);
    return found;
}

HFONT MakeFont(const std::wstring& face, int pixels, bool fixedPitch) {
    // A negative height asks for the height of the characters themselves, without the internal
    // leading a positive one would include. The caller owns the font and must delete it.
    return ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         static_cast<DWORD>(fixedPitch ? (FIXED_PITCH | FF_MODERN) : (DEFAULT_PITCH | FF_DONTCARE)),
                         face.c_str());
}

// The scale the system keeps for the window (its monitor's, for a program aware of each
// monitor's); fallback where the system cannot tell (before Windows 10).
int WindowDpi(HWND window, int fallback) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up while running because older systems do not export the function, and a program
    // linked to it directly would not start there.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const int dpi = getDpi ? static_cast<int>(getDpi(window)) : 0;
    // The system's answer comes first, then the fallback, then 96. With no answer and a fallback
    // of 144 the result is 144; with a fallback of 0 it is 96.
    return dpi > 0 ? dpi : (fallback > 0 ? fallback : 96);
}

// Radio buttons after the first of their group carry no WS_GROUP, so arrows move among them.
DWORD BaseStyle(const ControlSpec& c, bool firstOfGroup = true) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (firstOfGroup ? WS_GROUP : 0);
    // A radio group's frame and its new buttons start without a tab stop; UpdateRadioStops gives
    // it to one button of the group.
    if (c.tabOrder >= 0 && c.kind != ControlKind::RadioGroup) style |= WS_TABSTOP;
    return style;
}

}  // namespace

bool ActivateLastWindow(HWND__* except) {
    // Walks from the latest activation backwards. Windows that are gone, hidden or disabled behind
    // a modal one are passed over, and false tells the caller that nothing could be activated.
    for (auto it = activationOrder.rbegin(); it != activationOrder.rend(); ++it) {
        HWND h = *it;
        if (h != except && ::IsWindow(h) && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) {
            ::SetForegroundWindow(h);
            ::SetActiveWindow(h);
            return true;
        }
    }
    return false;
}

std::wstring ChooseFontFace(const std::string& face) {
    // Looking through the system's fonts takes a while; every window asks for the same face.
    static std::map<std::string, std::wstring> chosen;
    // The answer is kept also when it is a substitute or empty, so a face is searched for once and
    // the choice holds for the whole run.
    auto it = chosen.find(face);
    if (it != chosen.end()) return it->second;
    return chosen[face] = FindFontFace(face);
}

std::wstring FindFontFace(const std::string& face) {
    const std::wstring wanted = W(face);
    if (HaveFace(wanted)) return wanted;
    // The same face under its other name, then the Japanese UI faces of later systems.
    for (const wchar_t* f : {L"MS PGothic", L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic"})
        if (HaveFace(f)) return f;
    // With none of the named faces there, the system's message font serves. An empty name, the
    // last way out, leaves the choice to CreateFontW.
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) return m.lfMessageFont.lfFaceName;
    return L"";
}

// What the view keeps for one control of the table. Items are held by pointer and stay at their
// address while items_ grows, which byName_ and the edits' kItemProp rely on.
struct FormWindow::Item {
    const ControlSpec* spec = nullptr;
    const ControlBinding* binding = nullptr;
    HWND hwnd = nullptr;
    // Also the base for a radio group's buttons: button i has id + 1 + i, and Command works the
    // index out from it.
    unsigned id = 0;
    std::vector<HWND> radios;  // RadioGroup: one per item
    std::vector<std::string> items;  // the lines or buttons shown
    // Tells a list never filled from one filled with no lines; both have an empty items.
    bool itemsMade = false;
    bool ownerDrawn = false;   // wrapped labels and images are drawn by the view
    bool ownAnimation = false; // the program's own copy animation, where the system has none
    // Holds the model's text with the model's line ends, without a CR held back at the end, and
    // not the edit's CR LF text. AppendMemo compares with it to find the new part.
    std::string memoText;      // what a Memo shows
    std::string image;
    // Compared to leave an unchanged label alone, and the source for measuring and drawing, since
    // an owner-drawn label has no window text.
    std::string labelText;
    // Not owned here: the handle is fixedFont_ or one listed in sizedFonts_, and MakeFonts and the
    // destructor delete those.
    HFONT font = nullptr;      // null: the window's font
    // The procedure the edit had before EditProc took its place. Set for one-line edits, not for
    // memos.
    WNDPROC editProc = nullptr;
    bool placedByView = false; // a label the window's own code put elsewhere (ShowLabel)
    // In unscaled units from the corner of the window's client area, not from a parent control.
    Rect viewPlace;
};

namespace {

// Kept outside the items because EditProc needs it just when the item or the window object can no
// longer be reached.
WNDPROC editBase = nullptr;  // the system's edit procedure, the same for every edit

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(::GetParent(hwnd), GWLP_USERDATA));
    // While the window is taken down its controls get their last messages without it.
    if (!self || ::GetPropW(hwnd, kItemProp) == nullptr) return ::CallWindowProcW(editBase, hwnd, msg, wp, lp);
    return self->EditMessage(hwnd, msg, wp, lp);
}

}  // namespace

FormWindow::FormWindow(Form& form, const FormSpec& spec, FormBinding binding, PictureSource pictures)
    : form_(form), spec_(spec), binding_(std::move(binding)), pictures_(std::move(pictures)) {
    // CreateWindowExW in Create needs the class to exist already.
    RegisterFormClass();
    HDC dc = ::GetDC(nullptr);
    // The screen's scale is the starting value; WM_DPICHANGED replaces it with the window's own.
    dpi_ = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    if (dpi_ <= 0) dpi_ = 96;
    // Subscribing comes after this, so an event finds the controls made.
    Create();
    subscription_ = form_.Subscribe([this](FormEvent e) { OnFormEvent(e); });
    // A form that was visible before the subscription will not announce it again, so the show is
    // carried out here.
    if (form_.Visible()) OnFormEvent(FormEvent::Shown);
}

FormWindow::~FormWindow() {
    // Goes first, so that no form event reaches a window being taken down.
    form_.Unsubscribe(subscription_);
    // Gives back the windows this one disabled as a modal form; they would otherwise stay dead to
    // input after it is gone.
    SetModalOthers(false);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
    // The controls refer to these fonts without owning them, so the fonts go after the window and
    // its controls.
    for (HFONT f : sizedFonts_) ::DeleteObject(f);
    if (font_) ::DeleteObject(font_);
    if (fixedFont_) ::DeleteObject(fixedFont_);
}

// Turns table units into pixels, rounded to the nearest: at 144 dpi 10 becomes 15, at 120 dpi 5
// becomes 6 (6.25).
int FormWindow::Scale(int v) const { return ::MulDiv(v, dpi_, 96); }

void FormWindow::Create() {
    const bool dialog = spec_.frame == FrameKind::Dialog;
    // No WS_CLIPCHILDREN: a group box paints no inside, the window must paint it under it.
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    // WS_EX_CONTROLPARENT lets the dialog keys move among the children, and WS_EX_APPWINDOW gives
    // a main window its taskbar button.
    const DWORD exStyle = WS_EX_CONTROLPARENT | (dialog ? WS_EX_DLGMODALFRAME : WS_EX_APPWINDOW);
    // The table gives the size of the client area; the frame and title bar for these same styles
    // are added to it.
    RECT r{0, 0, Scale(spec_.clientWidth), Scale(spec_.clientHeight)};
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // The form's own caption wins over the table's. The last argument, this, is what FormProc
    // picks up at WM_NCCREATE.
    window_ = ::CreateWindowExW(exStyle, kFormClass, W(form_.Caption().empty() ? spec_.caption : form_.Caption()).c_str(),
                                style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window_) return;
    if (dialog) {
        // A dialog shows no icon in its title bar.
        ::SendMessageW(window_, WM_SETICON, ICON_SMALL, 0);
        ::SendMessageW(window_, WM_SETICON, ICON_BIG, 0);
    }
    MakeFonts();

    HINSTANCE module = ::GetModuleHandleW(nullptr);
    unsigned nextId = kFirstId;
    for (const ControlSpec& c : spec_.controls) {
        auto item = std::make_unique<Item>();
        // Points into the table itself, which must therefore outlive the window and keep its
        // controls where they are. Layout also reads a control's position in the table from this
        // pointer.
        item->spec = &c;
        item->binding = binding_.Find(c.name);
        // The first control gets 100 and its radio buttons could take 101 to 163; the next control
        // gets 164. A group of more than 63 buttons would run into the following control's ids.
        item->id = nextId;
        nextId += 64;  // room for a radio group's buttons
        const std::wstring caption = W(c.caption);
        DWORD style = BaseStyle(c) | WS_VISIBLE;
        DWORD ex = 0;
        const wchar_t* cls = L"STATIC";
        switch (c.kind) {
            case ControlKind::Label:
                // Wrapped labels are drawn by the view: the system's static wraps only at spaces,
                // and Japanese text has none.
                item->ownerDrawn = (c.style & (WordWrap | TightLines)) != 0;
                // SS_NOPREFIX shows an ampersand as written instead of underlining the letter
                // after it.
                style |= item->ownerDrawn ? SS_OWNERDRAW : (SS_LEFTNOWORDWRAP | SS_NOPREFIX);
                break;
            // Without BS_NOTIFY a button does not send BN_SETFOCUS, and Command would not learn
            // that it got the focus.
            case ControlKind::Button: cls = L"BUTTON"; style |= BS_PUSHBUTTON | BS_NOTIFY; break;
            case ControlKind::CheckBox: cls = L"BUTTON"; style |= BS_AUTOCHECKBOX | BS_NOTIFY; break;
            case ControlKind::GroupBox:
            // Just the frame. RefreshItem makes the buttons when the binding first gives the
            // items.
            case ControlKind::RadioGroup: cls = L"BUTTON"; style |= BS_GROUPBOX; break;
            case ControlKind::Edit:
                cls = L"EDIT";
                ex = WS_EX_CLIENTEDGE;
                style |= ES_AUTOHSCROLL | ES_LEFT;
                if (c.style & Password) style |= ES_PASSWORD;
                if (c.style & ReadOnly) style |= ES_READONLY;
                break;
            case ControlKind::Memo:
                cls = L"EDIT";
                ex = WS_EX_CLIENTEDGE;
                style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
                // Scrolling sideways also turns off wrapping: such a memo keeps long lines whole,
                // while one without it breaks them at its width.
                if (c.style & ScrollBars) style |= ES_AUTOHSCROLL | WS_HSCROLL;
                if (c.style & ReadOnly) style |= ES_READONLY;
                break;
            case ControlKind::List: cls = L"COMBOBOX"; style |= CBS_DROPDOWNLIST | WS_VSCROLL; break;
            case ControlKind::Image:
                item->ownerDrawn = true;
                style |= SS_OWNERDRAW;
                break;
            case ControlKind::ProgressBar: cls = PROGRESS_CLASSW; break;
            case ControlKind::Animation: cls = ANIMATE_CLASSW; style |= ACS_CENTER | ACS_TRANSPARENT; break;
        }
        // An image's caption is the name of a picture and a wrapped label is drawn from labelText,
        // so neither becomes window text.
        const std::wstring text = c.kind == ControlKind::Image || item->ownerDrawn ? std::wstring() : caption;
        // Made without place or size; Layout gives both once all controls exist.
        item->hwnd = ::CreateWindowExW(ex, cls, text.c_str(), style, 0, 0, 0, 0, window_,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item->id)), module, nullptr);
        if (c.kind == ControlKind::Animation) {
            // The system's file-copy clip lives in its shell library, where it has one.
            HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
            if (!shell) shell = ::LoadLibraryW(L"shell32.dll");
            if (!item->hwnd || !shell ||
                !::SendMessageW(item->hwnd, ACM_OPENW, reinterpret_cast<WPARAM>(shell), reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(161)))) {
                if (item->hwnd) ::DestroyWindow(item->hwnd);
                // Stands in when the control, the library or the clip cannot be had. It takes the
                // same id, and ownAnimation records that it is started and stopped by a function
                // instead of messages.
                item->hwnd = CreateCopyAnimation(window_, item->id);
                item->ownAnimation = true;
            }
        }
        // Starts as the text already shown, so a first refresh with the same text changes nothing.
        if (c.kind == ControlKind::Label) item->labelText = c.caption;
        // An image shows the table's picture until its binding names another.
        if (c.kind == ControlKind::Image) item->image = c.caption;
        if (c.kind == ControlKind::Edit || c.kind == ControlKind::Memo) {
            // Limits what the operator can type or paste; text the model sets may be longer.
            if (c.kind == ControlKind::Edit && c.maxLength > 0) ::SendMessageW(item->hwnd, EM_LIMITTEXT, c.maxLength, 0);
            // A multi-line edit holds 32K characters unless told otherwise; a log grows past that.
            if (c.kind == ControlKind::Memo) ::SendMessageW(item->hwnd, EM_LIMITTEXT, 0, 0);
            // Set outright, because the default mask differs between versions of the common
            // controls.
            if (c.style & Password) ::SendMessageW(item->hwnd, EM_SETPASSWORDCHAR, L'*', 0);
            // Without an input context the input method cannot compose text in this control, so
            // keys arrive as plain characters.
            if (c.style & NoInputMethod) ::ImmAssociateContextEx(item->hwnd, nullptr, 0);
            if (c.kind == ControlKind::Edit) {
                ::SetPropW(item->hwnd, kItemProp, item.get());
                // The item is attached to the edit before this swap, so EditMessage finds it from
                // the first message on.
                item->editProc = reinterpret_cast<WNDPROC>(
                    ::SetWindowLongPtrW(item->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
                if (!editBase) editBase = item->editProc;
            }
        }
        if (c.kind == ControlKind::RadioGroup) ::SetWindowTextW(item->hwnd, caption.c_str());
        // If two controls share a name, the later one is the one found by it.
        byName_[c.name] = item.get();
        items_.push_back(std::move(item));
    }
    Layout();
}

// Frees the handles of the fonts made before, which the controls may still hold, so Layout has to
// follow to hand out the new ones.
void FormWindow::MakeFonts() {
    for (HFONT f : sizedFonts_) ::DeleteObject(f);
    sizedFonts_.clear();
    if (font_) ::DeleteObject(font_);
    if (fixedFont_) ::DeleteObject(fixedFont_);
    const std::wstring face = ChooseFontFace(spec_.fontFace);
    font_ = MakeFont(face, Scale(spec_.fontPixels), false);
    // Searched for once in a run: the face under its Japanese name, then its English one, else
    // Courier New.
    static const std::wstring fixedFace =
        HaveFace(L"ＭＳ ゴシック") ? L"ＭＳ ゴシック" : (HaveFace(L"MS Gothic") ? L"MS Gothic" : L"Courier New");
    fixedFont_ = MakeFont(fixedFace, Scale(spec_.fontPixels), true);
    // Old handles were deleted above, so no item may keep one. Null sends the item back to font_.
    for (auto& item : items_) item->font = nullptr;
    for (auto& item : items_) {
        const ControlSpec& c = *item->spec;
        const int px = c.fontPixels > 0 ? c.fontPixels : spec_.fontPixels;
        if (c.style & Monospace) {
            if (c.fontPixels > 0) {
                item->font = MakeFont(fixedFace, Scale(px), true);
                sizedFonts_.push_back(item->font);
            } else {
                // Shared, and so left out of sizedFonts_: listed there it would be deleted twice.
                item->font = fixedFont_;
            }
        } else if (c.fontPixels > 0) {
            item->font = MakeFont(face, Scale(px), false);
            sizedFonts_.push_back(item->font);
        }
    }
}

void FormWindow::PlaceLabel(Item& item) {
    const ControlSpec& c = *item.spec;
    // Where the window's own code put it stays its place, at every scale.
    if (item.placedByView) {
        const Rect& p = item.viewPlace;
        ::MoveWindow(item.hwnd, Scale(p.left), Scale(p.top), Scale(p.width), Scale(p.height), TRUE);
        return;
    }
    // All controls are children of the window itself, so a parent's place is added by hand. A
    // label at 5, 8 in a group box at 10, 20 lies at 15, 28. One level is added: the parent's own
    // place counts from the window.
    int left = c.place.left, top = c.place.top;
    if (const ControlSpec* parent = *c.parent ? spec_.Find(c.parent) : nullptr) {
        left += parent->place.left;
        top += parent->place.top;
    }
    int w = Scale(c.place.width), h = Scale(c.place.height);
    // A width of 0 in the table means the label fits its text. The measuring needs the label's
    // font selected, and gives pixels already, so the result is not scaled again.
    if (c.place.width == 0) {
        // As wide and high as its text.
        HDC dc = ::GetDC(window_);
        HGDIOBJ old = ::SelectObject(dc, item.font ? item.font : font_);
        const std::wstring text = W(item.labelText);
        RECT r{0, 0, 0, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
        ::SelectObject(dc, old);
        ::ReleaseDC(window_, dc);
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    ::MoveWindow(item.hwnd, Scale(left), Scale(top), w, h, TRUE);
}

void FormWindow::Layout() {
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (auto& itemPtr : items_) {
        Item& item = *itemPtr;
        const ControlSpec& c = *item.spec;
        // Windows does not pass a font on from the window to its children, so each control is
        // given its own.
        HFONT f = item.font ? item.font : font_;
        ::SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
        if (c.kind == ControlKind::Label) {
            PlaceLabel(item);
            continue;
        }
        int left = c.place.left, top = c.place.top;
        if (const ControlSpec* parent = *c.parent ? spec_.Find(c.parent) : nullptr) {
            left += parent->place.left;
            top += parent->place.top;
        }
        int h = Scale(c.place.height);
        if (c.kind == ControlKind::List) {
            // The field is the place's height; the list opens below it.
            ::SendMessageW(item.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, h - 6));
            // The height of a drop-down's window includes its open list: a field 20 high at 96 dpi
            // makes a window 220 high.
            h += Scale(kListDropHeight);
        }
        ::MoveWindow(item.hwnd, Scale(left), Scale(top), Scale(c.place.width), h, TRUE);
        // Button i lies i pitches below the first. With the group at 100, itemPlace.top at 16 and
        // a pitch of 20, the third is at 156. Scaling the finished sum keeps rounding errors from
        // adding up.
        for (std::size_t i = 0; i < item.radios.size(); ++i) {
            ::SendMessageW(item.radios[i], WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
            ::MoveWindow(item.radios[i], Scale(left + c.itemPlace.left),
                         Scale(top + c.itemPlace.top + static_cast<int>(i) * c.itemPitch), Scale(c.itemPlace.width),
                         Scale(c.itemPlace.height), TRUE);
        }
    }
    // Tab order is the order of the windows: the stops by rising tabOrder first (a radio group
    // in its place), then the rest with later controls above earlier ones.
    std::vector<Item*> stops, rest;
    // A negative tabOrder marks a control that Tab does not stop at.
    for (auto& item : items_) (item->spec->tabOrder >= 0 ? stops : rest).push_back(item.get());
    // Stable, so controls with the same tabOrder keep the order of the table.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Item* a, const Item* b) { return a->spec->tabOrder < b->spec->tabOrder; });
    std::vector<HWND> order;
    for (Item* s : stops) {
        if (s->spec->kind == ControlKind::RadioGroup) {
            order.insert(order.end(), s->radios.begin(), s->radios.end());
            rest.push_back(s);  // the frame itself lies below its buttons
        } else {
            order.push_back(s->hwnd);
        }
    }
    // Both pointers lie in the table's array, so their distance from its start is the position.
    // Group box 0, edit 1 as a stop and label 2 end up as edit, label, group box: the box is
    // lowest and covers neither.
    std::stable_sort(rest.begin(), rest.end(), [this](const Item* a, const Item* b) {
        return (a->spec - spec_.controls.data()) > (b->spec - spec_.controls.data());
    });
    for (Item* r : rest) order.push_back(r->hwnd);
    // Each window is put directly behind the one before it, which turns the list into the stacking
    // order from top to bottom.
    HWND after = HWND_TOP;
    for (HWND h : order) {
        ::SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = h;
    }
}

// Null for a name the table lacks. For a radio group this is the frame; RadioButtons gives the
// buttons.
HWND__* FormWindow::Control(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second->hwnd;
}

std::vector<HWND__*> FormWindow::RadioButtons(const std::string& group) const {
    auto it = byName_.find(group);
    return it == byName_.end() ? std::vector<HWND__*>{} : it->second->radios;
}

// A radio button leads to the item of its group, so its messages reach the group's binding.
FormWindow::Item* FormWindow::ItemOf(HWND__* hwnd) {
    for (auto& item : items_) {
        if (item->hwnd == hwnd) return item.get();
        for (HWND r : item->radios)
            if (r == hwnd) return item.get();
    }
    return nullptr;
}

// The way for the binding's event handlers, such as clicks, edits and keys. Its getters, such as
// Text or Enabled, are called directly.
void FormWindow::Invoke(const std::function<void()>& handler) { form_.Loop().Invoke(handler); }

void FormWindow::CloseBox() {
    // The model decides; it hides the window when the close is allowed.
    if (binding_.OnCloseBox)
        Invoke(binding_.OnCloseBox);
    else
        Invoke([this] { form_.Close(); });
}

void FormWindow::Escape() {
    HWND cancel = *spec_.keys.cancelButton ? Control(spec_.keys.cancelButton) : nullptr;
    // A cancel button that can be pressed takes Escape for itself, even if it has no handler. When
    // it is hidden or disabled, escapeCloses decides.
    if (cancel && ::IsWindowEnabled(cancel) && ::IsWindowVisible(cancel)) {
        if (Item* item = ItemOf(cancel); item && item->binding && item->binding->OnClick) Invoke(item->binding->OnClick);
        return;
    }
    if (spec_.keys.escapeCloses) CloseBox();
}

// ---- model to view

void FormWindow::Refresh() {
    // Setting an edit's text makes it send EN_CHANGE just as typing does. While this is set,
    // Command drops such messages, and the model does not get its own values back as edits.
    updating_ = true;
    const std::wstring caption = W(form_.Caption());
    if (WindowText(window_) != form_.Caption()) ::SetWindowTextW(window_, caption.c_str());
    for (auto& item : items_) RefreshItem(*item);
    // Still under updating_, so what the window's own code sets here is not reported either. It
    // runs last and has the final word over the items.
    if (afterRefresh_) afterRefresh_();
    updating_ = false;
}

std::vector<std::wstring> FormWindow::LabelLines(Item& item, HDC__* dc, const std::string& text, int widthPx,
                                                 int& pitch) {
    // The metrics and the wrapping use whatever font is selected, so the caller must have selected
    // the label's into dc.
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const int px = Scale(item.spec->fontPixels > 0 ? item.spec->fontPixels : spec_.fontPixels);
    // Tight lines stand 1.2 times the font size apart, rounded: 12 pixels give (144 + 5) / 10 =
    // 14, 13 pixels give 16.
    pitch = (item.spec->style & TightLines) ? (px * 12 + 5) / 10 : tm.tmHeight;
    return WrapLines(dc, W(text), widthPx);
}

int FormWindow::LabelHeight(const std::string& name, const std::string& text, int width) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return 0;
    HDC dc = ::GetDC(window_);
    HGDIOBJ old = ::SelectObject(dc, it->second->font ? it->second->font : font_);
    int pitch = 0;
    const std::size_t lines = LabelLines(*it->second, dc, text, Scale(width), pitch).size();
    ::SelectObject(dc, old);
    ::ReleaseDC(window_, dc);
    return ::MulDiv(static_cast<int>(lines) * pitch, 96, dpi_);
}

void FormWindow::ShowLabel(const std::string& name, const std::string& text, Rect place) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    Item& item = *it->second;
    // The old place is noted before the move, so that the window can paint over what the label
    // leaves behind.
    RECT before;
    ::GetWindowRect(item.hwnd, &before);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&before), 2);
    item.labelText = text;
    if (!item.ownerDrawn) ::SetWindowTextW(item.hwnd, W(text).c_str());
    // From here on PlaceLabel uses this place instead of the table's, also when Layout runs again
    // or the scale changes.
    item.placedByView = true;
    item.viewPlace = place;
    PlaceLabel(item);
    ::InvalidateRect(window_, &before, TRUE);
    ::InvalidateRect(item.hwnd, nullptr, TRUE);
}

void FormWindow::ApplyText(Item& item, const std::string& text) {
    const ControlSpec& c = *item.spec;
    switch (c.kind) {
        case ControlKind::Memo: AppendMemo(item, text); return;
        case ControlKind::Label:
            if (text == item.labelText) return;
            item.labelText = text;
            if (item.ownerDrawn) {
                ::InvalidateRect(item.hwnd, nullptr, TRUE);
            } else {
                ::SetWindowTextW(item.hwnd, W(text).c_str());
                // A label sized by its text needs a new size with a new text.
                if (c.place.width == 0) PlaceLabel(item);
            }
            // A label drawn over the window's background leaves its old text otherwise.
            {
                RECT r;
                ::GetWindowRect(item.hwnd, &r);
                ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
                ::InvalidateRect(window_, &r, TRUE);
            }
            return;
        default:
            // An edit whose text is the model's already keeps its caret.
            if (WindowText(item.hwnd) != text) ::SetWindowTextW(item.hwnd, W(text).c_str());
            return;
    }
}

void FormWindow::AppendMemo(Item& item, const std::string& text) {
    // Suppose the model's text is "a" and CR: "a" is shown. When it grows to "a", CR, LF, "b", the
    // new part starts with the whole CR LF and gives one line end, not two.
    std::string shown = text;
    // A CR at the very end may be half of a CR LF: it waits for the next append.
    if (!shown.empty() && shown.back() == '\r') shown.pop_back();
    // With nothing new the memo is left alone and stays where the operator scrolled it.
    if (shown == item.memoText) return;
    HWND h = item.hwnd;
    // Text that merely grew gets its new end added, so a long log is not set again at each line.
    // Text that was cleared or changed earlier on is replaced whole.
    if (shown.size() > item.memoText.size() && shown.compare(0, item.memoText.size(), item.memoText) == 0) {
        // The model's line ends come whole: a CR at the end waits above, so the tail cannot
        // start with the LF of a CR LF already shown.
        const std::wstring tail = EditLines(shown.substr(item.memoText.size()));
        // Asked of the control, because its text has CR LF line ends and may be longer than
        // memoText. The empty selection there makes the replacement an insertion at the end.
        const int len = ::GetWindowTextLengthW(h);
        ::SendMessageW(h, EM_SETSEL, len, len);
        ::SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(tail.c_str()));
    } else {
        ::SetWindowTextW(h, EditLines(shown).c_str());
        const int len = ::GetWindowTextLengthW(h);
        ::SendMessageW(h, EM_SETSEL, len, len);
    }
    ::SendMessageW(h, EM_SCROLLCARET, 0, 0);
    // Stored without the held-back CR, so that the next call still counts it as new.
    item.memoText = shown;
}

void FormWindow::RefreshItem(Item& item) {
    const ControlSpec& c = *item.spec;
    const ControlBinding* b = item.binding;
    const bool formEnabled = !binding_.Enabled || binding_.Enabled();
    // A control's own Enabled can only narrow this: a disabled form disables all its controls,
    // also those without a binding.
    bool enabled = formEnabled;
    bool visible = true;
    if (b) {
        if (b->Enabled) enabled = enabled && b->Enabled();
        if (b->Visible) visible = b->Visible();
        std::vector<std::string> lines;
        // Items come before ItemIndex, because refilling a list clears its selection and the index
        // below sets it again.
        if (b->Items) lines = b->Items();
        // Made again whenever they differ from those shown (a port list changes between shows).
        if (b->Items && (!item.itemsMade || lines != item.items)) {
            item.itemsMade = true;
            item.items = lines;
            if (c.kind == ControlKind::List) {
                ::SendMessageW(item.hwnd, CB_RESETCONTENT, 0, 0);
                for (const std::string& line : lines)
                    ::SendMessageW(item.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(line).c_str()));
            } else if (c.kind == ControlKind::RadioGroup) {
                for (HWND r : item.radios) ::DestroyWindow(r);
                item.radios.clear();
                HINSTANCE module = ::GetModuleHandleW(nullptr);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    // WS_GROUP on the first button alone makes the arrow keys go round within this
                    // group.
                    DWORD style = BaseStyle(c, i == 0) | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_NOTIFY;
                    HWND r = ::CreateWindowExW(0, L"BUTTON", W(lines[i]).c_str(), style, 0, 0, 0, 0, window_,
                                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id + 1 + i)),
                                               module, nullptr);
                    item.radios.push_back(r);
                }
                UpdateRadioStops(item);
                // The new buttons have no place, size or font yet and are not in the tab order;
                // Layout sees to all of these.
                Layout();
            }
        }
        if (b->Text) ApplyText(item, b->Text());
        if (b->ReadOnly && (c.kind == ControlKind::Edit || c.kind == ControlKind::Memo))
            ::SendMessageW(item.hwnd, EM_SETREADONLY, b->ReadOnly() ? TRUE : FALSE, 0);
        if (b->ItemIndex) {
            // An index of -1 clears a list's selection. In a radio group any index without a
            // button leaves all of them unchecked.
            const int index = b->ItemIndex();
            if (c.kind == ControlKind::List) {
                if (::SendMessageW(item.hwnd, CB_GETCURSEL, 0, 0) != index) ::SendMessageW(item.hwnd, CB_SETCURSEL, index, 0);
            } else if (c.kind == ControlKind::RadioGroup) {
                for (std::size_t i = 0; i < item.radios.size(); ++i)
                    ::SendMessageW(item.radios[i], BM_SETCHECK, static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
                UpdateRadioStops(item);
            }
        }
        if (b->Checked) ::SendMessageW(item.hwnd, BM_SETCHECK, b->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        // The arguments of ACM_PLAY ask for the clip from its first frame to its last, repeated
        // until ACM_STOP.
        if (b->Active && c.kind == ControlKind::Animation) {
            const bool active = b->Active();
            if (item.ownAnimation)
                SetCopyAnimationActive(item.hwnd, active);
            else if (active)
                ::SendMessageW(item.hwnd, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, -1));
            else
                ::SendMessageW(item.hwnd, ACM_STOP, 0, 0);
        }
        if (b->Image) {
            std::string image = b->Image();
            if (image != item.image) {
                item.image = std::move(image);
                ::InvalidateRect(item.hwnd, nullptr, TRUE);
            }
        }
        if (b->Progress && c.kind == ControlKind::ProgressBar) {
            const ProgressState p = b->Progress();
            int pos = 0;
            // An empty or reversed range shows an empty bar and keeps the division below from
            // having a zero span.
            if (p.Max > p.Min) {
                const long double span = static_cast<long double>(p.Max) - static_cast<long double>(p.Min);
                long double at = static_cast<long double>(p.Position) - static_cast<long double>(p.Min);
                // A position outside the range counts as its nearer end. With a range of 0 to 200,
                // position 50 becomes 50 * 10000 / 200 = 2500, and 250 becomes the full 10000.
                at = std::clamp(at, 0.0L, span);
                pos = static_cast<int>(at * kProgressSteps / span);
            }
            ::SendMessageW(item.hwnd, PBM_SETRANGE32, 0, kProgressSteps);
            ::SendMessageW(item.hwnd, PBM_SETPOS, pos, 0);
        }
    }
    auto apply = [&](HWND h) {
        if ((::IsWindowEnabled(h) != FALSE) != enabled) ::EnableWindow(h, enabled);
        // Reads the control's own style. IsWindowVisible would say no for all controls while the
        // window is hidden, and a refresh runs before each show.
        const bool shown = (::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0;
        // SW_SHOWNA shows the control without activating it, so the focus stays put.
        if (shown != visible) ::ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
    };
    apply(item.hwnd);
    for (HWND r : item.radios) apply(r);
}

void FormWindow::UpdateRadioStops(Item& group) {
    // The group is one tab stop: its checked button (the first when none is).
    if (group.spec->tabOrder < 0 || group.radios.empty()) return;
    HWND stop = group.radios.front();
    for (HWND r : group.radios)
        if (::SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED) stop = r;
    // WS_TABSTOP moves to that one button and is taken from the others, so Tab enters the group
    // once and the arrow keys do the rest.
    for (HWND r : group.radios) {
        LONG_PTR style = ::GetWindowLongPtrW(r, GWL_STYLE);
        const LONG_PTR want = r == stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        if (want != style) ::SetWindowLongPtrW(r, GWL_STYLE, want);
    }
}

// ---- focus

void FormWindow::SetFocusTo(HWND__* control, bool selectAll) {
    if (!control) return;
    // Tells Command that the view moved the focus, so OnFocusEntered is not called for it.
    focusByView_ = true;
    ::SetFocus(control);
    focusByView_ = false;
    wchar_t cls[16];
    // The class name is compared without regard to case, since the system writes it "Edit".
    // Selecting all makes sense for edits alone.
    if (selectAll && ::GetClassNameW(control, cls, 16) && ::lstrcmpiW(cls, L"EDIT") == 0)
        ::SendMessageW(control, EM_SETSEL, 0, -1);
    ShowDefaultButton(control);
}

HWND__* FormWindow::EnterButton(HWND__* focus) const {
    auto usable = [](HWND h) { return h && ::IsWindowEnabled(h) && ::IsWindowVisible(h); };
    // A focused push button takes Enter itself. If it cannot be pressed the answer is null, not
    // the default button. Check boxes and radio buttons do not count here.
    for (const auto& item : items_)
        if (item->hwnd == focus && item->spec->kind == ControlKind::Button) return usable(focus) ? focus : nullptr;
    HWND def = *spec_.keys.defaultButton ? Control(spec_.keys.defaultButton) : nullptr;
    return usable(def) ? def : nullptr;
}

void FormWindow::ShowDefaultButton(HWND__* focus) {
    // As in a dialog, the button Enter presses is drawn as the default one: the focused push
    // button, else the window's default button.
    HWND enter = EnterButton(focus);
    for (auto& item : items_) {
        if (item->spec->kind != ControlKind::Button) continue;
        const bool def = item->hwnd == enter;
        // The low four bits of the style hold the kind of button. Comparing first spares the
        // buttons that stay the same a repaint.
        const bool isDef = (::GetWindowLongPtrW(item->hwnd, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
        if (def != isDef) ::SendMessageW(item->hwnd, BM_SETSTYLE, def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void FormWindow::FocusFirst() {
    // The focus frame shows from the start, as after a Tab.
    ::SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    HWND chosen = nullptr;
    // The binding's choice comes before the table's. A name that is empty, unknown, or belongs to
    // a hidden or disabled control falls through to the next, and at last to the first tab stop.
    for (const std::string& name : {binding_.InitialFocus ? binding_.InitialFocus() : std::string(),
                                    std::string(spec_.keys.focus)}) {
        HWND h = name.empty() ? nullptr : Control(name);
        if (h && ::IsWindowEnabled(h) && ::IsWindowVisible(h)) {
            chosen = h;
            break;
        }
    }
    // The order of the child windows is the tab order.
    for (HWND h = ::GetWindow(window_, GW_CHILD); h && !chosen; h = ::GetWindow(h, GW_HWNDNEXT))
        if ((::GetWindowLongPtrW(h, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE) &&
            ::IsWindowEnabled(h))
            chosen = h;
    if (chosen) SetFocusTo(chosen, true);
    else ::SetFocus(window_);
}

void FormWindow::KeepKeyboardFocus() {
    // The active window always has a control for the keyboard: when none has the focus (all
    // were disabled at the show, say, or the one that had it was disabled since) the first
    // that can take it does, as at a show.
    if (::GetActiveWindow() != window_) return;
    HWND focus = ::GetFocus();
    if (focus && focus != window_ && ::IsChild(window_, focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus))
        return;
    FocusFirst();
}

void FormWindow::ApplyFocusRequest(bool force) {
    if (!binding_.Focus) return;
    const FocusRequest request = binding_.Focus();
    // The same request is acted on once, so later changes of the model do not pull the focus back
    // from where the operator moved it.
    if (request == appliedFocus_ && !force) return;
    appliedFocus_ = request;
    // At a show the standing request is noted as done without moving the focus, because FocusFirst
    // chooses the control then.
    if (force || request.control.empty()) return;
    if (HWND h = Control(request.control)) {
        if (!::IsWindowEnabled(window_)) {
            // Behind an open box the window waits: the box stays in front (setting the focus
            // would activate the window), and the control gets the focus with the activation.
            ::SetPropW(window_, kFocusProp, h);
            // The selection is made now, as WM_ACTIVATE later gives the focus back without
            // selecting anything.
            wchar_t cls[16];
            if (request.selectAll && ::GetClassNameW(h, cls, 16) && ::lstrcmpiW(cls, L"EDIT") == 0)
                ::SendMessageW(h, EM_SETSEL, 0, -1);
            return;
        }
        ::SetForegroundWindow(window_);
        SetFocusTo(h, request.selectAll);
    }
}

// ---- the form's events

void FormWindow::Centre() {
    RECT work{};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    // The work area leaves out the taskbar. Its left edge need not be 0 on a second monitor, so
    // the offset is added below: on 0 to 1920 a window 400 wide starts at 760.
    if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &mi))
        work = mi.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r;
    ::GetWindowRect(window_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(window_, nullptr, work.left + (work.right - work.left - w) / 2,
                   work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

struct ModalScan {
    HWND self;
    std::vector<HWND>* disabled;
};

BOOL CALLBACK DisableOther(HWND h, LPARAM lp) {
    auto* scan = reinterpret_cast<ModalScan*>(lp);
    // Notes just the windows it disables itself. If a dialog has disabled the main window and a
    // second dialog opens over it, the second notes the first dialog only, and closing it leaves
    // the main window disabled.
    if (h != scan->self && IsFormWindow(h) && ::IsWindowEnabled(h)) {
        ::EnableWindow(h, FALSE);
        scan->disabled->push_back(h);
    }
    return TRUE;
}

}  // namespace

void FormWindow::SetModalOthers(bool disable) {
    if (disable) {
        ModalScan scan{window_, &disabledByModal_};
        ::EnumThreadWindows(::GetCurrentThreadId(), &DisableOther, reinterpret_cast<LPARAM>(&scan));
    } else {
        // A window may have been destroyed while the modal one was open.
        for (HWND h : disabledByModal_)
            if (::IsWindow(h)) ::EnableWindow(h, TRUE);
        // An empty list makes a second call do nothing, as when the destructor follows a hide.
        disabledByModal_.clear();
    }
}

void FormWindow::OnFormEvent(FormEvent e) {
    switch (e) {
        case FormEvent::Shown:
            // Comes before the window is shown, so it appears with its current contents, and
            // FocusFirst sees which controls are enabled.
            Refresh();
            if (spec_.placement == Placement::CentreEachShow || !centred_) Centre();
            centred_ = true;
            if (form_.Modal()) SetModalOthers(true);
            ::ShowWindow(window_, SW_SHOW);
            ::SetForegroundWindow(window_);
            ApplyFocusRequest(true);
            FocusFirst();
            break;
        case FormEvent::Hidden: {
            // Asked before hiding, since hiding the window makes another one active.
            const bool wasActive = ::GetActiveWindow() == window_;
            // The others must be enabled before this window hides: Windows does not activate a
            // disabled window, and ActivateLastWindow passes over it.
            SetModalOthers(false);
            ::ShowWindow(window_, SW_HIDE);
            // The program's window active before this one takes the keyboard.
            if (wasActive) ActivateLastWindow(window_);
            break;
        }
        case FormEvent::Changed:
            // The order matters: the refresh may enable the control a request names or disable the
            // one with the focus, then the request is applied, and KeepKeyboardFocus steps in if
            // no control has the focus after that.
            Refresh();
            ApplyFocusRequest(false);
            KeepKeyboardFocus();
            break;
        case FormEvent::Raise:
            if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
            ::ShowWindow(window_, SW_SHOW);
            ::SetForegroundWindow(window_);
            ::BringWindowToTop(window_);
            // A box or dialog open over the window stays above it: it is what waits for an answer.
            BringModalToFront();
            break;
    }
}

// ---- view to model

void FormWindow::Command(unsigned id, unsigned code, HWND__* from) {
    Item* item = from ? ItemOf(from) : nullptr;
    // Messages without a control behind them are ignored, and so are those caused by the view's
    // own updates.
    if (!item || updating_) return;
    const ControlBinding* b = item->binding;
    const std::string name = item->spec->name;
    const bool focusCode = code == BN_SETFOCUS || code == EN_SETFOCUS || code == CBN_SETFOCUS;
    // Handled before the binding is looked at, so a control without a binding also reports that it
    // got the focus.
    if (focusCode) {
        ShowDefaultButton(from);
        if (!focusByView_ && binding_.OnFocusEntered) Invoke([this, name] { binding_.OnFocusEntered(name); });
        return;
    }
    if (!b) return;
    switch (item->spec->kind) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
            if (code == BN_CLICKED && b->OnClick) Invoke(b->OnClick);
            break;
        case ControlKind::RadioGroup:
            if (code == BN_CLICKED) {
                // The system has already checked the clicked button, so the tab stop can follow it
                // at once.
                UpdateRadioStops(*item);
                // Undoes the numbering of the buttons: in a group with id 164, a click from 166 is
                // index 1.
                const int index = static_cast<int>(id - item->id - 1);
                if (b->OnSelect) Invoke([b, index] { b->OnSelect(index); });
            }
            break;
        case ControlKind::Edit:
            if (code == EN_CHANGE && b->OnTextEdited) {
                // Read now and passed by value, so the handler gets the text as it was at this
                // change.
                const std::string text = WindowText(from);
                Invoke([b, text] { b->OnTextEdited(text); });
            }
            break;
        case ControlKind::List:
            if (code == CBN_SELCHANGE && b->OnSelect) {
                const int index = static_cast<int>(::SendMessageW(from, CB_GETCURSEL, 0, 0));
                Invoke([b, index] { b->OnSelect(index); });
            }
            break;
        default: break;
    }
}

void FormWindow::DrawItem(void* drawItem) {
    auto* d = static_cast<DRAWITEMSTRUCT*>(drawItem);
    Item* item = ItemOf(d->hwndItem);
    if (!item) return;
    HDC dc = d->hDC;
    const RECT r = d->rcItem;
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    if (item->spec->kind == ControlKind::Image) {
        // Without a picture source or a name, the plain background filled above is what shows.
        if (pictures_ && !item->image.empty()) pictures_(dc, item->image, r.right - r.left, r.bottom - r.top);
        return;
    }
    // A wrapped label.
    HGDIOBJ old = ::SelectObject(dc, item->font ? item->font : font_);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(::IsWindowEnabled(d->hwndItem) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    int pitch = 0;
    int y = r.top;
    // LabelLines runs once, before the first pass, and sets pitch through its reference, so the 0
    // above is never used as a step.
    for (const std::wstring& line : LabelLines(*item, dc, item->labelText, r.right - r.left, pitch)) {
        // A line that starts above the bottom edge is still drawn, even if its lower part is cut
        // off.
        if (y >= r.bottom) break;
        ::TextOutW(dc, r.left, y, line.c_str(), static_cast<int>(line.size()));
        y += pitch;
    }
    ::SelectObject(dc, old);
}

std::intptr_t FormWindow::EditMessage(HWND__* edit, unsigned msg, std::uintptr_t wp, std::intptr_t lp) {
    auto* item = static_cast<Item*>(::GetPropW(edit, kItemProp));
    WNDPROC base = item ? item->editProc : nullptr;
    const ControlBinding* b = item ? item->binding : nullptr;
    const bool keyHandler = b && b->OnKeyPress;
    if (msg == WM_GETDLGCODE && keyHandler) {
        // Enter goes to the edit's key handler rather than to the window's buttons.
        LRESULT code = ::CallWindowProcW(base, edit, msg, wp, lp);
        auto* m = reinterpret_cast<MSG*>(lp);
        // Both messages of the Enter key are claimed; other keys keep the edit's usual answer. The
        // message pointer is null when the system merely asks in general.
        if (m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        return code;
    }
    if (msg == WM_CHAR && keyHandler) {
        const int typed = TypedCharacter(static_cast<char32_t>(wp));
        // A negative result means the character is not offered to the handler and goes straight to
        // the edit.
        if (typed >= 0) {
            char key = static_cast<char>(typed);
            // The handler gets key by reference and it is read right after, so this counts on
            // Invoke finishing the handler before it returns. Setting key to 0 swallows the
            // character.
            Invoke([b, &key] { b->OnKeyPress(key); });
            if (key == 0) return 0;
            // A one-line edit has nothing to do with Enter but to beep.
            if (typed == '\r') return 0;
        }
    }
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(edit, kItemProp);
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    }
    return ::CallWindowProcW(base, edit, msg, wp, lp);
}

std::intptr_t FormWindow::WindowMessage(unsigned msg, std::uintptr_t wp, std::intptr_t lp) {
    switch (msg) {
        case WM_COMMAND:
            // Escape, as the loop's dialog keys tell it (no control of the window has IDCANCEL).
            if (LOWORD(wp) == IDCANCEL && lp == 0) {
                Escape();
                return 0;
            }
            Command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
            return 0;
        case WM_CLOSE:
            // Returning without the default handling matters: that would destroy the window,
            // whereas here the form merely hides it if it agrees.
            CloseBox();
            return 0;
        case DM_GETDEFID: {
            // Enter presses the button that has the focus, else the window's default button.
            HWND enter = EnterButton(::GetFocus());
            Item* item = enter ? ItemOf(enter) : nullptr;
            return item ? MAKELONG(item->id, DC_HASDEFID) : 0;
        }
        case WM_DRAWITEM:
            DrawItem(reinterpret_cast<void*>(lp));
            return TRUE;
        case WM_SETCURSOR:
            // Limited to the client area, so the title bar and borders keep their own cursors.
            if (LOWORD(lp) == HTCLIENT && ProgramCursor() == Cursor::HourGlass) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (binding_.OnMouseDown) {
                MouseState m;
                m.Shift = (wp & MK_SHIFT) != 0;
                m.Ctrl = (wp & MK_CONTROL) != 0;
                // The message's flags cover Shift and Ctrl but not Alt, so its state is asked for
                // separately.
                m.Alt = ::GetKeyState(VK_MENU) < 0;
                // From pixels to table units: 150 at 144 dpi becomes 100. The cast to short keeps
                // the sign of a position left of or above the client area.
                const int x = ::MulDiv(static_cast<short>(LOWORD(lp)), 96, dpi_);
                const int y = ::MulDiv(static_cast<short>(HIWORD(lp)), 96, dpi_);
                Invoke([this, m, x, y] { binding_.OnMouseDown(m, x, y); });
            }
            return 0;
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the window is active again
            // (after a box, or another program).
            if (LOWORD(wp) != WA_INACTIVE) Activated(window_);
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(window_, focus)) ::SetPropW(window_, kFocusProp, focus);
            } else {
                auto focus = static_cast<HWND>(::GetPropW(window_, kFocusProp));
                // The control may have been hidden, disabled or destroyed while the window was
                // inactive, as when a radio group was made again.
                if (focus && ::IsWindow(focus) && ::IsChild(window_, focus) && ::IsWindowEnabled(focus) &&
                    ::IsWindowVisible(focus)) {
                    focusByView_ = true;
                    ::SetFocus(focus);
                    focusByView_ = false;
                    // The default handling would put the focus on the window itself, so it is
                    // skipped here.
                    return 0;
                }
                // No control had it: the first that can take it, once the activation is done.
                if (::IsWindowVisible(window_)) {
                    ::DefWindowProcW(window_, msg, wp, lp);
                    // Has to follow the default handling, which sets the focus to the window and
                    // would undo the choice.
                    FocusFirst();
                    return 0;
                }
            }
            break;
        case WM_DPICHANGED: {
            // The window's own scale, as the system keeps it, and the place the system suggests.
            dpi_ = WindowDpi(window_, HIWORD(wp));
            auto* suggested = reinterpret_cast<RECT*>(lp);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            // Layout needs the new fonts, as labels without a fixed width are measured with them.
            MakeFonts();
            Layout();
            // What the window's own code fitted to the old font is fitted again.
            updating_ = true;
            if (afterRefresh_) afterRefresh_();
            updating_ = false;
            ::InvalidateRect(window_, nullptr, TRUE);
            return 0;
        }
        case WM_DESTROY:
            activationOrder.erase(std::remove(activationOrder.begin(), activationOrder.end(), window_),
                                  activationOrder.end());
            ::RemovePropW(window_, kFocusProp);
            break;
        default: break;
    }
    return ::DefWindowProcW(window_, msg, wp, lp);
}
