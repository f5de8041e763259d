#pragma once
// A window of the program made of the system's own controls from its description (FormSpec)
// and its ties to the model (FormBinding): the one Win32 view every window uses. It keeps
// the contract written in platform/ui/FormSpec.h. Per-window code gives only what a table
// cannot say: the pictures of Image controls.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/FormSpec.h"

struct HWND__;
struct HDC__;
struct HFONT__;

// Draws the named picture into a device context, filling width x height pixels.
using PictureSource = std::function<void(HDC__* dc, const std::string& name, int width, int height)>;

class FormWindow {
public:
    FormWindow(Form& form, const FormSpec& spec, FormBinding binding, PictureSource pictures = {});
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND__* Handle() const { return window_; }
    // The control of that name (for radio groups, the group's frame); null when none.
    HWND__* Control(const std::string& name) const;
    // The radio buttons of a radio group, in item order.
    std::vector<HWND__*> RadioButtons(const std::string& group) const;
    Form& Model() const { return form_; }

    // For per-window code, what a table cannot say: a hook run after every refresh of the
    // controls, the height (in the table's pixels) a wrapped label needs to show text at a
    // width, and a label shown with another text and place than its binding and table give.
    void SetAfterRefresh(std::function<void()> hook) { afterRefresh_ = std::move(hook); }
    int LabelHeight(const std::string& name, const std::string& text, int width);
    void ShowLabel(const std::string& name, const std::string& text, Rect place);

    // Window procedure entry points (static trampolines call these).
    std::intptr_t WindowMessage(unsigned msg, std::uintptr_t wp, std::intptr_t lp);
    std::intptr_t EditMessage(HWND__* edit, unsigned msg, std::uintptr_t wp, std::intptr_t lp);

private:
    struct Item;

    void Create();
    void MakeFonts();
    void Layout();
    void PlaceLabel(Item& item);
    void Refresh();
    void RefreshItem(Item& item);
    void ApplyText(Item& item, const std::string& text);
    void AppendMemo(Item& item, const std::string& text);
    void ApplyFocusRequest(bool force);
    void KeepKeyboardFocus();
    void OnFormEvent(FormEvent e);
    void Centre();
    void FocusFirst();
    void SetModalOthers(bool disable);
    void Invoke(const std::function<void()>& handler);
    void Command(unsigned id, unsigned code, HWND__* from);
    void SetFocusTo(HWND__* control, bool selectAll);
    void ShowDefaultButton(HWND__* focus);
    // The button Enter presses with the focus there: that one, when it is a button; else the
    // window's default button. Null when none can be pressed.
    HWND__* EnterButton(HWND__* focus) const;
    void Escape();
    void CloseBox();
    void UpdateRadioStops(Item& group);
    void DrawItem(void* drawItem);
    std::vector<std::wstring> LabelLines(Item& item, HDC__* dc, const std::string& text, int widthPx, int& pitch);
    int Scale(int v) const;
    Item* ItemOf(HWND__* hwnd);

    Form& form_;
    const FormSpec& spec_;
    FormBinding binding_;
    PictureSource pictures_;
    std::function<void()> afterRefresh_;
    int subscription_ = 0;
    HWND__* window_ = nullptr;
    HFONT__* font_ = nullptr;
    HFONT__* fixedFont_ = nullptr;
    std::vector<HFONT__*> sizedFonts_;
    int dpi_ = 96;
    std::vector<std::unique_ptr<Item>> items_;
    std::map<std::string, Item*> byName_;
    std::vector<HWND__*> disabledByModal_;
    FocusRequest appliedFocus_;
    bool updating_ = false;      // the view writes to a control: no events to the model
    bool focusByView_ = false;   // the view moves the focus: not the operator's move
    bool centred_ = false;
};

// Activates the program's window that was active last, other than except, and gives it the
// keyboard; false when none is shown.
bool ActivateLastWindow(HWND__* except = nullptr);

// The face name a window's font gets: face where the system has it, else the system's
// Japanese UI face (or its message font where it has none). ChooseFontFace looks once per
// face and keeps the answer.
std::wstring ChooseFontFace(const std::string& face);
std::wstring FindFontFace(const std::string& face);
