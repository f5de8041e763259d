#pragma once
// The package window on screen: the path edit, the browse button, Next and Exit.

#include "app/uProductDlg.h"
#include "app/uProductDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

class ProductDlgView : public SpecView {
public:
    explicit ProductDlgView(TProductDlg& model, QWidget* parent = nullptr)
        : SpecView(model, ProductDlgLayout(), ProductDlgBinding(model), parent) {}
};
