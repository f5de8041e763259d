#include "app/win32/StartDlgFit.h"

#include <algorithm>

#include "app/uStartDlg.h"
#include "app/uStartDlgLayout.h"
#include "platform/text/WinText.h"
#include "platform/ui/win32/FormWindow.h"

namespace {

// The text may reach from here to a little above the preparation text, which starts at 84.
constexpr int kWelcomeMsg1Top = 12;
constexpr int kWelcomeMsg1Bottom = 76;

bool HighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool LowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string Narrow(const std::wstring& w) { return WideToUtf8(w.data(), static_cast<int>(w.size())); }

}  // namespace

std::string FitName(const std::string& text, const std::string& name, int height,
                    const std::function<int(const std::string&)>& needed) {
    const std::size_t at = name.empty() ? std::string::npos : text.find(name);
    if (at == std::string::npos || needed(text) <= height) return text;
    // Shortened in the middle: the start of the name and its extension tell it apart.
    const std::wstring wname = Utf8ToWide(name);
    const std::string before = text.substr(0, at), after = text.substr(at + name.size());
    for (int keep = static_cast<int>(wname.size()) - 1; keep >= 2; --keep) {
        int head = (keep + 1) / 2, tail = keep / 2;
        // A character outside the basic plane is never cut in two.
        if (HighSurrogate(wname[head - 1])) ++head, --tail;
        if (tail > 0 && LowSurrogate(wname[wname.size() - tail])) --tail;
        const std::string shortened =
            before + Narrow(wname.substr(0, head)) + "\xE2\x80\xA6" + Narrow(wname.substr(wname.size() - tail)) + after;
        if (needed(shortened) <= height) return shortened;
    }
    return text;
}

void FitInstallText(FormWindow& view, TStartDlg& model) {
    const std::string text = model.welcomeMsg1();
    std::string name = model.ReleaseFile();
    if (name.empty() || text.find(name) == std::string::npos) name = model.PatchFile();
    const Rect designed = StartDlgLayout().Find("welcomeMsg1")->place;
    auto needed = [&](const std::string& t) { return view.LabelHeight("welcomeMsg1", t, designed.width); };
    const std::string shown = FitName(text, name, kWelcomeMsg1Bottom - kWelcomeMsg1Top, needed);
    // The place designed for two lines, grown upwards for the third and fourth line that a long
    // file name takes, so that a gap stays above the preparation text.
    const int height = std::max(designed.height, needed(shown));
    const int top = std::min(designed.top, kWelcomeMsg1Bottom - height);
    view.ShowLabel("welcomeMsg1", shown, {designed.left, top, designed.width, height});
}
