#include "schemeforms.h"

#include <common/provider.h>
#include <common/utillity.h>
#include <forms/abstractcommissioncalculator.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QLabel>
#include <QPixmap>

namespace SchemeForms {

DialogWidget* createErrorForm(const QString& title, const QString& text, const QString& buttonText)
{
    auto* form = new DialogWidget;
    form->setTitle(title);
    form->getTextLabel()->setTextFormat(Qt::PlainText);
    form->setText(text);
    form->setIcon(QPixmap(QStringLiteral(":/error.png")));
    form->setButtonText(buttonText);
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(false);
    return form;
}

LabelFieldView* createLabelRow(const QString& caption, const QString& text)
{
    auto* row = new LabelFieldView;
    row->setCaption(caption);
    row->textLabel()->setTextFormat(Qt::PlainText);
    row->setText(text);
    return row;
}

PaymentWidget* createPaymentForm(const AbstractPaymentProcess& process, const QString& buttonText, bool boldName)
{
    auto* form = new PaymentWidget;
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(true);
    form->setButtonText(buttonText);
    const Provider provider = process.provider();
    const int currency = process.userCurrencyId();
    form->setCommissionText(provider.getCommissionText(currency) + QStringLiteral(". ")
                            + provider.getAmountText(currency));
    form->setProviderName(provider.name, boldName);
    form->setProviderIcon(QPixmap(Utillity::getProviderIcon(provider.providerId)));
    return form;
}

PaymentFieldListView* createPayFieldList(AbstractPaymentProcess* process, bool withCustomerPhone)
{
    if (!withCustomerPhone)
        return new PaymentFieldListView;
    auto* list = new PaymentsFieldListViewWithCustomerPhone;
    QObject::connect(list, &PaymentsFieldListViewWithCustomerPhone::phoneOrEmailChanged,
                     process, &AbstractPaymentProcess::setCustomerPhoneOrEmail);
    return list;
}

void showAmount(CommissionCalculatorView* view, AbstractPaymentProcess& process,
                const AbstractCommissionCalculator& lower, double minimum, double maximum, double amount,
                bool writeAmount, bool writeToPay)
{
    if (!view)
        return;
    view->setAmountRange(minimum, maximum);
    view->setToPayRange(lower.toPayFor(minimum), lower.toPayFor(maximum));

    const double value = minimum > amount ? minimum : qMin(amount, maximum);
    const double toPay = lower.toPayFor(value);
    if (writeAmount)
        view->setAmount(value);
    if (writeToPay)
        view->setToPay(toPay);
    if (process.needShowProviderAmount()) {
        view->setProviderAmountText(process.convertDealerToProviderAmountStr(value, false));
        view->setProviderToPayText(process.convertDealerToProviderAmountStr(toPay, false));
    }
}

} // namespace SchemeForms
