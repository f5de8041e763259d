#pragma once
// The operator of morvane-cli: prints every box as the box would show it, each line prefixed
// by its kind so that a script can tell questions, errors and information apart, and answers
// the Yes/No questions as the options say (or asks on the terminal). The exit question is the
// front end's own to answer: it always ends the program when asked.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

class ConsoleOperator : public Dialogs, public Screen {
public:
    struct Io {
        std::function<void(const std::string&)> out;  // standard output
        std::function<void(const std::string&)> err;  // standard error
        // One line typed by the operator, without its line end; nothing at end of input.
        std::function<std::optional<std::string>()> readLine;
    };
    struct Question {
        std::string caption;
        std::string text;
        bool yes = false;
    };

    ConsoleOperator(Io io, AnswerPolicy answer, AnswerPolicy restart, bool quiet);

    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon, MsgButtons buttons,
                         MsgResult defaultButton) override;
    void SetCursor(Cursor c) override { cursor_ = c; }
    Cursor GetCursor() const override { return cursor_; }

    // Every Yes/No question of the run but the exit question, with its answer.
    const std::vector<Question>& Questions() const { return questions_; }
    // A question that asks whether to go on was answered No.
    bool Refused() const { return refused_; }
    // Error boxes shown, title and text.
    const std::vector<std::pair<std::string, std::string>>& Errors() const { return errors_; }
    // Information boxes shown, title and text.
    const std::vector<std::pair<std::string, std::string>>& Informations() const { return infos_; }

    // While `hold` says so, message boxes are answered as usual but kept apart from the run's:
    // neither printed nor counted (the tries of a wait, whose failures are not the run's).
    void HoldWhile(std::function<bool()> hold) { hold_ = std::move(hold); }
    // The error boxes held back, title and text, the latest last.
    const std::vector<std::pair<std::string, std::string>>& HeldErrors() const { return heldErrors_; }

    // The box of the program's exit question; answered Yes without printing.
    static bool IsExitQuestion(const std::string& caption, const std::string& text);
    // The restart question at the end of the install, answered by --restart.
    static bool IsRestartQuestion(const std::string& caption);

    // The lines of a box as printed: the title, then each line of the text indented.
    static std::string Format(const std::string& kind, const std::string& caption, const std::string& text);

private:
    bool Decide(AnswerPolicy policy, const std::string& caption, const std::string& text);

    Io io_;
    AnswerPolicy answer_;
    AnswerPolicy restart_;
    bool quiet_;
    Cursor cursor_ = Cursor::Default;
    bool refused_ = false;
    std::vector<Question> questions_;
    std::vector<std::pair<std::string, std::string>> errors_;
    std::vector<std::pair<std::string, std::string>> infos_;
    std::function<bool()> hold_;
    std::vector<std::pair<std::string, std::string>> heldErrors_;
};
