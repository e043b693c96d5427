/*
 * Shows the payments of a deal as a read-only table that grows with its rows instead of scrolling.
 * The constructor fixes the columns and the size rules once; setPayments() then replaces all rows
 * and recomputes the totals from the list it is given. No copy of the payments is kept, so a
 * changed list has to be passed in again.
 */
#include "multipaymentstable.h"

#include <common/utillity.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* amountItem(double value)
{
    auto* item = new QTableWidgetItem(Utillity::toAmountText(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// setItem() takes ownership of the items and deletes the one a cell held before, so rows can be
// written over freely.
void setRow(QTableWidget* table, int row, const QString& first, double toPay, double commission)
{
    table->setItem(row, 0, new QTableWidgetItem(first));
    table->setItem(row, 1, amountItem(toPay));
    table->setItem(row, 2, amountItem(commission));
}

} // namespace

MultiPaymentsTable::MultiPaymentsTable(QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(QObject::tr("Payments list"), this))
    , m_table(new QTableWidget(0, 3, this))
{
    setObjectName(QStringLiteral("MultiPaymentsTable"));
    m_caption->setObjectName(QStringLiteral("tableCaption"));
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("\u2116"), QObject::tr("Amount (rub)"), QObject::tr("Commission (rub)")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // The columns follow their texts and the table's width as laid out, and
    // the table is as high as its rows: every amount and the total show
    // whole; the page around it scrolls.
    QHeaderView* header = m_table->horizontalHeader();
    // The number column takes the width of its text and the two amount columns share what is left.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(m_caption);
    layout->addWidget(m_table);
}

MultiPaymentsTable::~MultiPaymentsTable() = default;

void MultiPaymentsTable::setPayments(const QList<Payment>& payments)
{
    m_table->clearContents();
    // One payment would make a total row that repeats it, so the row appears from two payments on:
    // three payments give four rows, none gives none.
    const bool withTotal = payments.size() > 1;
    m_table->setRowCount(payments.size() + (withTotal ? 1 : 0));

    double toPayTotal = 0;
    double commissionTotal = 0;
    for (int row = 0; row < payments.size(); ++row) {
        const Payment& payment = payments.at(row);
        // A payment's amount includes its commission: 105 with a commission of 5 shows as 100 and
        // 5, and both columns add up to 105.
        const double toPay = payment.amount - payment.commission;
        setRow(m_table, row, QString::number(row + 1), toPay, payment.commission);
        toPayTotal += toPay;
        commissionTotal += payment.commission;
    }
    if (withTotal)
        setRow(m_table, payments.size(), QObject::tr("Total"), toPayTotal, commissionTotal);
    // The height is fixed to the size hint, which changes with the rows, so the layout has to be
    // told to ask for it again.
    m_table->updateGeometry();
}

QTableWidget* MultiPaymentsTable::table() const
{
    return m_table;
}
