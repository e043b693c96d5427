// The information form of the GIS GMP scheme: the bills found and the
// details of the one chosen.

#include "gisgmpscheme.h"

#include <schemeparts/schemeforms.h>

#include <common/gatewayamount.h>
#include <common/utillity.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

#include <QDateTime>

namespace {

const QString billNumberName = QStringLiteral("bill_number");

// A date and time of the gateway as a date ("dd.MM.yyyy"); anything else
// as it came.
QString shownDate(const QString& value)
{
    // Text that is not in ISO form gives an invalid date and is returned untouched, so the
    // operator still sees what the gateway sent.
    const QDateTime date = QDateTime::fromString(value, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : value;
}

bool sameName(const QString& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds the bill list and the empty detail rows, lets showBillInfo() fill them for the first
// bill, and then puts them on a form whose Next button depends on that bill. onCheckingComplete()
// calls it only when there is at least one bill.
void GisgmpScheme::showInfoForm()
{
    const QStringList numbers = bills.numbers();
    // The first number in character-code order, where "10" comes before "9"; value(0) would give
    // an empty string for an empty list.
    selectedBillNumber = numbers.value(0);

    Field billField;
    billField.name = billNumberName;
    billField.caption = tr("Номер задолженности", "bill_number");
    billField.type = QStringLiteral("list");
    billField.required = false;
    billField.minLength = 0;
    billField.maxLength = 0;
    billField.defaultValue = selectedBillNumber;
    billField.value = selectedBillNumber;
    // Each number serves as both parts of its variant, so the value the list reports back is the
    // key that bills.bill() expects.
    for (const QString& number : numbers)
        billField.variants << Attribute(number, number);
    FieldList choice;
    choice.addField(billField);

    infoView = new PaymentFieldListView;
    infoView->addPaymentFieldList(choice);
    billDateRow = addLabelField(tr("Дата создания", "bill_date"), QString());
    infoView->addFieldView(billDateRow);
    chargeAmountRow = addLabelField(tr("Размер задолженности", "charge_amount"), QString());
    infoView->addFieldView(chargeAmountRow);
    billExpiredRow = addLabelField(tr("Оплатить задолженность до", "bill_expiredate"), QString());
    infoView->addFieldView(billExpiredRow);
    billForRow = addLabelField(tr("Назначение платежа", "BillFor"), QString());
    infoView->addFieldView(billForRow);
    treasureBranchRow = addLabelField(tr("Получатель платежа", "TreasureBranch"), QString());
    infoView->addFieldView(treasureBranchRow);
    infoView->setStyleSheet(QStringLiteral("#FieldView  #input {font-size: 26px; padding-left: 20px;}"));

    // Needs the rows made above, and settles m_billRefusal for the Next button below. The new form
    // does not exist yet, so the button is set separately once it does.
    showBillInfo(bills.bill(selectedBillNumber));
    connect(infoView, &PaymentFieldListView::paymentFieldChanged, this, &GisgmpScheme::onInfoFieldChanged);

    infoForm = SchemeForms::createPaymentForm(*this, tr("Next"), false);
    infoForm->setContentWidget(infoView, false);
    infoForm->setButtonEnable(m_billRefusal.isEmpty());
    connect(infoForm, &BaseWidget::closeButtonClicked, this, &GisgmpScheme::onClose);
    connect(infoForm, &BaseWidget::buttonClicked, this, &GisgmpScheme::onNextClick);
    showWidget(infoForm);
}

LabelFieldView* GisgmpScheme::addLabelField(QString caption, QString text)
{
    return SchemeForms::createLabelRow(caption, text);
}

// Follows the operator's choice in the bill list. The number is kept because showPayForm() reads
// it; one that is not among the bills yields an empty bill, which showBillInfo() treats as one
// that cannot be paid.
void GisgmpScheme::onInfoFieldChanged(QString name, QString value)
{
    if (name != billNumberName)
        return;
    selectedBillNumber = value;
    showBillInfo(bills.bill(value));
}

// Shows one bill and decides whether it can be paid. Besides the rows it sets the editor's range
// and m_billRefusal, on which the Next button, onNextClick() and onPayClick() rely, so it has to
// run for each newly chosen bill.
void GisgmpScheme::showBillInfo(BillInfo bill)
{
    flowLog.info(Q_FUNC_INFO);
    // Every bill starts from empty rows and no amount: nothing of the bill
    // shown before may stay, least of all its amount.
    setEditorRange(0, 0);
    // The refusal is the starting point and is lifted only by a readable charge above zero; a bill
    // with no ChargeAmount at all therefore stays refused.
    m_billRefusal = tr("The bill has no amount and cannot be paid");
    for (LabelFieldView* row : {billDateRow, chargeAmountRow, billExpiredRow, billForRow, treasureBranchRow}) {
        if (row)
            row->setText(QString());
    }
    // Cleared here because the end of the method sets a description only when it has one; the last
    // bill's discount would otherwise remain.
    if (chargeAmountRow)
        chargeAmountRow->setDescription(QString(), QString());

    // Collects the discount whichever of its two attributes comes first: the size is put in front
    // of the text and the date is added behind it, so both orders read as size, then date.
    QString discount;
    for (const Attribute& attribute : qAsConst(bill)) {
        const QString& name = attribute.name;
        if (sameName(name, "ChargeAmount")) {
            const GatewayAmount chargeAmount = GatewayAmount::read(attribute.value);
            // An amount that cannot be read is shown as it came, while the zero range and the
            // refusal set above stay in force.
            if (!chargeAmount.isRead()) {
                if (chargeAmountRow)
                    chargeAmountRow->setText(attribute.value);
                continue;
            }
            // The bill is paid as it stands: the editor holds its amount with
            // commission on top, never raised to the provider's limits, never
            // commission alone.
            const double charge = chargeAmount.value();
            // A charge of 1000 with a commission of 20 gives a range from 1020 to 1020, which
            // leaves the operator no other sum to enter.
            const double amount = charge + upperCalculator().commissionFor(charge);
            setEditorRange(amount, amount);
            // Tests the charge itself and not the sum, because a commission on a zero charge could
            // make the sum positive.
            m_billRefusal = chargeAmount.cents() > 0 ? QString() : tr("Nothing is due on this bill");
            if (chargeAmountRow)
                chargeAmountRow->setText(Utillity::currencyToString(userCurrencyId(), charge, false, false));
        } else if (sameName(name, "BillDate")) {
            if (billDateRow)
                billDateRow->setText(shownDate(attribute.value));
        } else if (sameName(name, "BillExpired")) {
            if (billExpiredRow)
                billExpiredRow->setText(shownDate(attribute.value));
        } else if (sameName(name, "BillFor")) {
            if (billForRow)
                billForRow->setText(attribute.value);
        } else if (sameName(name, "TreasureBranch")) {
            if (treasureBranchRow)
                treasureBranchRow->setText(attribute.value);
        } else if (sameName(name, "DiscountSize")) {
            discount = tr("сумма с учетом скидки") + QLatin1Char(' ') + attribute.value + QLatin1Char('%')
                       + discount;
        } else if (sameName(name, "DiscountDate")) {
            discount += QLatin1Char(' ') + tr("при оплате до") + QLatin1Char(' ') + shownDate(attribute.value);
        }
    }
    // Waits until the loop has ended: the attributes come in the answer's order, so neither the
    // refusal nor the discount is settled before the last one.
    if (chargeAmountRow) {
        // Why the bill cannot be paid matters more than its discount.
        const QString description = m_billRefusal.isEmpty() ? discount : m_billRefusal;
        if (!description.isEmpty())
            chargeAmountRow->setDescription(description, QString());
    }
    // Matters when the operator switches bills on the open form; showInfoForm() sets the button
    // itself for the first bill.
    if (infoForm)
        infoForm->setButtonEnable(m_billRefusal.isEmpty());
}
