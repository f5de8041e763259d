#pragma once
// The wall clock: local date and time, for names that carry the moment something happened.
// Tests use a fixed clock.

struct LocalDateTime {
    int year = 0;    // four digits
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59 (60 in a leap second)
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime LocalNow() const = 0;
};

// The system's local time.
class SystemClock : public Clock {
public:
    LocalDateTime LocalNow() const override;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime t) : t_(t) {}
    void Set(LocalDateTime t) { t_ = t; }
    LocalDateTime LocalNow() const override { return t_; }

private:
    LocalDateTime t_;
};
