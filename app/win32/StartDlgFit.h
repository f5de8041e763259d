#pragma once
// What the install plan window's table cannot say: the text of what is installed grows
// upwards for a long file name, and a name too long even for that is shortened in the middle.

#include <functional>
#include <string>

class FormWindow;
class TStartDlg;

// text with name shortened in its middle ("…") until needed(text) <= height; text as it is
// when it fits or holds no name.
std::string FitName(const std::string& text, const std::string& name, int height,
                    const std::function<int(const std::string&)>& needed);

void FitInstallText(FormWindow& view, TStartDlg& model);
