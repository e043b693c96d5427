#pragma once

#include <deal/multipaymentstable.h>
#include <deal/splitpaymentwidget.h>

// The payments table of the Velmont edition, named its own way.
class VelmontPaymentsTable : public MultiPaymentsTable
{
public:
    explicit VelmontPaymentsTable(QWidget* parent = nullptr);
};

// The amount page of the Velmont edition, with its own payments table.
class VelmontPaymentWidget : public SplitPaymentWidget
{
public:
    explicit VelmontPaymentWidget(QWidget* parent = nullptr);
};
