#pragma once
// What the status window needs of the program's main window: the program-wide flags it
// keeps and its closing, which asks the exit question and writes the logs. The main window
// implements it; this layer cannot see that one.

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // The install is ending after a failure: closing asks nothing and writes both logs.
    virtual void SetErrorExit() = 0;
    virtual bool ErrorExit() const = 0;
    // The operator answered No to the exit question.
    virtual bool CloseRefused() const = 0;
    // Closes the main window, which runs the exit question; the program ends when it closes.
    virtual void CloseMainWindow() = 0;
};
