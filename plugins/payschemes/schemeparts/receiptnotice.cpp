#include "receiptnotice.h"

#include "schemeforms.h"

#include <forms/dialogwidget.h>
#include <operationflow/operationflow.h>

#include <QCoreApplication>

namespace ReceiptNotice {

void finish(OperationFlow& process, bool printed, const QString& notPrinted, int finishDelayMs)
{
    if (printed) {
        process.delayedFinish(finishDelayMs);
        return;
    }
    DialogWidget* notice = SchemeForms::createMessageForm(
        QCoreApplication::translate("ReceiptNotice", "Receipt not printed"), notPrinted,
        QCoreApplication::translate("ReceiptNotice", "Close"), SchemeForms::CloseButton::Hidden);
    QObject::connect(notice, &BaseWidget::buttonClicked, &process, [notice, &process] {
        // One finish, whatever the clicks.
        if (!notice->isButtonEnable())
            return;
        notice->setButtonEnable(false);
        process.delayedFinish(0);
    });
    process.showWidget(notice);
}

QString paymentReceiptNotPrinted()
{
    return QCoreApplication::translate("ReceiptNotice",
                                       "The payment is made, but its receipt was not printed: the receipt template "
                                       "is missing or cannot be read. Print its copy from the payment's details.");
}

} // namespace ReceiptNotice
