/*
 * Gives the payments table its own object name and builds the amount page around that table.
 */
#include "velmontwidgets.h"

VelmontPaymentsTable::VelmontPaymentsTable(QWidget* parent)
    : MultiPaymentsTable(parent)
{
    setObjectName(QStringLiteral("VelmontPaymentsTable"));
}

VelmontPaymentWidget::VelmontPaymentWidget(QWidget* parent)
    : SplitPaymentWidget(new VelmontPaymentsTable, parent)
{
}
