#pragma once
// The program's own file-copy animation, for systems whose shell has no such clip: a page
// flies from one folder into another while it is active.

struct HWND__;

HWND__* CreateCopyAnimation(HWND__* parent, unsigned id);
void SetCopyAnimationActive(HWND__* animation, bool active);
