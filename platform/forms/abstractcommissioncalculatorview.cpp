#include "abstractcommissioncalculatorview.h"

AbstractCommissionCalculatorView::AbstractCommissionCalculatorView(QWidget* parent)
    : QWidget(parent)
{
}

AbstractCommissionCalculatorView::~AbstractCommissionCalculatorView() = default;
