#pragma once
// The mouse cursor of the whole program: normal, or the hourglass while the program waits.

enum class Cursor { Default, HourGlass };

class Screen {
public:
    virtual ~Screen() = default;
    virtual void SetCursor(Cursor c) = 0;
    virtual Cursor GetCursor() const = 0;
};
