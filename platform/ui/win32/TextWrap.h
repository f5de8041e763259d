#pragma once
// Breaks a label's text into lines that fit a width in the font selected into a device
// context: at spaces, and between Japanese characters except where the line-breaking rules
// forbid it (no line starts with a closing mark or ends with an opening one). A word longer
// than the width is broken where it must be.

#include <string>
#include <vector>

struct HDC__;

std::vector<std::wstring> WrapLines(HDC__* dc, const std::wstring& text, int width);

// Whether a line may end between a and b (a comes before b); for WrapLines and its tests.
bool CanBreakBetween(wchar_t a, wchar_t b);
