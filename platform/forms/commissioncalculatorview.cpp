#include "commissioncalculatorview.h"

#include "amountspinbox.h"
#include "doublespinboxfieldsview.h"

#include <common/utillity.h>

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

CommissionCalculatorView::CommissionCalculatorView(bool showCommission, QWidget* parent)
    : AbstractCommissionCalculatorView(parent)
{
    setObjectName(QStringLiteral("CommissionCalculatorView"));
    m_amountView = new DoubleSpinBoxFieldsView(this);
    m_amountView->setObjectName(QStringLiteral("amountView"));
    m_amountView->setCaption(tr("Amount with commission"));
    m_toPayView = new DoubleSpinBoxFieldsView(this);
    m_toPayView->setObjectName(QStringLiteral("toPayView"));
    m_toPayView->setCaption(tr("Amount to pay"));
    m_commissionLabel = new QLabel(this);
    m_commissionLabel->setObjectName(QStringLiteral("commissionLabel"));
    m_commissionLabel->setVisible(showCommission);

    auto* editors = new QHBoxLayout;
    editors->setSpacing(20);
    editors->addWidget(m_amountView, 1, Qt::AlignTop);
    editors->addWidget(m_toPayView, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(editors);
    layout->addWidget(m_commissionLabel);

    connect(amountSpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        m_amountOutOfRange = false;
        updateCommission();
        emit amountChanged(value);
    });
    connect(toPaySpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        m_toPayOutOfRange = false;
        updateCommission();
        emit toPayChanged(value);
    });
    connect(m_amountView, &DoubleSpinBoxFieldsView::inputChanged, this, [this] {
        updateCommission();
        if (reportTyped(amountEditor(), m_amountOutOfRange))
            emit amountChanged(amountEditor()->typedAmount(nullptr));
        emit inputChanged();
    });
    connect(m_toPayView, &DoubleSpinBoxFieldsView::inputChanged, this, [this] {
        updateCommission();
        if (reportTyped(toPayEditor(), m_toPayOutOfRange))
            emit toPayChanged(toPayEditor()->typedAmount(nullptr));
        emit inputChanged();
    });
    updateCommission();
}

bool CommissionCalculatorView::reportTyped(const AmountSpinBox* editor, bool& outOfRange)
{
    // An amount the editor takes comes with its value change; one out of
    // the range comes only as text, and so does the return to a value
    // taken before.
    bool number = false;
    editor->typedAmount(&number);
    if (!number)
        return false;
    if (!editor->hasAcceptableInput()) {
        outOfRange = true;
        return true;
    }
    return std::exchange(outOfRange, false);
}

CommissionCalculatorView::~CommissionCalculatorView() = default;

void CommissionCalculatorView::setAmount(double amount)
{
    const QSignalBlocker blocker(amountSpinBox());
    amountEditor()->showAmount(amount);
    m_amountView->updateMessage();
    updateCommission();
    emit inputChanged();
}

double CommissionCalculatorView::amount() const { return amountSpinBox()->value(); }

void CommissionCalculatorView::setAmountRange(double minimum, double maximum)
{
    bool typedTaken = false;
    {
        const QSignalBlocker blocker(amountSpinBox());
        typedTaken = amountEditor()->setAmountRange(minimum, maximum);
    }
    m_amountView->updateMessage();
    updateCommission();
    // An amount typed out of the old range and in the new one is the amount
    // now: its counterpart follows.
    if (typedTaken) {
        m_amountOutOfRange = false;
        emit amountChanged(amount());
    }
    emit inputChanged();
}

void CommissionCalculatorView::setToPay(double toPay)
{
    const QSignalBlocker blocker(toPaySpinBox());
    toPayEditor()->showAmount(toPay);
    m_toPayView->updateMessage();
    updateCommission();
    emit inputChanged();
}

double CommissionCalculatorView::toPay() const { return toPaySpinBox()->value(); }

void CommissionCalculatorView::setToPayRange(double minimum, double maximum)
{
    bool typedTaken = false;
    {
        const QSignalBlocker blocker(toPaySpinBox());
        typedTaken = toPayEditor()->setAmountRange(minimum, maximum);
    }
    m_toPayView->updateMessage();
    updateCommission();
    if (typedTaken) {
        m_toPayOutOfRange = false;
        emit toPayChanged(toPay());
    }
    emit inputChanged();
}

double CommissionCalculatorView::totalAmount() const { return amount(); }

double CommissionCalculatorView::commission() const { return amount() - toPay(); }

void CommissionCalculatorView::finishSetup()
{
    amountSpinBox()->setFocus(Qt::OtherFocusReason);
    amountSpinBox()->selectAll();
}

void CommissionCalculatorView::setProviderAmountText(const QString& text)
{
    m_amountView->setDescription(text, QString());
}

void CommissionCalculatorView::setProviderToPayText(const QString& text)
{
    m_toPayView->setDescription(text, QString());
}

bool CommissionCalculatorView::hasAcceptableInput() const
{
    return m_amountView->hasAcceptableInput() && m_toPayView->hasAcceptableInput();
}

QDoubleSpinBox* CommissionCalculatorView::amountSpinBox() const { return m_amountView->doubleSpinBox(); }
QDoubleSpinBox* CommissionCalculatorView::toPaySpinBox() const { return m_toPayView->doubleSpinBox(); }
QString CommissionCalculatorView::commissionText() const { return m_commissionLabel->text(); }

AmountSpinBox* CommissionCalculatorView::amountEditor() const
{
    return static_cast<AmountSpinBox*>(amountSpinBox());
}

AmountSpinBox* CommissionCalculatorView::toPayEditor() const
{
    return static_cast<AmountSpinBox*>(toPaySpinBox());
}

void CommissionCalculatorView::updateCommission()
{
    // The figures as shown, also while one is out of its range.
    bool amountShown = false;
    bool toPayShown = false;
    const double shownAmount = amountEditor()->typedAmount(&amountShown);
    const double shownToPay = toPayEditor()->typedAmount(&toPayShown);
    const double shownCommission = amountShown && toPayShown ? shownAmount - shownToPay : commission();
    m_commissionLabel->setText(tr("Commission: %1").arg(Utillity::toAmountText(shownCommission)));
}
