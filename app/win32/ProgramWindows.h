#pragma once
// The Windows view of every window the program has, in the program's window order: each a
// FormWindow built from the window's description, with the pictures the table cannot say.

#include <memory>
#include <vector>

class FormWindow;
class Program;

class ProgramWindows {
public:
    explicit ProgramWindows(Program& program);
    ~ProgramWindows();

    const std::vector<std::unique_ptr<FormWindow>>& Windows() const { return windows_; }

private:
    std::vector<std::unique_ptr<FormWindow>> windows_;
};
