/*
 * Leads the operator from an input form through two parallel checks to a result or error form, and
 * hands the entered data back at the end. The members hold what was typed, so each new input form
 * is filled from them. The two info pointers join the checks: whichever answer comes second finds
 * the other one set and shows the result. Every way out goes through finishProcess(), which acts
 * only while the process is active, stops it, sets the output and then signals the end.
 */
#include "checkordalis.h"

#include "ordalisapi.h"

#include <schemeparts/schemeforms.h>

#include <common/abstractsetting.h>
#include <common/customervalues.h>
#include <common/field.h>
#include <common/registry.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <operationflow/flowlog.h>

#include <QLabel>
#include <QStringList>
#include <QVariantMap>

namespace {

// The enter-data form waits this long for both answers.
const int checkWaitSeconds = 60;
// Serves both to show the birth date and to read it back, so the mask and pattern of the date
// field have to agree with it.
const QString enteredDateFormat = QStringLiteral("dd.MM.yyyy");

// The length limits of 1 to 255 are defaults; the birth date and passport fields replace them
// after the call.
Field textField(const QString& name, const QString& caption, bool required, const QString& value)
{
    Field field;
    field.name = name;
    field.caption = caption;
    field.type = QStringLiteral("text");
    field.required = required;
    field.minLength = 1;
    field.maxLength = 255;
    field.value = value;
    return field;
}

} // namespace

CheckOrdalis::CheckOrdalis()
    : OperationFlow(nullptr)
{
    QString key;
    QString url;
    // Without registered settings both strings stay empty, and the service object is still made.
    if (const QSharedPointer<AbstractSetting> settings = Registry::settings()) {
        key = settings->getValue(SettingKey::CounterpartyServiceKey);
        url = settings->getValue(SettingKey::CounterpartyServiceUrl);
    }
    api = new OrdalisAPI(url, key, this);
    connect(api, &OrdalisAPI::passportChecked, this, &CheckOrdalis::onPassportChecked);
    connect(api, &OrdalisAPI::fizBankrotChecked, this, &CheckOrdalis::onFizBankrotChecked);
}

CheckOrdalis::~CheckOrdalis() = default;

bool CheckOrdalis::start()
{
    flowLog.info(Q_FUNC_INFO);
    setOutputData(QVariant());
    // This object serves run after run, so the checks in flight, the typed values and the earlier
    // answers all have to go before the new input is read.
    api->dropPendingChecks();
    passport.clear();
    firstName.clear();
    lastName.clear();
    middleName.clear();
    birthDate = QDate();
    passportInfo.reset();
    fizBankrotInfo.reset();

    if (!inputData().isNull()) {
        const QVariantMap input = inputData().toMap();
        // A key missing from the input leaves its member empty, as cleared above.
        const auto take = [&input](const char* key, QString& member) {
            const auto found = input.constFind(QLatin1String(key));
            if (found != input.constEnd())
                member = found->toString();
        };
        take("passport", passport);
        take("fname", firstName);
        take("mname", middleName);
        take("lname", lastName);
        const auto date = input.constFind(QStringLiteral("birthDate"));
        if (date != input.constEnd())
            birthDate = date->toDate();
    }
    setActive(true);
    showEnterDataForm();
    return true;
}

bool CheckOrdalis::stop()
{
    flowLog.info(Q_FUNC_INFO);
    setInputData(QVariant());
    // A reply that comes after the end must not show a form.
    api->dropPendingChecks();
    setActive(false);
    return true;
}

// Builds a new form on each call, filled from the members. That is how "Back" on the result and
// error forms returns to the values already typed.
void CheckOrdalis::showEnterDataForm()
{
    fieldListView = new PaymentFieldListView;
    fieldListView->addPaymentField(textField(QStringLiteral("LastName"), tr("Enter last name"), true, lastName));
    fieldListView->addPaymentField(textField(QStringLiteral("FirstName"), tr("Enter first name"), true, firstName));
    fieldListView->addPaymentField(
        textField(QStringLiteral("MiddleName"), tr("Enter middle name"), false, middleName));
    // An invalid date turns into an empty string, so the optional field starts blank when no birth
    // date is known.
    Field birth = textField(QStringLiteral("BirthDate"), tr("Enter date of birth"), false,
                            birthDate.toString(enteredDateFormat));
    birth.type = QStringLiteral("date");
    birth.format = QStringLiteral("00.00.0000;1;.");
    birth.regexp = QStringLiteral("^[0-9]{2}.((0[1-9])|(1[012])).\\d{4}$");
    birth.maxLength = 128;
    fieldListView->addPaymentField(birth);
    Field passportField =
        textField(QStringLiteral("Passport"), tr("Enter passport serial and number"), true, passport);
    passportField.format = QStringLiteral("99 99 № 999 999;0;*");
    passportField.minLength = 10;
    passportField.maxLength = 15;
    fieldListView->addPaymentField(passportField);
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged, this, &CheckOrdalis::onFieldChanged);

    enterDataForm = new DialogWidget;
    enterDataForm->setTitle(tr("Check client"));
    enterDataForm->setButtonText(tr("Check"));
    enterDataForm->setLeftButtonVisible(false);
    enterDataForm->setRightButtonVisible(false);
    enterDataForm->setCloseButtonVisible(true);
    enterDataForm->setContentWidget(fieldListView, false);
    // Values handed in through the input may already be valid, in which case the check can be
    // started without any edit.
    enterDataForm->setButtonEnable(fieldListView->isValid());
    // Closed while the check runs, it ends the run with what was typed.
    enterDataForm->setCloseGivesUpInput(true);
    connect(enterDataForm, &BaseWidget::buttonClicked, this, &CheckOrdalis::onFieldEnterComplete);
    connect(enterDataForm, &BaseWidget::closeButtonClicked, this, &CheckOrdalis::onClose);
    showWidget(enterDataForm);
}

// Copies each edit into its member at once, since the requests, the next input form and the output
// all read the members and not the form. Birth date text that does not parse leaves an invalid
// QDate.
void CheckOrdalis::onFieldChanged(QString name, QString value)
{
    if (name == QLatin1String("FirstName"))
        firstName = value;
    else if (name == QLatin1String("LastName"))
        lastName = value;
    else if (name == QLatin1String("MiddleName"))
        middleName = value;
    else if (name == QLatin1String("Passport"))
        passport = value;
    else if (name == QLatin1String("BirthDate"))
        birthDate = QDate::fromString(value, enteredDateFormat);
    if (enterDataForm && fieldListView)
        enterDataForm->setButtonEnable(fieldListView->isValid());
}

void CheckOrdalis::onFieldEnterComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // Enter on invalid fields, or a second click while waiting, checks nothing.
    if (!enterDataForm || !enterDataForm->isButtonEnable())
        return;
    // Both answers are forgotten before the new requests. Otherwise an old passport answer would
    // pair with the new bankruptcy answer, and the result form would appear before the second
    // check is back.
    fizBankrotInfo.reset();
    passportInfo.reset();
    // As typed and shown: the service's refusal may echo either.
    CustomerValues::remember(fieldListView->fields());
    enterDataForm->setWaitState(true, checkWaitSeconds);
    api->checkPassport(passport);
    api->checkFizBankrot(lastName, firstName, middleName, birthDate);
}

void CheckOrdalis::onPassportChecked(Reply<PassportInfo> passportReply)
{
    // A failure shows the error form without waiting for the other check. The pointer of the
    // failed check stays null, so a later success of the other one is stored but opens no result
    // form.
    if (!passportReply.success) {
        showErrorForm(passportReply.errorMessage);
        return;
    }
    passportInfo.reset(new PassportInfo(passportReply.data));
    if (fizBankrotInfo)
        showResultForm();
}

void CheckOrdalis::onFizBankrotChecked(Reply<FizBankrotInfoList> fizBankrotReply)
{
    if (!fizBankrotReply.success) {
        showErrorForm(fizBankrotReply.errorMessage);
        return;
    }
    // Stored even when the list is empty: a null pointer means no answer yet, an empty list means
    // that no record was found.
    fizBankrotInfo.reset(new FizBankrotInfoList(fizBankrotReply.data));
    if (passportInfo)
        showResultForm();
}

QString CheckOrdalis::resultText() const
{
    QString text = tr("<b>Checking result</b><br><br>");
    if (passportInfo)
        text += passportInfo->isInvalid ? tr("Passport is <b>NOT</b> valid<br><br>") : tr("Passport is valid<br><br>");
    if (fizBankrotInfo) {
        if (fizBankrotInfo->isEmpty())
            text += tr("Customer is not found in the database of bankrupts");
        else
            text += tr("List of bankrupts:<br>");
        // One pass over escaped values: nothing the service sends is read
        // as markup or as a further placeholder.
        for (const FizBankrotInfo& record : qAsConst(*fizBankrotInfo)) {
            // The arg() call with several strings replaces all placeholders together, so a name
            // containing "%2" is shown as it is and does not take in the birth date. Escaping
            // turns "<b>" into "&lt;b&gt;", which the rich text label shows as plain characters.
            text += tr("%1  %2  INN: %3  Snils: %4 Date: %5<br>")
                        .arg(record.fio.toHtmlEscaped(), record.birthDate.toHtmlEscaped(), record.inn.toHtmlEscaped(),
                             record.snils.toHtmlEscaped(), record.date.toHtmlEscaped());
        }
    }
    return text;
}

void CheckOrdalis::showResultForm()
{
    auto* form = new DialogWidget;
    form->setTitle(tr("Checking result"));
    form->getTextLabel()->setTextFormat(Qt::RichText);
    form->setText(resultText());
    form->setButtonText(tr("Next"));
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(false);
    // "Next" ends the process with success whatever the checks found; an invalid passport or a
    // bankruptcy record is only shown to the operator.
    connect(form, &BaseWidget::buttonClicked, this, &CheckOrdalis::onFinish);
    connect(form, &BaseWidget::leftButtonClicked, this, &CheckOrdalis::showEnterDataForm);
    resultForm = form;
    showWidget(form);
}

void CheckOrdalis::showErrorForm(const QString& errorMsg)
{
    flowLog.info(Q_FUNC_INFO, errorMsg);
    // Shown as plain text: a reply body (an HTML page) shows as its source.
    DialogWidget* form = SchemeForms::createMessageForm(tr("Error"), errorMsg, tr("Close"),
                                                        SchemeForms::CloseButton::Hidden);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    form->setRightButtonVisible(true);
    form->setRightButtonText(tr("Skip"));
    form->setCloseButtonVisible(true);
    // The main button and the close button both end the process as failed. "Skip" ends it with
    // success, and "Back" keeps it running with a new input form.
    connect(form, &BaseWidget::buttonClicked, this, &CheckOrdalis::onClose);
    connect(form, &BaseWidget::leftButtonClicked, this, &CheckOrdalis::showEnterDataForm);
    connect(form, &BaseWidget::rightButtonClicked, this, &CheckOrdalis::onSkip);
    connect(form, &BaseWidget::closeButtonClicked, this, &CheckOrdalis::onClose);
    errorForm = form;
    showWidget(form);
}

void CheckOrdalis::onSkip()
{
    // finishProcess() has the same guard, but the log entry is written before it is reached, so a
    // click after the end must be stopped here.
    if (!isActive())
        return;
    QStringList skipped;
    // A null pointer marks a check without a successful answer at this moment. If the passport
    // check failed and the bankruptcy answer is in, only "passport" is logged.
    if (!passportInfo)
        skipped << QStringLiteral("passport");
    if (!fizBankrotInfo)
        skipped << QStringLiteral("bankruptcy");
    flowLog.info(Q_FUNC_INFO, QStringLiteral("Operator %1 went on without the check: %2")
                                  .arg(QString::number(userId()), skipped.join(QStringLiteral(", "))));
    onFinish();
}

void CheckOrdalis::onFinish()
{
    finishProcess(true);
}

void CheckOrdalis::onClose()
{
    finishProcess(false);
}

void CheckOrdalis::finishProcess(bool success)
{
    // A form left on screen after the end finishes nothing again.
    if (!isActive())
        return;
    flowLog.info(Q_FUNC_INFO, success ? QStringLiteral("success") : QStringLiteral("failed"));
    // Stopping first makes the process inactive, so a further call returns at the guard. It clears
    // the input but not the typed members, which the output is built from next. The output is set
    // before the signal, so that a listener can read it there.
    stop();
    setOutputData(success ? convertInfoToVariant() : QVariant());
    emit processFinished(success);
}

// Uses the same keys that start() reads, so the output can serve as the input of another run. It
// carries the entered data only, not the outcome of the checks; the birth date goes as a QDate,
// invalid when none was entered.
QVariant CheckOrdalis::convertInfoToVariant() const
{
    QVariantMap output;
    output.insert(QStringLiteral("passport"), passport);
    output.insert(QStringLiteral("fname"), firstName);
    output.insert(QStringLiteral("lname"), lastName);
    output.insert(QStringLiteral("mname"), middleName);
    output.insert(QStringLiteral("birthDate"), birthDate);
    return output;
}
