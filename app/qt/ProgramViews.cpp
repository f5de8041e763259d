#include "ProgramViews.h"

#include "ProductDlgView.h"
#include "StartDlgView.h"
#include "app/Program.h"
#include "sequence/qt/CompactionDlgView.h"
#include "sequence/qt/StatusDlgView.h"
#include "transport/qt/ProgressDlgView.h"

ProgramViews::ProgramViews(Program& program)
    : productDlg_(std::make_unique<ProductDlgView>(program.ProductDlg())),
      startDlg_(std::make_unique<StartDlgView>(program.StartDlg())),
      statusDlg_(std::make_unique<StatusDlgView>(program.StatusDlg())),
      progressDlg_(std::make_unique<ProgressDlgView>(program.ProgressDlg())),
      compactionDlg_(std::make_unique<CompactionDlgView>(program.CompactionDlg())) {}

ProgramViews::~ProgramViews() = default;
