/*
 * Lets the operator enter a deal amount and a payment limit, and shows the split made from them.
 * It does no splitting itself: the owner listens to the spin boxes, computes the payments and
 * hands them back through setPayments(). An editor's text can run ahead of its taken value, and
 * the checks here compare the two to decide whether the table may show the split and whether there
 * is something to take.
 */
#include "splitpaymentwidget.h"

#include "multipaymentstable.h"

#include <common/utillity.h>
#include <forms/doublespinboxfieldsview.h>

#include <QDoubleSpinBox>
#include <QVBoxLayout>

SplitPaymentWidget::SplitPaymentWidget(QWidget* parent)
    : SplitPaymentWidget(new MultiPaymentsTable, parent)
{
}

// The widgets are created without a parent; the layout puts the editors and the table under
// contentWidget, which goes to the page. The table passed in must therefore be new and not owned
// elsewhere.
SplitPaymentWidget::SplitPaymentWidget(MultiPaymentsTable* table, QWidget* parent)
    : PaymentWidget(parent)
    , contentWidget(new QWidget)
    , paymentsTable(table)
    , dealAmountView(new DoubleSpinBoxFieldsView)
    , maxPaymentAmountView(new DoubleSpinBoxFieldsView)
{
    dealAmountView->setCaption(QObject::tr("Deal amount"));
    maxPaymentAmountView->setCaption(QObject::tr("Max payment amount"));
    dealAmountSpinBox()->setKeyboardTracking(false);
    maxPaymentAmountSpinBox()->setKeyboardTracking(false);

    auto* layout = new QVBoxLayout(contentWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(dealAmountView);
    layout->addWidget(maxPaymentAmountView);
    layout->addWidget(paymentsTable);
    // The payments of a large deal are longer than the page: it scrolls.
    setContentWidget(contentWidget, true);
    // Typing does not bring a new split, so the table follows the editors' input as well as
    // setPayments().
    for (DoubleSpinBoxFieldsView* view : {dealAmountView, maxPaymentAmountView})
        QObject::connect(view, &DoubleSpinBoxFieldsView::inputChanged, this, [this] { updateTable(); });
}

SplitPaymentWidget::~SplitPaymentWidget() = default;

QDoubleSpinBox* SplitPaymentWidget::dealAmountSpinBox() const
{
    return dealAmountView->doubleSpinBox();
}

QDoubleSpinBox* SplitPaymentWidget::maxPaymentAmountSpinBox() const
{
    return maxPaymentAmountView->doubleSpinBox();
}

bool SplitPaymentWidget::hasAcceptableAmounts() const
{
    return dealAmountSpinBox()->hasAcceptableInput() && maxPaymentAmountSpinBox()->hasAcceptableInput();
}

namespace {

// The amount an editor shows, taken or not.
double shownAmount(const QDoubleSpinBox* box)
{
    // cleanText() is the text without prefix and suffix. While 8000 is typed over a taken 100,
    // this gives 8000 and value() still gives 100.
    return box->valueFromText(box->cleanText());
}

} // namespace

bool SplitPaymentWidget::hasAmountsToSplit() const
{
    if (!hasAcceptableAmounts())
        return false;
    for (QDoubleSpinBox* box : {dealAmountSpinBox(), maxPaymentAmountSpinBox()}) {
        // A range that starts at 0 makes 0 acceptable input, but it gives no payment to split
        // into.
        if (Utillity::toCents(shownAmount(box)) <= 0)
            return false;
    }
    return true;
}

bool SplitPaymentWidget::hasAmountsNotTaken() const
{
    for (QDoubleSpinBox* box : {dealAmountSpinBox(), maxPaymentAmountSpinBox()}) {
        // Compared in whole cents, so tiny differences between doubles do not count as a new
        // amount.
        if (box->hasAcceptableInput() && Utillity::toCents(shownAmount(box)) != Utillity::toCents(box->value()))
            return true;
    }
    return false;
}

void SplitPaymentWidget::takeTypedAmounts()
{
    // A text that is no amount stays as typed: the spin box would put it on a limit.
    for (QDoubleSpinBox* box : {dealAmountSpinBox(), maxPaymentAmountSpinBox()}) {
        if (box->hasAcceptableInput())
            box->interpretText();
    }
}

// The payments are kept even while the table stays empty, so updateTable() can show them again
// once the texts match the taken amounts.
void SplitPaymentWidget::setPayments(const QList<Payment>& payments)
{
    m_payments = payments;
    updateTable();
}

void SplitPaymentWidget::updateTable()
{
    // The split of other amounts than those shown would read as what is
    // paid: beside a refused amount, or one not taken yet, there is none.
    const bool split = hasAcceptableAmounts() && !hasAmountsNotTaken();
    paymentsTable->setPayments(split ? m_payments : QList<Payment>());
}

QList<Payment> SplitPaymentWidget::payments() const
{
    return m_payments;
}

// Moving the focus on also makes the editor that loses it take its text.
void SplitPaymentWidget::selectNext(bool first)
{
    QDoubleSpinBox* deal = dealAmountSpinBox();
    QDoubleSpinBox* largest = maxPaymentAmountSpinBox();
    if (first || (!deal->hasFocus() && !largest->hasFocus())) {
        deal->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (deal->hasFocus()) {
        largest->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The limit editor still has the focus here, so its text may not be taken yet; whoever handles
    // the button has to call takeTypedAmounts() first.
    if (buttonIsVisible() && isButtonEnable())
        emit buttonClicked();
}
