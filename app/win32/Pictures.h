#pragma once
// The program's pictures on Windows, drawn rather than loaded so that they scale cleanly: the
// router of the install plan window and the step marker of the status window.

#include <string>

struct HDC__;

// Draws the picture of that name into width x height pixels of dc; nothing for unknown names.
void DrawProgramPicture(HDC__* dc, const std::string& name, int width, int height);
