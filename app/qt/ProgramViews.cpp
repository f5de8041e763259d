#include "ProgramViews.h"

#include "ProductDlgView.h"
#include "StartDlgView.h"
#include "app/Program.h"
#include "transport/qt/ProgressDlgView.h"

ProgramViews::ProgramViews(Program& program)
    : productDlg_(std::make_unique<ProductDlgView>(program.ProductDlg())),
      startDlg_(std::make_unique<StartDlgView>(program.StartDlg())),
      progressDlg_(std::make_unique<ProgressDlgView>(program.ProgressDlg())) {}

ProgramViews::~ProgramViews() = default;
