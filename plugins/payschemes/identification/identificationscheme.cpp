/*
 * Runs the identification as a chain of forms whose buttons lead from step to step. One kind of
 * gateway command both fetches the field list and sends the entered data; whether
 * fieldDescriptions is still empty tells which of the two a reply answers. The working values live
 * in fields, rebuilt from the descriptors and the input data for each run, while the descriptors
 * outlast it. The photo and document steps fill the image fields and then come back to
 * requestServer(). A run that ends by itself calls stop() first and emits processFinished() after
 * it.
 */
#include "identificationscheme.h"

#include <schemeparts/schemeforms.h>

#include <camera/cameraform.h>
#include <common/commandtype.h>
#include <common/customervalues.h>
#include <common/registry.h>
#include <common/requestresultcode.h>
#include <common/utillity.h>
#include <devicecore/devicesmanager.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <gatewire/identificationresult.h>
#include <gatewire/response.h>
#include <operationflow/flowlog.h>

#include <QPixmap>
#include <QScopedPointer>
#include <QVariantMap>

namespace {

const int helpId = 100;
const int waitSeconds = 60;

// The image steps define the same two names for themselves. Both pairs must stay equal, or a field
// would be kept off the input form and yet not be filled by its step.
const QString photoField = QStringLiteral("photo");
const QString documentField = QStringLiteral("docImage");
// This key shares the input map with the field values, so resetFields() has to pass over it.
const QString readOnlyFieldsKey = QStringLiteral("readOnlyFields");

} // namespace

IdentificationScheme::IdentificationScheme(QObject* parent)
    : OperationFlow(parent)
{
}

IdentificationScheme::~IdentificationScheme() = default;

bool IdentificationScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    // A run its parent left without ending it leaves nothing behind.
    const QVariant input = inputData();
    stop();
    // stop() has just emptied the input data; without this the prefilled values and the list of
    // fixed fields would be lost.
    setInputData(input);
    createdFiles.clear();
    // With the old command gone, a late reply to it no longer matches in checkLastCommand().
    lastCommand = Command();
    setOutputData(QVariant());
    personId = QStringLiteral("");
    setActive(true);
    if (fieldDescriptions.isEmpty()) {
        flowLog.info(Q_FUNC_INFO, QStringLiteral("Start loading fields"));
        // The input data is not applied yet: resetFields() does that once the list has come.
        fields = FieldList();
        requestServer();
    } else {
        resetFields();
        showInputForm();
    }
    return true;
}

// Emits nothing: onClose() and onResultComplete() emit processFinished() after calling it.
// Whatever they need from the run must be read before the call, as fields and personId are emptied
// here.
bool IdentificationScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    setInputData(QVariant());
    // Dropping the connections of the handler and of the device manager keeps a late reply or scan
    // from opening a form after the run has ended.
    if (const QSharedPointer<AbstractHandler> handler = Registry::handler())
        handler->disconnect(this);
    DeviceCore::DevicesManager::instance()->disconnect(this);
    stopCamera();
    if (initForm)
        initForm->setWaitState(false, 0);
    // A run that ends without the gateway's answer keeps none of its images.
    removeAllProcessFiles();
    // Nor does any run keep what its client gave.
    fields = FieldList();
    personId.clear();
    lastImageFile.clear();
    setActive(false);
    return true;
}

// For example, input with phone = 123 and readOnlyFields = (phone) puts 123 into fields here, and
// showInputForm() then locks the phone view.
void IdentificationScheme::resetFields()
{
    fields = fieldDescriptions;
    const QVariantMap input = inputData().toMap();
    for (auto it = input.cbegin(); it != input.cend(); ++it) {
        if (it.key() != readOnlyFieldsKey)
            fields.setFieldValue(it.key(), it.value().toString());
    }
}

// Missing input or a missing entry gives an empty list, so no field is fixed.
QStringList IdentificationScheme::readOnlyFields() const
{
    return inputData().toMap().value(readOnlyFieldsKey).toStringList();
}

// A field the gateway does not list counts as not required, so its step may be skipped.
bool IdentificationScheme::isRequired(const QString& fieldName) const
{
    Field field;
    return fields.getFieldByName(fieldName, field) && field.required;
}

// With empty fields the command asks for the field list, with filled ones it sends the client's
// data. The wait form goes up first, so that a reply arriving within doCommand(), or the error
// below, replaces it and is not covered by it.
void IdentificationScheme::requestServer()
{
    flowLog.info(Q_FUNC_INFO);
    showInitForm();
    CustomerValues::remember(fields);
    lastCommand = Utillity::comIdentification(objectName(), fields);
    flowLog.info(Q_FUNC_INFO, QStringLiteral("Command load fields sended"));
    const QSharedPointer<AbstractHandler> handler = Registry::handler();
    // Without a handler no reply can come, so the error is shown at once and not after the whole
    // waiting time.
    if (!handler) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No gateway handler"));
        showFatalError(tr("Operation failed"));
        return;
    }
    // Connected first: a handler may answer within doCommand.
    connect(handler.data(), &AbstractHandler::getResponse, this, &IdentificationScheme::checkLastCommand,
            Qt::UniqueConnection);
    handler->doCommand(lastCommand);
}

void IdentificationScheme::showInitForm()
{
    flowLog.info(Q_FUNC_INFO);
    auto* form = new DialogWidget;
    form->setTitle(tr("Initialization"));
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setButtonText(tr("Next"));
    form->setIcon(QPixmap(QStringLiteral(":/wait.png")));
    form->setText(tr("Wait for identification process"));
    connect(form, &DialogWidget::waitTimeout, this, &IdentificationScheme::onWaitTimeout);
    connect(form, &DialogWidget::closeButtonClicked, this, &IdentificationScheme::onClose);
    // Once the list is known the data sent is the operator's; before it, what
    // a caller handed in was typed into the caller's form.
    form->setCloseGivesUpInput(!fieldDescriptions.isEmpty() || !inputData().toMap().isEmpty());
    // Shown busy: its main button never has the keyboard.
    form->setWaitState(true, waitSeconds);
    show(form);
    // Set only after show(): until then initForm is the previous wait form, if one still exists,
    // and show() ends its waiting.
    initForm = form;
}

// A response to another command is left untouched here, neither read nor deleted. The reply to
// lastCommand leads to one of three ways on: the field list opens the input form, a person id
// completes the run, and an answer without one names the missing fields and returns to the input
// form.
void IdentificationScheme::checkLastCommand(QString commandId, Response* response)
{
    flowLog.info(Q_FUNC_INFO);
    if (lastCommand.id.isEmpty() || commandId != lastCommand.id)
        return;
    if (const QSharedPointer<AbstractHandler> handler = Registry::handler())
        handler->disconnect(this);
    // Owned from here on: each return below deletes the response.
    const QScopedPointer<Response> reply(response);
    if (!reply) {
        showFatalError(tr("Operation failed"));
        return;
    }
    lastCommand.id.clear();
    if (reply->requestResult.code != RequestResultCode::Success || lastCommand.type != CommandType::Identification) {
        showFatalError(tr("Process error"));
        return;
    }
    // A reply without its result shows nothing: the wait form times out.
    const auto* result = dynamic_cast<const IdentificationResult*>(reply->result);
    if (!result)
        return;

    // missingFields has two meanings: in the first answer it is the whole list of fields to ask
    // for, later those still lacking. An empty first list leaves fieldDescriptions empty, so the
    // next reply is taken as the list again.
    if (fieldDescriptions.isEmpty()) {
        fieldDescriptions = result->missingFields;
        flowLog.info(Q_FUNC_INFO, QStringLiteral("fields loaded"));
        resetFields();
        showInputForm();
    } else if (!result->personId.isEmpty()) {
        flowLog.info(Q_FUNC_INFO, QStringLiteral("identification complete"));
        for (const Field& field : qAsConst(fields)) {
            if (field.type.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0)
                createdFiles.removeFile(field.value);
        }
        personId = result->personId;
        showResultForm();
    } else {
        QStringList captions;
        for (const Field& field : result->missingFields)
            captions << field.caption;
        showErrorForm(tr("Some required fields not set: ") + captions.join(QStringLiteral(", ")));
        // The image fields are emptied along with the files, so the images have to be taken again;
        // the typed values stay in fields and return with the input form.
        removeAllProcessFiles();
        connect(errorForm, &DialogWidget::buttonClicked, this, &IdentificationScheme::showInputForm);
    }
}

// Builds a new form from fields each time, so values entered before are carried over when the
// operator comes back from a later step.
void IdentificationScheme::showInputForm()
{
    flowLog.info(Q_FUNC_INFO);
    auto* view = new PaymentFieldListView;
    view->setMinVisibleFields(4);
    // The photo and the document are taken in steps of their own.
    for (const Field& field : qAsConst(fields)) {
        if (field.name != photoField && field.name != documentField)
            view->addPaymentField(field);
    }
    connect(view, &PaymentFieldListView::paymentFieldChanged, this, &IdentificationScheme::onProviderFieldChanged);
    if (AbstractPaymentFieldView* phone = view->getPaymentFieldViewByName(QStringLiteral("phone")))
        phone->setDescription(Utillity::getPhoneDescription(), Utillity::getPhoneTooltip());
    for (const QString& name : readOnlyFields()) {
        if (AbstractPaymentFieldView* fixed = view->getPaymentFieldViewByName(name))
            fixed->setReadOnly(true);
    }

    auto* form = new DialogWidget;
    form->setTitle(tr("Identification"));
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(true);
    form->setButtonText(tr("Next"));
    form->setContentWidget(view, true);
    form->setHelpId(helpId);
    connect(form, &DialogWidget::closeButtonClicked, this, &IdentificationScheme::onClose);
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onInputComplete);
    fieldListView = view;
    inputForm = form;
    // Prefilled values may already be complete, so the button is set before the form is seen. Both
    // pointers must be assigned by now, as checkFields() does nothing without them.
    checkFields();
    show(form);
}

void IdentificationScheme::onProviderFieldChanged(QString name, QString value)
{
    // What the caller fixed is sent as it was handed in.
    if (!readOnlyFields().contains(name))
        fields.setFieldValue(name, value);
    checkFields();
}

void IdentificationScheme::checkFields()
{
    if (inputForm && fieldListView)
        inputForm->setButtonEnable(fieldListView->isValid());
}

void IdentificationScheme::onInputComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // Only the gateway identifies: without a photo step the data goes to it
    // at once.
    if (!fields.haveField(photoField)) {
        requestServer();
        return;
    }
    lastImageFile.clear();
    pages.clear();
    // Capturing, confirming and saving share their handlers between the two steps; this flag tells
    // them which form and which field is meant.
    photoStep = true;
    // Asked once per pass: a scanner connected later is offered only after the input form has been
    // completed again.
    scannerFound = DeviceCore::DevicesManager::instance()->haveScanner();
    showPhotoCaptureForm();
}

void IdentificationScheme::showResultForm()
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = SchemeForms::createDoneForm(tr("Thank you"), tr("Identification complete"), tr("Finish"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onResultComplete);
    resultForm = form;
    show(form);
}

// The output is put together before stop(), which empties fields and personId. The four names are
// inserted whether or not the gateway's list has them, so the caller finds these keys in every
// successful output.
void IdentificationScheme::onResultComplete()
{
    flowLog.info(Q_FUNC_INFO);
    QVariantMap output;
    for (const char* name : {"phone", "fname", "lname", "mname"})
        output.insert(QLatin1String(name), fields.fieldValue(QLatin1String(name)));
    // What else the client showed (a birth date, a document number) lets the
    // caller compare the client with the person it expects; the images stay.
    for (const Field& field : qAsConst(fields)) {
        if (field.type != QLatin1String("image") && !output.contains(field.name))
            output.insert(field.name, field.value);
    }
    // Inserted last, so it replaces the value of a field that bears the same name.
    output.insert(QStringLiteral("PersonId"), personId);
    setOutputData(output);
    // The run is over before the signal goes out, so a listener may start the next one at once.
    stop();
    emit processFinished(true);
}

void IdentificationScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    // With the close button hidden, the main button is the way on: a caller that did not connect
    // it would leave the operator stuck. Each call makes a new form, so the connection has to
    // follow the call.
    errorForm = SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Hidden);
    show(errorForm);
}

void IdentificationScheme::showFatalError(const QString& text)
{
    showErrorForm(text);
    connect(errorForm, &DialogWidget::buttonClicked, this, &IdentificationScheme::onClose);
}

void IdentificationScheme::onWaitTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showFatalError(tr("Operation timeout error"));
}

// Serves both the close buttons and the button of a fatal error. The output is still the empty
// value set by start(), as only onResultComplete() fills it.
void IdentificationScheme::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    stop();
    emit processFinished(false);
}

void IdentificationScheme::show(DialogWidget* form)
{
    // A wait form left busy would later report its timeout and put the timeout error in place of
    // the form shown now.
    if (initForm && initForm != form)
        initForm->setWaitState(false, 0);
    showWidget(form);
}
