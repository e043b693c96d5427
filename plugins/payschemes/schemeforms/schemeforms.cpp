/*
 * Builds the message form and the field list that payment schemes share and hands them back
 * unshown. The caller connects the message form's buttons; the field list's link to the process is
 * made here.
 */
#include "schemeforms.h"

#include <forms/dialogwidget.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QLabel>
#include <QPixmap>

namespace SchemeForms {

DialogWidget* createMessageForm(const QString& title, const QString& text, const QString& buttonText)
{
    auto* form = new DialogWidget;
    form->setIcon(QPixmap(QStringLiteral(":/error.png")));
    form->setTitle(title);
    // Set before the text goes in, so that markup in a gateway's answer appears as typed
    // characters.
    form->getTextLabel()->setTextFormat(Qt::PlainText);
    form->setText(text);
    form->setButtonText(buttonText);
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    return form;
}

PaymentFieldListView* createFieldList(AbstractPaymentProcess* process, bool withCustomerContact,
                                      const QString& customerContact)
{
    if (!withCustomerContact)
        return new PaymentFieldListView;
    auto* list = new PaymentsFieldListViewWithCustomerPhone;
    list->setCustomerPhoneOrEmail(customerContact);
    // Connected after the contact is put in, so filling the editor does not send the contact back
    // to the process.
    QObject::connect(list, &PaymentsFieldListViewWithCustomerPhone::phoneOrEmailChanged, process,
                     &AbstractPaymentProcess::setCustomerPhoneOrEmail);
    return list;
}

} // namespace SchemeForms
