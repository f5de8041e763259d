/*
 * Creates the Qt view for each window model that Program hands out, and owns the views through
 * unique pointers.
 */
#include "ProgramViews.h"

#include "ProductDlgView.h"
#include "SelectDlgView.h"
#include "SerialSetDlgView.h"
#include "StartDlgView.h"
#include "TFTPSetDlgView.h"
#include "app/Program.h"
#include "console/qt/LoginDlgView.h"
#include "sequence/qt/CompactionDlgView.h"
#include "sequence/qt/StatusDlgView.h"
#include "transport/qt/ProgressDlgView.h"

// Members are initialized in the order the header declares them, whatever the order written here.
ProgramViews::ProgramViews(Program& program)
    : productDlg_(std::make_unique<ProductDlgView>(program.ProductDlg())),
      startDlg_(std::make_unique<StartDlgView>(program.StartDlg())),
      statusDlg_(std::make_unique<StatusDlgView>(program.StatusDlg())),
      loginDlg_(std::make_unique<LoginDlgView>(program.LoginDlg())),
      progressDlg_(std::make_unique<ProgressDlgView>(program.ProgressDlg())),
      selectDlg_(std::make_unique<SelectDlgView>(program.SelectDlg())),
      serialSetDlg_(std::make_unique<SerialSetDlgView>(program.SerialSetDlg())),
      tftpSet_(std::make_unique<TFTPSetDlgView>(program.TFTPSet())),
      compactionDlg_(std::make_unique<CompactionDlgView>(program.CompactionDlg())) {}

// Defined here because unique_ptr needs the complete view types to delete them, and the header
// only forward-declares them.
ProgramViews::~ProgramViews() = default;
