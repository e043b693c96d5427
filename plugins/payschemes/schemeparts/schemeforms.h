#pragma once

#include <QList>
#include <QString>

class AbstractPaymentProcess;
class BaseWidget;
class DialogWidget;
class FieldList;
class ImagePaymentFieldView;
class LabelFieldView;
class PaymentFieldListView;
class PaymentWidget;
class Provider;

// Form pieces that the payment schemes build alike. Texts come in translated
// by the scheme; anything that may come from the gateway or the catalogue is
// shown as plain text. Forms are made without parent: the view manager takes
// them once shown.
namespace SchemeForms {

enum class CloseButton { Shown, Hidden };

// A form that tells the operator something: the error icon, a title, a
// plain text, the main button with the text given and no side buttons; the
// close button as asked. Escape presses the close button when it is shown,
// else the main one.
DialogWidget* createMessageForm(const QString& title, const QString& text, const QString& buttonText,
                                CloseButton closeButton);

// A form that asks the operator a question: the question icon, a title, a
// plain text, the main button with yesText, the left button with noText
// and the close button. The caller connects the buttons.
DialogWidget* createQuestionForm(const QString& title, const QString& text, const QString& yesText,
                                 const QString& noText);

// A form that asks the operator to wait: createMessageForm() with the wait
// icon in place of the error icon. The caller puts it in the wait state.
DialogWidget* createWaitForm(const QString& title, const QString& text, const QString& buttonText,
                             CloseButton closeButton);

// A form for content of the scheme's own: a title, the main button with the
// text given and the close button; no side buttons, no icon. The caller puts
// the content in and connects it.
DialogWidget* createDialogForm(const QString& title, const QString& buttonText);

// The form a run shows when it ends well: the done icon, a title, a text,
// the main button with the text given; no side or close buttons. The caller
// connects the button.
DialogWidget* createDoneForm(const QString& title, const QString& text, const QString& buttonText);

// A captioned read-only row.
LabelFieldView* createLabelRow(const QString& caption, const QString& text);

// The provider's commission and amount hints in the currency given, one full
// stop between them even where the commission text ends with one.
QString providerHint(const Provider& provider, int currencyId);

// A payment form of the process's provider: the header with the
// provider's hint (providerHint()) in the operator's currency, its name and
// its icon; the main button with its text and the close button,
// no side buttons. The caller puts the content in and connects it.
PaymentWidget* createPaymentForm(const AbstractPaymentProcess& process, const QString& buttonText, bool boldName);

// The field list of a payment form. With the customer's phone or e-mail
// editor, showing the contact given, when the receipt needs one; what is
// entered there goes to the process.
PaymentFieldListView* createFieldList(AbstractPaymentProcess* process, bool withCustomerContact,
                                      const QString& customerContact = QString());

// Offers printing a precheck as the form's second button, with the text
// given, when the settings ask for prechecks; true when offered. The caller
// connects the button.
bool offerPrecheck(BaseWidget* form, const QString& buttonText);

// The image editors that the list shows for the image fields among fields,
// for the scheme to connect.
QList<ImagePaymentFieldView*> imageFieldViews(const PaymentFieldListView& list, const FieldList& fields);

} // namespace SchemeForms
