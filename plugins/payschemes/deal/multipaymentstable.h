#pragma once

#include <common/payment.h>

#include <QList>
#include <QWidget>

class QLabel;
class QTableWidget;

// The payments of a split deal: number, to-pay part and commission of each,
// and a total row when there are two or more. Amounts are shown to the cent
// as the payments carry them, without trailing zeros; the table is as high
// as its rows and its columns fit their texts.
class MultiPaymentsTable : public QWidget
{
public:
    explicit MultiPaymentsTable(QWidget* parent = nullptr);
    ~MultiPaymentsTable() override;

    void setPayments(const QList<Payment>& payments);
    QTableWidget* table() const;

private:
    QLabel* m_caption = nullptr;
    QTableWidget* m_table = nullptr;
};
