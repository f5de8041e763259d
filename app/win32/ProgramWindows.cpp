#include "app/win32/ProgramWindows.h"

#include "app/Program.h"
#include "app/uProductDlg.h"
#include "app/uProductDlgLayout.h"
#include "app/win32/Pictures.h"
#include "platform/ui/win32/FormWindow.h"

ProgramWindows::ProgramWindows(Program& program) {
    auto add = [this](Form& model, const FormSpec& spec, FormBinding binding) {
        windows_.push_back(std::make_unique<FormWindow>(model, spec, std::move(binding), &DrawProgramPicture));
    };
    add(program.ProductDlg(), ProductDlgLayout(), ProductDlgBinding(program.ProductDlg()));
}

ProgramWindows::~ProgramWindows() = default;
