/*
 * Checks what was typed in a payment form before it is used. The checksum works on the bare text,
 * and the form check applies it on top of each field's own check, writing the outcome into the
 * editors as it goes.
 */
#include "accountcheck.h"

#include <forms/abstractpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>

namespace AccountCheck {

bool isValidAccount(const QString& account)
{
    int sum = 0;
    for (int position = 0; position < account.size(); ++position) {
        const QChar character = account.at(position);
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return false;
        int digit = character.unicode() - '0';
        // For "59" the 5 doubles to 10 and counts as 1, and with the 9 the sum is 10, so it
        // passes; "58" gives 9 and fails.
        if (position % 2 == 0) {
            digit *= 2;
            if (digit >= 10)
                digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

bool checkFields(PaymentFieldListView* view, const QString& notValidText)
{
    if (!view)
        return false;
    // The loop can turn this to false but not back to true.
    bool result = view->isValid();
    for (AbstractPaymentFieldView* editor : view->fieldViews()) {
        const Field field = editor->paymentField();
        QString error;
        if (!field.check(error)) {
            editor->setMessage(error, QString());
            continue;
        }
        // A number that passes again loses its mark.
        editor->setMarked(false, QString());
        if (field.name == QLatin1String("account") && !isValidAccount(field.value)) {
            editor->setMarked(true, notValidText);
            editor->setMessage(notValidText, QString());
            result = false;
        } else {
            editor->setMessage(QString(), QString());
        }
    }
    return result;
}

} // namespace AccountCheck
