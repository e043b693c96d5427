/*
 * Builds the forms, rows and field lists that the payment schemes share, as free functions that
 * keep no state. The question and wait forms start from createMessageForm() and swap its icon,
 * while the dialog and done forms are set up on their own. Payment forms take their header from
 * the process's provider, and createFieldList() can send the customer's contact back to the
 * process. Buttons are left unconnected, so the caller wires them to its own handlers.
 */
#include "schemeforms.h"

#include <common/provider.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <common/fieldlist.h>
#include <forms/basewidget.h>
#include <forms/dialogwidget.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/labelfieldview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QLabel>
#include <QPixmap>

namespace SchemeForms {

DialogWidget* createMessageForm(const QString& title, const QString& text, const QString& buttonText,
                                CloseButton closeButton)
{
    auto* form = new DialogWidget;
    form->setIcon(QPixmap(QStringLiteral(":/error.png")));
    form->setTitle(title);
    // A label left to detect the format by itself would render markup found in a message instead
    // of showing its characters.
    form->getTextLabel()->setTextFormat(Qt::PlainText);
    form->setText(text);
    form->setButtonText(buttonText);
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(closeButton == CloseButton::Shown);
    // Without the close button Escape presses the one button there is.
    if (closeButton == CloseButton::Hidden)
        form->setCancelButton(BaseWidget::CancelButton::Main);
    return form;
}

DialogWidget* createQuestionForm(const QString& title, const QString& text, const QString& yesText,
                                 const QString& noText)
{
    // Close stays available beside the two answers, so the caller has three signals to handle and
    // not two.
    DialogWidget* form = createMessageForm(title, text, yesText, CloseButton::Shown);
    form->setIcon(QPixmap(QStringLiteral(":/question.png")));
    form->setLeftButtonText(noText);
    // createMessageForm() hid this button; without showing it again the operator could not answer
    // no.
    form->setLeftButtonVisible(true);
    return form;
}

DialogWidget* createDialogForm(const QString& title, const QString& buttonText)
{
    // Not based on createMessageForm(), whose error icon and text the caller would have to undo.
    auto* form = new DialogWidget;
    form->setTitle(title);
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(true);
    form->setButtonText(buttonText);
    return form;
}

DialogWidget* createWaitForm(const QString& title, const QString& text, const QString& buttonText,
                             CloseButton closeButton)
{
    // Escape keeps the meaning createMessageForm() gave it: with the close button hidden it
    // presses the main button.
    DialogWidget* form = createMessageForm(title, text, buttonText, closeButton);
    form->setIcon(QPixmap(QStringLiteral(":/wait.png")));
    return form;
}

DialogWidget* createDoneForm(const QString& title, const QString& text, const QString& buttonText)
{
    auto* form = new DialogWidget;
    form->setTitle(title);
    // Side and close buttons are hidden, which leaves the main button to take the operator on;
    // until the caller connects it, the form leads nowhere.
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(false);
    form->setButtonText(buttonText);
    form->setIcon(QPixmap(QStringLiteral(":/done.png")));
    form->setText(text);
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

QString providerHint(const Provider& provider, int currencyId)
{
    QString commission = provider.getCommissionText(currencyId);
    // A currency's short name may close the commission text with its own
    // full stop ("руб.").
    if (!commission.endsWith(QLatin1Char('.')))
        commission += QLatin1Char('.');
    // A commission text of "2%" gives "2%. " before the amount text, while "10 руб." gains only
    // the space.
    return commission + QLatin1Char(' ') + provider.getAmountText(currencyId);
}

PaymentWidget* createPaymentForm(const AbstractPaymentProcess& process, const QString& buttonText, bool boldName)
{
    auto* form = new PaymentWidget;
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(true);
    form->setButtonText(buttonText);
    // One copy serves the hint, the name and the icon, so all three describe the same provider.
    const Provider provider = process.provider();
    form->setCommissionText(providerHint(provider, process.userCurrencyId()));
    form->setProviderName(provider.name, boldName);
    form->setProviderIcon(QPixmap(Utillity::getProviderIcon(provider.providerId)));
    return form;
}

PaymentFieldListView* createFieldList(AbstractPaymentProcess* process, bool withCustomerContact,
                                      const QString& customerContact)
{
    if (!withCustomerContact)
        return new PaymentFieldListView;
    auto* list = new PaymentsFieldListViewWithCustomerPhone;
    // Set before the signal is connected, so showing the initial contact does not come back to the
    // process as an edit.
    list->setCustomerPhoneOrEmail(customerContact);
    QObject::connect(list, &PaymentsFieldListViewWithCustomerPhone::phoneOrEmailChanged, process,
                     &AbstractPaymentProcess::setCustomerPhoneOrEmail);
    return list;
}

bool offerPrecheck(BaseWidget* form, const QString& buttonText)
{
    // A setting that is not a number converts to 0 and offers nothing; the form's second button is
    // then left as it was.
    if (Registry::setting(SettingKey::PrintPrecheck).toInt() <= 0)
        return false;
    form->setSecondButtonVisible(true);
    form->setSecondButtonText(buttonText);
    return true;
}

QList<ImagePaymentFieldView*> imageFieldViews(const PaymentFieldListView& list, const FieldList& fields)
{
    QList<ImagePaymentFieldView*> views;
    for (const Field& field : fields) {
        // The type is compared without regard to case, so "Image" and "IMAGE" count as well.
        if (field.type.toLower() != QLatin1String("image"))
            continue;
        // The cast gives null for a null view or one of another kind, and such a field is skipped.
        // The result can therefore be shorter than the number of image fields, and its positions
        // do not match those in fields.
        if (auto* view = qobject_cast<ImagePaymentFieldView*>(list.getPaymentFieldViewByName(field.name)))
            views.append(view);
    }
    return views;
}

} // namespace SchemeForms
