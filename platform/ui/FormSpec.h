#pragma once
// A window's look said once, as data, beside its model: the client size, caption, font and a
// table of its controls (FormSpec), and how each control is tied to the model's state and
// handlers (FormBinding). Each toolkit has one builder that makes a window from the two; the
// windows' places and captions are written nowhere else.
//
// The contract a builder keeps (the Qt builder in platform/ui/qt/FormBuilder is one):
//
// Window
//  - The client area is clientWidth x clientHeight pixels, not resizable, with a title bar and
//    a close box only. The title is the model's Form::Caption() (spec.caption is its first
//    value). The close box goes to the model (below, Focus and keyboard), which decides.
//  - The font is fontFace at fontPixels pixels; where the system lacks that face, its Japanese
//    UI face at the same pixel size. Controls without fontPixels use it.
//  - Placement says where the window appears: centred on the desktop's work area once when
//    made, or again at every show.
//  - The view follows the Form's events: Shown (read every binding, show, activate, then set
//    the focus, below), Hidden (hide), Changed (read every binding again), Raise (show normal,
//    to the front, and the open box over it, if any, to the front). A modal Form disables the
//    program's other windows while it is shown.
//
// Controls
//  - Made in table order; a later control lies over an earlier one where they overlap.
//  - place is in client pixels of the window, or of the group box named by parent. A Label
//    whose place has no width is as wide and high as its text, measured again whenever its
//    text changes.
//  - tabOrder >= 0 makes the control a tab stop; Tab visits them by rising tabOrder. A radio
//    group is one stop (its checked item). -1: no stop (labels, images, bars, group boxes).
//  - The caption of the table is the control's text until its binding gives one (Text); an
//    Image's caption names its picture until the binding gives one (Image).
//
// Binding: state (read at every Shown and Changed; an empty function keeps the table's value)
//  - Text: a Label's, Button's or CheckBox's caption; an Edit's or Memo's text. An Edit whose
//    text already equals the model's is left alone (rewriting it would move the caret).
//    A Memo's text holds CR LF line ends and, while shown, only grows (the view appends what is
//    new and keeps the end in view; a CR at the very end may be half of a CR LF and waits for
//    the next append); a shorter text replaces the whole.
//  - Enabled, Visible, ReadOnly: as named. FormBinding::Enabled false disables the whole client
//    area (the window takes no input while the model waits).
//  - Items and ItemIndex: the lines of a List or the buttons of a RadioGroup and the one
//    selected (-1: none). The items are made again whenever they differ from those shown (a
//    port list may change between shows); ItemIndex is applied at every refresh.
//  - Checked (CheckBox), Active (Animation runs), Image (the picture's name; the view's picture
//    source draws it, scaled to the place; "" shows nothing), Progress (Min, Max, Position, in
//    any 64-bit range; Max <= Min shows an empty bar).
//
// Binding: events (each handler runs through the model's EventLoop::Invoke, so that a throw is
// shown by the top-level error handler and the view goes on)
//  - OnClick: a Button pressed (mouse, Space, or Enter while it has the focus) or a CheckBox
//    toggled by the operator.
//  - OnTextEdited: the operator changed an Edit's text (never for the view's own updates).
//  - OnSelect: the operator picked a List line or a RadioGroup button (its index).
//  - OnKeyPress: before an Edit takes a typed character: CR for Enter, BS for Backspace, a
//    printable ASCII character as itself, 0x7F for a character outside ASCII. Other control
//    characters, Delete, arrows, Tab and shortcuts are not passed. The handler may change the
//    character; set to 0 the key is dropped, otherwise the Edit takes the key as typed.
//  - FormBinding::OnMouseDown: a mouse button went down on the window's own client area (not
//    on a control), at client coordinates, with the modifier keys held.
//  - FormBinding::OnFocusEntered: the operator moved the focus to a named control (mouse or
//    Tab); nothing is redrawn for it.
//
// Focus and keyboard
//  - At every show the focus goes to the control named by the binding's InitialFocus, when
//    given, enabled and visible; else to the table's keys.focus, when enabled and visible;
//    otherwise to the first enabled, visible tab stop. The focus frame shows from the start,
//    as after a Tab.
//  - FocusRequest: whenever its value differs from the one the view applied last, the view
//    activates the window and moves the focus to request.control (selecting all of an Edit's
//    text when selectAll). The value in force at a show counts as applied.
//  - Enter presses the Button that has the focus; with the focus anywhere else (an Edit whose
//    OnKeyPress leaves Enter alone, a List, a RadioGroup, the window itself) it presses
//    keys.defaultButton, when that is enabled and visible. The button Enter would press is
//    drawn as the default one.
//  - Escape presses keys.cancelButton, when that is enabled and visible. Where it is not (or
//    the table names none) and keys.escapeCloses is set, Escape does what the close box does;
//    otherwise Escape does nothing.
//  - The close box (and the system's close key, Alt+F4) runs FormBinding::OnCloseBox when
//    given, else Form::Close().
//  - The keyboard always has a place in the active window, so that Enter and Space work at
//    once: when a message box or the file dialog closes, the window that was active gets the
//    focus back on the control that had it (or on the first enabled tab stop when that control
//    is gone); when that window has gone meanwhile, or none was active, the program's window
//    that was active last takes it. When the active window hides, the program's window active
//    before it is activated. When a refresh leaves the active window with no focused control
//    (a button enabled late, like 終了 at the end of an install), the first enabled tab stop
//    takes the focus.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class ControlKind {
    Label,        // static text
    Button,       // push button
    Edit,         // one-line edit
    List,         // drop-down list the operator picks from (no typing)
    RadioGroup,   // captioned frame with one radio button per item
    GroupBox,     // captioned frame; controls naming it as parent lie inside it
    Memo,         // multi-line text
    Image,        // a picture from the view's picture source
    ProgressBar,  // horizontal bar
    Animation,    // the file-copy animation (the system's own where it has one)
    CheckBox,
};

// Style flags of a control; several may be or-ed.
enum ControlStyle : unsigned {
    WordWrap = 1u << 0,      // Label: wraps at its width, text from the top left
    TightLines = 1u << 1,    // Label: wraps with lines 1.2 x the font's pixel size apart
    Password = 1u << 2,      // Edit: shows "*" for each character
    NoInputMethod = 1u << 3, // Edit: typed in plain ASCII, no input method composing
    ReadOnly = 1u << 4,      // Edit, Memo
    ScrollBars = 1u << 5,    // Memo: both scroll bars always there, lines never wrap
    Monospace = 1u << 6,     // the system's fixed-pitch font (at fontPixels, else the window's size)
};

struct ControlSpec {
    ControlKind kind = ControlKind::Label;
    const char* name = "";       // the control's name in the model (bOK, eIPAddr, Label1)
    Rect place;                  // client pixels of the window or of the parent group box
    const char* caption = "";    // UTF-8
    int tabOrder = -1;           // -1: not a tab stop
    const char* parent = "";     // name of the GroupBox or RadioGroup it lies in; "" for the window
    int maxLength = 0;           // Edit: most characters the operator can type; 0: no limit
    unsigned style = 0;          // ControlStyle flags
    int fontPixels = 0;          // 0: the window's font size
    // RadioGroup: the first button's place inside the group; each next one itemPitch lower.
    Rect itemPlace;
    int itemPitch = 0;

    ControlSpec(ControlKind k, const char* n, Rect p, const char* c = "") : kind(k), name(n), place(p), caption(c) {}
    // The rest, said where a table needs it: Edit("eIPAddr", {...}).Tab(3).MaxLength(15).
    ControlSpec Tab(int order) const { return With(&ControlSpec::tabOrder, order); }
    ControlSpec In(const char* group) const { return With(&ControlSpec::parent, group); }
    ControlSpec MaxLength(int n) const { return With(&ControlSpec::maxLength, n); }
    ControlSpec Style(unsigned flags) const { return With(&ControlSpec::style, style | flags); }
    ControlSpec Font(int pixels) const { return With(&ControlSpec::fontPixels, pixels); }
    ControlSpec ItemPlaces(Rect first, int pitch) const {
        ControlSpec c = *this;
        c.itemPlace = first;
        c.itemPitch = pitch;
        return c;
    }

private:
    template <typename T, typename V>
    ControlSpec With(T ControlSpec::*member, V value) const {
        ControlSpec c = *this;
        c.*member = value;
        return c;
    }
};

// The rows of a table, one maker per kind.
namespace layout {

inline ControlSpec Label(const char* name, Rect place, const char* caption = "") {
    return {ControlKind::Label, name, place, caption};
}
inline ControlSpec Button(const char* name, Rect place, const char* caption) {
    return {ControlKind::Button, name, place, caption};
}
inline ControlSpec Edit(const char* name, Rect place) { return {ControlKind::Edit, name, place}; }
inline ControlSpec List(const char* name, Rect place) { return {ControlKind::List, name, place}; }
inline ControlSpec RadioGroup(const char* name, Rect place, const char* caption) {
    return {ControlKind::RadioGroup, name, place, caption};
}
inline ControlSpec GroupBox(const char* name, Rect place, const char* caption) {
    return {ControlKind::GroupBox, name, place, caption};
}
inline ControlSpec Memo(const char* name, Rect place) { return {ControlKind::Memo, name, place}; }
inline ControlSpec Image(const char* name, Rect place, const char* picture = "") {
    return {ControlKind::Image, name, place, picture};
}
inline ControlSpec ProgressBar(const char* name, Rect place) { return {ControlKind::ProgressBar, name, place}; }
inline ControlSpec Animation(const char* name, Rect place) { return {ControlKind::Animation, name, place}; }
inline ControlSpec CheckBox(const char* name, Rect place, const char* caption) {
    return {ControlKind::CheckBox, name, place, caption};
}

}  // namespace layout

enum class FrameKind {
    Window,  // a window of the program's own, with a taskbar entry (the wizard, the status)
    Dialog,  // a dialog window (the transfer window)
};

// The keyboard of a window: where the focus goes at each show (the operator's next step: the
// field to fill, or the button to press) and the buttons Enter and Escape press. Names of the
// table's controls; "" for none.
struct FormKeys {
    const char* focus = "";
    const char* defaultButton = "";
    const char* cancelButton = "";
    // Escape closes the window, as its close box does, when there is no cancel button to press.
    bool escapeCloses = false;
};

enum class Placement {
    CentreOnce,      // centred when made; where the operator left it afterwards
    CentreEachShow,  // centred at every show
};

struct FormSpec {
    const char* name = "";     // the model's Form::Name() and the window's object name
    const char* caption = "";  // UTF-8
    int clientWidth = 0;
    int clientHeight = 0;
    const char* fontFace = "ＭＳ Ｐゴシック";
    int fontPixels = 12;
    FrameKind frame = FrameKind::Window;
    Placement placement = Placement::CentreOnce;
    std::vector<ControlSpec> controls;
    FormKeys keys;

    FormSpec(const char* n, const char* c, int width, int height, std::vector<ControlSpec> table,
             FrameKind f = FrameKind::Window, Placement p = Placement::CentreOnce)
        : name(n), caption(c), clientWidth(width), clientHeight(height), frame(f), placement(p),
          controls(std::move(table)) {}

    // The same window with that keyboard: FormSpec(...).Keys({.focus = "bOK", ...}).
    FormSpec Keys(FormKeys k) const {
        FormSpec s = *this;
        s.keys = k;
        return s;
    }

    // The control of that name; null when the window has none.
    const ControlSpec* Find(const std::string& controlName) const;
};

struct ProgressState {
    std::int64_t Min = 0;
    std::int64_t Max = 100;
    std::int64_t Position = 0;
};

struct ControlBinding {
    std::function<std::string()> Text;
    std::function<bool()> Enabled;
    std::function<bool()> Visible;
    std::function<bool()> ReadOnly;
    std::function<std::vector<std::string>()> Items;
    std::function<int()> ItemIndex;
    std::function<bool()> Checked;
    std::function<bool()> Active;
    std::function<std::string()> Image;
    std::function<ProgressState()> Progress;

    std::function<void()> OnClick;
    std::function<void(const std::string&)> OnTextEdited;
    std::function<void(int)> OnSelect;
    std::function<void(char&)> OnKeyPress;
};

struct FocusRequest {
    std::string control;  // "" asks for nothing
    int serial = 0;       // a new request for the same control counts up
    bool selectAll = false;
    bool operator==(const FocusRequest&) const = default;
};

struct MouseState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

struct FormBinding {
    std::map<std::string, ControlBinding> controls;  // by control name; a control may have none
    std::function<bool()> Enabled;
    std::function<std::string()> InitialFocus;
    std::function<FocusRequest()> Focus;
    std::function<void(const std::string&)> OnFocusEntered;
    std::function<void(MouseState, int x, int y)> OnMouseDown;
    // The operator closes the window (close box, Alt+F4); empty: Form::Close().
    std::function<void()> OnCloseBox;

    ControlBinding& operator[](const std::string& controlName) { return controls[controlName]; }
    // The binding of that control; null when it has none.
    const ControlBinding* Find(const std::string& controlName) const;
};

// The character an Edit's OnKeyPress receives for a typed character (Enter typing CR and
// Backspace BS, as both toolkits give them), by the rule above; -1 when nothing is passed.
int TypedCharacter(char32_t typed);
