/*
 * Builds a FormWindow for each dialog model it takes from the program and owns them all in
 * windows_. Each call of add joins a model with its layout and binding, and the order of the calls
 * is the order seen through Windows(). Two windows need more: the start window gets a hook that
 * refits its text after a refresh, and the progress window gets the status window as its owner,
 * which therefore has to be created first.
 */
#include "app/win32/ProgramWindows.h"

#include "app/Program.h"
#include "app/TFTPSetDlg.h"
#include "app/TFTPSetDlgLayout.h"
#include "app/uProductDlg.h"
#include "app/uProductDlgLayout.h"
#include "app/uSelectDlg.h"
#include "app/uSelectDlgLayout.h"
#include "app/uSerialSetDlg.h"
#include "app/uSerialSetDlgLayout.h"
#include "app/uStartDlg.h"
#include "app/uStartDlgLayout.h"
#include "app/win32/Pictures.h"
#include "app/win32/StartDlgFit.h"
#include "console/uLoginDlg.h"
#include "console/uLoginDlgLayout.h"
#include <windows.h>

#include "platform/ui/win32/FormWindow.h"
#include "sequence/uCompactionDlg.h"
#include "sequence/uCompactionDlgLayout.h"
#include "sequence/uStatusDlg.h"
#include "sequence/uStatusDlgLayout.h"
#include "transport/uProgressDlg.h"
#include "transport/uProgressDlgLayout.h"

ProgramWindows::ProgramWindows(Program& program) {
    // The vector holds pointers, so the returned reference stays valid when later calls make the
    // vector grow.
    auto add = [this](Form& model, const FormSpec& spec, FormBinding binding) -> FormWindow& {
        windows_.push_back(std::make_unique<FormWindow>(model, spec, std::move(binding), &DrawProgramPicture));
        return *windows_.back();
    };
    add(program.ProductDlg(), ProductDlgLayout(), ProductDlgBinding(program.ProductDlg()));
    FormWindow& start = add(program.StartDlg(), StartDlgLayout(), StartDlgBinding(program.StartDlg()));
    // The hook keeps references to the window and to its model, so program must outlive these
    // windows.
    start.SetAfterRefresh([&start, &model = program.StartDlg()] { FitInstallText(start, model); });
    FormWindow& status = add(program.StatusDlg(), StatusDlgLayout(), StatusDlgBinding(program.StatusDlg()));
    add(program.LoginDlg(), LoginDlgLayout(), LoginDlgBinding(program.LoginDlg()));
    FormWindow& progress = add(program.ProgressDlg(), ProgressDlgLayout(), ProgressDlgBinding(program.ProgressDlg()));
    // The transfer window stays in front of the status window while it is up: the system keeps
    // a window above the one that owns it.
    ::SetWindowLongPtrW(progress.Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(status.Handle()));
    add(program.SelectDlg(), SelectDlgLayout(), SelectDlgBinding(program.SelectDlg()));
    add(program.SerialSetDlg(), SerialSetDlgLayout(), SerialSetDlgBinding(program.SerialSetDlg()));
    add(program.TFTPSet(), TFTPSetDlgLayout(), TFTPSetDlgBinding(program.TFTPSet()));
    add(program.CompactionDlg(), CompactionDlgLayout(), CompactionDlgBinding(program.CompactionDlg()));
}

// Defined here because destroying the unique_ptrs needs the complete FormWindow, which the header
// only declares.
ProgramWindows::~ProgramWindows() = default;
