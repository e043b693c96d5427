/*
 * Supplies the view's few non-abstract members; input counts as acceptable unless a derived view
 * overrides that.
 */
#include "abstractcommissioncalculatorview.h"

AbstractCommissionCalculatorView::AbstractCommissionCalculatorView(QWidget* parent)
    : QWidget(parent)
{
}

AbstractCommissionCalculatorView::~AbstractCommissionCalculatorView() = default;

bool AbstractCommissionCalculatorView::hasAcceptableInput() const { return true; }
