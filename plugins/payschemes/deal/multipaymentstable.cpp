#include "multipaymentstable.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

void setRow(QTableWidget* table, int row, const QString& first, double toPay, double commission)
{
    table->setItem(row, 0, new QTableWidgetItem(first));
    table->setItem(row, 1, new QTableWidgetItem(number(toPay)));
    table->setItem(row, 2, new QTableWidgetItem(number(commission)));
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
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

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
    const bool withTotal = payments.size() > 1;
    m_table->setRowCount(payments.size() + (withTotal ? 1 : 0));

    double toPayTotal = 0;
    double commissionTotal = 0;
    for (int row = 0; row < payments.size(); ++row) {
        const Payment& payment = payments.at(row);
        const double toPay = payment.amount - payment.commission;
        setRow(m_table, row, QString::number(row + 1), toPay, payment.commission);
        toPayTotal += toPay;
        commissionTotal += payment.commission;
    }
    if (withTotal)
        setRow(m_table, payments.size(), QObject::tr("Total"), toPayTotal, commissionTotal);

    const int width = m_table->width();
    m_table->setColumnWidth(0, int(width * 0.1));
    m_table->setColumnWidth(1, int(width * 0.2));
    m_table->setColumnWidth(2, int(width * 0.2));
}

QTableWidget* MultiPaymentsTable::table() const
{
    return m_table;
}
