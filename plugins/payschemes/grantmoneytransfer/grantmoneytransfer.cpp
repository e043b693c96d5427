/*
 * Pays a money transfer out in cash. The operator's input starts a search whose reply fills
 * transfers; an identification process then confirms the recipient, an SMS code is requested and
 * checked, and the gateway is asked to pay. Cash is registered as handed out and the order printed
 * only after the gateway has paid. The steps work on the first of transfers and on the output
 * data, a map of what was entered, while currentCommand tells which reply is awaited. copyRecipe()
 * and handOutCash() join the same path from a stored pay-out.
 */
#include "grantmoneytransfer.h"

#include "recipientmatch.h"

#include <schemeparts/schemeforms.h>

#include <common/abstractdb.h>
#include <common/dueprint.h>
#include <common/openmatters.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <gatewire/findmoneytransferresult.h>
#include <gatewire/moneytransfercoderemindresult.h>
#include <gatewire/response.h>
#include <operationflow/flowlog.h>

#include <QLabel>
#include <QMap>
#include <QScopedPointer>
#include <QVBoxLayout>

namespace {

const int helpId = 140;
const int replyWaitSeconds = 120;
const int checkWaitSeconds = 60;
// Polls of the check's state, one a second, before the time-out.
const int checkSeconds = 120;
// Polls of the pay's state, one a second, before the time-out.
const int paySeconds = 180;
// Rejected checks after which the operator may not enter the code again.
const int allowedRejections = 4;

const char identificationProcess[] = "checkidentification";

// Marks each field as required, so a form made of such fields is complete only when all of them
// are filled within their lengths.
Field inputField(const QString& name, const QString& caption, const QString& type, int minLength, int maxLength)
{
    Field field;
    field.name = name;
    field.caption = caption;
    field.type = type;
    field.minLength = minLength;
    field.maxLength = maxLength;
    field.required = true;
    return field;
}

} // namespace

GrantMoneyTransfer::GrantMoneyTransfer()
    : PaymentSchemeBase(nullptr)
{
}

GrantMoneyTransfer::~GrantMoneyTransfer() = default;

bool GrantMoneyTransfer::start()
{
    flowLog.info(Q_FUNC_INFO);
    beginRun();
    m_payment.clear();
    setOutputData(QVariant());
    transfers.clear();
    // Without an id in currentCommand, checkCommandResponse() ignores replies, so an answer to the
    // last run's command cannot drive this one.
    currentCommand = Command();
    checkErrorCount = 0;
    showTransferInput();
    return true;
}

bool GrantMoneyTransfer::stop()
{
    flowLog.info(Q_FUNC_INFO);
    // Comes first, so that a late reply is not handled while the run's data is being cleared.
    stopListening();
    // Nothing of this client stays for the next: what was entered, the code
    // and the transfers found.
    setOutputData(QVariant());
    transfers.clear();
    currentCommand = Command();
    return PaymentSchemeBase::stop();
}

// Hands the identification what the operator has entered so far, together with the list of fields
// it may not change. The input has to be set before the process starts.
void GrantMoneyTransfer::startSubProcess()
{
    flowLog.info(Q_FUNC_INFO);
    if (!subProcess())
        return;
    // The transfer names its recipient: the identification may not change the names.
    QVariantMap input = getOutputData().toMap();
    input.insert(QStringLiteral("readOnlyFields"), QStringList{QStringLiteral("fname"), QStringLiteral("lname")});
    subProcess()->setInputData(input);
    subProcess()->start();
}

// Takes the identification's result. Failure or cancellation closes the run; on success the client
// is compared with the recipient a second time, since the first comparison, in onFindReply(),
// covered only what the operator had typed.
void GrantMoneyTransfer::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("true") : QStringLiteral("false"));
    if (!isSuccess) {
        onClose();
        return;
    }
    // The answer replaces the whole map, not just the names: the phone that onEnterCodeComplete()
    // reads later has to come back in it.
    setOutputData(subProcess()->getOutputData());
    if (!isRecipient(getOutputData())) {
        showFatalError(tr("The identified client is not the recipient of the transfer"));
        return;
    }
    setIdentifiedClient(IdentifiedClient::fromAnswer(getOutputData().toMap()));
    // The form must exist before sendSmsCode(), which puts codeForm into its waiting state.
    showEnterCode();
    sendSmsCode();
}

// Prints the order of an earlier pay-out again. False means the request was not taken and nothing
// was shown; true means it was dealt with, even when what the operator sees is an error.
bool GrantMoneyTransfer::copyRecipe(const Payment& payment, bool fiscal)
{
    flowLog.info(Q_FUNC_INFO, QString::number(payment.ptId));
    // A pay-out's paper is its cash-out order, never fiscal, and due only
    // once its cash has left the box.
    if (fiscal)
        return false;
    // Whether the cash has left the box is read from the database, not taken from the payment
    // passed in.
    const FindedPayment stored = storedPayOut(payment);
    if (!stored.payOut || !stored.cashHandedOut)
        return false;
    // Loads the stored transfer into this run, which the receipt and the messages below work from.
    beginRunOn(stored);
    if (!stored.amountRead) {
        showFatalError(amountNotReadText());
        return true;
    }
    if (!createPaymentReceipt(false)) {
        const QString notBuilt =
            tr("The cash-out order was not printed: the order template is missing or cannot be read.");
        // A copy of an order that came out is owed nobody.
        showFatalError(stored.cashOutOrder == FindedPayment::CashOutOrder::NotPrinted
                           ? notBuilt + QLatin1Char(' ')
                                 + DuePrint::staysDue(DuePrint::Document::CashOutOrder, payment.ptId)
                           : notBuilt);
        return true;
    }
    finish();
    return true;
}

double GrantMoneyTransfer::minAmount() const
{
    return 0.0;
}

double GrantMoneyTransfer::maxAmount() const
{
    return 0.0;
}

void GrantMoneyTransfer::showTransferInput()
{
    flowLog.info(Q_FUNC_INFO);
    transferFieldsView = new PaymentFieldListView;
    // The field names become keys of the output data: onFieldChanged() stores under them, later
    // steps look up "number" and "phone", and startSubProcess() locks "fname" and "lname".
    // Renaming one here means changing it there too.
    transferFieldsView->addPaymentField(inputField(QStringLiteral("number"), tr("Transfer number"),
                                                   QStringLiteral("number"), 9, 20));
    transferFieldsView->addPaymentField(inputField(QStringLiteral("phone"), tr("Phone number"),
                                                   QStringLiteral("number"), 11, 11));
    transferFieldsView->addPaymentField(inputField(QStringLiteral("fname"), tr("First name"),
                                                   QStringLiteral("text"), 1, 255));
    transferFieldsView->addPaymentField(inputField(QStringLiteral("lname"), tr("Last name"),
                                                   QStringLiteral("text"), 1, 255));
    connect(transferFieldsView, &PaymentFieldListView::paymentFieldChanged, this, &GrantMoneyTransfer::onFieldChanged);

    transferInputForm = SchemeForms::createDialogForm(tr("Transfer cashout"), tr("Next"));
    transferInputForm->setContentWidget(transferFieldsView, true);
    transferInputForm->setHelpId(helpId);
    connect(transferInputForm, &BaseWidget::closeButtonClicked, this, &GrantMoneyTransfer::onClose);
    connect(transferInputForm, &BaseWidget::buttonClicked, this, &GrantMoneyTransfer::onTranserInputComplete);
    // The form may open with incomplete fields, so the button takes their state at once and
    // follows it in onFieldChanged().
    transferInputForm->setButtonEnable(transferFieldsView->isValid());
    showWidget(transferInputForm);
}

void GrantMoneyTransfer::onFieldChanged(QString name, QString value)
{
    flowLog.info(Q_FUNC_INFO);
    // Stored even while the field is incomplete; the disabled button keeps such a value from being
    // used.
    setOutputValue(name, value);
    if (transferInputForm && transferFieldsView)
        transferInputForm->setButtonEnable(transferFieldsView->isValid());
}

void GrantMoneyTransfer::onTranserInputComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy or invalid form does not search again (a second click, Enter).
    if (!transferInputForm || !transferInputForm->isButtonEnable())
        return;
    const QString number = getValueForName(QStringLiteral("number"), getOutputData());
    if (number.isEmpty())
        return;
    // The form is made busy before the command is queued, so a second click finds the button off
    // and cannot queue another search.
    awaitAnswer(transferInputForm, replyWaitSeconds);
    if (!queueCommand(Utillity::comFindMoneyTransferQuestion(objectName(), number)))
        showFatalError(tr("Transfer search error"));
}

// Starts listening for the reply and then queues the command, in that order, so that a quick
// answer is not missed. On failure it returns false with the listening ended and leaves the
// message to the caller.
bool GrantMoneyTransfer::queueCommand(const Command& command)
{
    const QSharedPointer<AbstractHandler> handler = Registry::handler();
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!handler || !db) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No gateway handler or database to queue a command"));
        return false;
    }
    // With Qt::UniqueConnection a connection that already exists makes connect() fail. Each
    // command therefore needs stopListening() to have run since the one before, as
    // checkCommandResponse() does when the reply comes.
    if (!connect(handler.data(), SIGNAL(getResponse(QString,Response*)), this,
                 SLOT(checkCommandResponse(QString,Response*)), Qt::UniqueConnection)) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("The gateway handler's replies cannot be received"));
        return false;
    }
    currentCommand = command;
    if (db->addCommand(currentCommand))
        return true;
    flowLog.error(Q_FUNC_INFO, QStringLiteral("Command of type %1 was not queued").arg(int(command.type)));
    // An empty id matches no reply, so the command that was not queued is no longer waited for.
    currentCommand.id.clear();
    stopListening();
    return false;
}

// Drops every connection from the handler to this object, whatever the signal; a further one added
// elsewhere would be lost here too.
void GrantMoneyTransfer::stopListening()
{
    if (const QSharedPointer<AbstractHandler> handler = Registry::handler())
        disconnect(handler.data(), nullptr, this, nullptr);
}

// Picks this run's reply out of all the handler announces and passes it to the step that waits for
// it. The reply belongs to this object only once the id has matched.
void GrantMoneyTransfer::checkCommandResponse(QString commandId, Response* response)
{
    // Every listener hears every reply: another's stays untouched.
    if (currentCommand.id.isEmpty() || commandId != currentCommand.id)
        return;
    flowLog.info(Q_FUNC_INFO, commandId);
    // Runs before the reply is handled, so that a command queued by the next step can connect
    // again.
    stopListening();
    // Only the id is cleared, which makes a repeated reply go unnoticed; the type stays for the
    // switch below.
    currentCommand.id.clear();
    // Deletes the reply when the method ends, on each path. The handlers get a bare pointer and
    // must not keep it.
    const QScopedPointer<Response> reply(response);

    switch (currentCommand.type) {
    case CommandType::FindMoneyTransfer:
        onFindReply(reply.data());
        break;
    case CommandType::MoneyTransferCodeRemind:
        onCodeRemindReply(reply.data());
        break;
    default:
        break;
    }
}

// Turns the search result into a transfer that may be paid out. The tests run from the answer
// itself through the cash box to the recipient, and the identification starts only when all have
// passed, so nobody is identified for a transfer the box cannot pay.
void GrantMoneyTransfer::onFindReply(Response* response)
{
    // A missing reply, a missing result and a result of another type all end up as null here and
    // share one message.
    const auto* result = response ? dynamic_cast<const FindMoneyTransferResult*>(response->result) : nullptr;
    if (!result) {
        showFatalError(tr("Transfer search error"));
        return;
    }
    transfers.parseMoneyTransferList(result->xml);
    if (transfers.isEmpty()) {
        showFatalError(tr("Transfer not found"));
        return;
    }

    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db) {
        showFatalError(tr("Transfer search error"));
        return;
    }
    // Replaces the recipient's attribute values with what the database gives for them among this
    // provider's field variants. This precedes the comparison with the client, the description on
    // the code form and the order, which all use the changed list.
    for (MoneyTransferInfo& transfer : transfers) {
        for (MoneyTransferAttribute& attribute : transfer.recipient.attributes)
            attribute.value = db->getFieldVariantValue(provider().providerId, attribute.value);
    }

    const QString refusal = payOutRefusal();
    if (!refusal.isEmpty()) {
        showFatalError(refusal);
        return;
    }
    if (!isRecipient(getOutputData())) {
        showFatalError(tr("Recipient information not correct"));
        return;
    }
    flowLog.info(Q_FUNC_INFO, QStringLiteral("add process"));
    addProcess(QLatin1String(identificationProcess));
}

void GrantMoneyTransfer::onCodeRemindReply(Response* response)
{
    if (!response || !dynamic_cast<const MoneyTransferCodeRemindResult*>(response->result)) {
        showFatalError(tr("Get code error"));
        return;
    }
    flowLog.info(Q_FUNC_INFO, QStringLiteral("code remind success"));
    // The form may have been closed meanwhile. Its waiting ends, but the button stays off until
    // onCodeChanged() sees a complete code.
    if (codeForm) {
        codeForm->setWaitState(false, 0);
        codeForm->setButtonEnable(false);
    }
}

// Opens a fresh code form, first after the identification and again after each failed check, with
// the amount and the recipient for the operator to compare.
void GrantMoneyTransfer::showEnterCode()
{
    flowLog.info(Q_FUNC_INFO);
    // With a limit of 4, a count of 4 still opens the form and a count of 5 closes the run, so a
    // code can be tried five times.
    if (checkErrorCount > allowedRejections) {
        onClose();
        return;
    }
    Field code = inputField(QStringLiteral("code"), tr("Enter SMS code"), QStringLiteral("number"), 6, 6);
    code.format = QStringLiteral("000000;0;*");
    codeFieldsView = new PaymentFieldListView;
    codeFieldsView->addPaymentField(code);
    connect(codeFieldsView, &PaymentFieldListView::paymentFieldChanged, this, &GrantMoneyTransfer::onCodeChanged);

    auto* label = new QLabel(tr("Transfer in the amount of %1 is ready for cashout")
                                 .arg(money(firstTransfer().amount.cents())));
    label->setObjectName(QStringLiteral("grantTransferLabel"));
    label->setTextFormat(Qt::PlainText);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
    // The operator compares the person in front of him with these.
    auto* recipient = new QLabel(RecipientMatch::describe(firstTransfer().recipient));
    recipient->setObjectName(QStringLiteral("grantRecipientLabel"));
    // Plain text keeps QLabel from reading tags in the gateway's words as formatting.
    recipient->setTextFormat(Qt::PlainText);
    recipient->setWordWrap(true);
    layout->addWidget(recipient);
    layout->addWidget(codeFieldsView);

    codeForm = SchemeForms::createDialogForm(tr("Transfer cashout"), tr("Cashout"));
    codeForm->setContentWidget(content, true);
    connect(codeForm, &BaseWidget::closeButtonClicked, this, &GrantMoneyTransfer::onClose);
    connect(codeForm, &BaseWidget::buttonClicked, this, &GrantMoneyTransfer::onEnterCodeComplete);
    codeForm->setButtonEnable(false);
    showWidget(codeForm);
}

// Called once, after the identification: a form reopened after a failed check does not request a
// new code. Needs the codeForm that showEnterCode() has just made.
void GrantMoneyTransfer::sendSmsCode()
{
    flowLog.info(Q_FUNC_INFO);
    awaitAnswer(codeForm, replyWaitSeconds);
    if (!queueCommand(Utillity::comMoneyTransferCodeRemindQuestion(objectName(), firstTransfer().id)))
        showFatalError(tr("Get code error"));
}

void GrantMoneyTransfer::onCodeChanged(QString name, QString value)
{
    flowLog.info(Q_FUNC_INFO);
    if (!codeForm || !codeFieldsView)
        return;
    const bool valid = codeFieldsView->isValid();
    // Only a complete code is stored. While the operator edits, an earlier one may remain in the
    // map, but the button is off then.
    if (valid)
        setOutputValue(name, value);
    codeForm->setButtonEnable(valid);
}

// Fills the payment record from the transfer found and the entered code and has the gateway check
// it. No money moves yet; the pay-out itself starts in onDoneComplete().
void GrantMoneyTransfer::onEnterCodeComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy form, or a code not accepted, stores nothing (a second click, Enter).
    if (!codeForm || !codeForm->isButtonEnable() || transfers.isEmpty())
        return;
    const MoneyTransferInfo& transfer = transfers.first();

    m_payment.serviceFields = transferServiceFields(transfer);
    m_payment.serviceFields << recipientPhoneField(getValueForName(QStringLiteral("phone"), getOutputData()));
    // The record's own amount stays at zero; the sum to hand out is always taken from the
    // transfer.
    m_payment.amount = 0;
    // The number sent is the id of the transfer found, not the text the operator typed.
    setFieldValue(QStringLiteral("number"), transfer.id);
    setFieldValue(QStringLiteral("code"), getValueForName(QStringLiteral("code"), getOutputData()));

    checkOnline(codeForm, checkWaitSeconds, checkSeconds);
}

// The check has passed, but nothing is paid yet: the button on this form starts the pay-out
// through onDoneComplete().
void GrantMoneyTransfer::onCheckingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    doneForm = SchemeForms::createDoneForm(tr("Transfer cashout"), tr("Print receipt"), tr("Print"));
    connect(doneForm, &BaseWidget::buttonClicked, this, &GrantMoneyTransfer::onDoneComplete);
    showWidget(doneForm);
}

void GrantMoneyTransfer::onCheckingError(QString errorMsg)
{
    flowLog.info(Q_FUNC_INFO, errorMsg);
    // Counted before the message is shown, because closing it leads to showEnterCode(), which
    // compares the count with the limit.
    ++checkErrorCount;
    // A rejected code may be entered again.
    DialogWidget* error =
        SchemeForms::createMessageForm(tr("Error"), errorMsg, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(error, &BaseWidget::buttonClicked, this, &GrantMoneyTransfer::showEnterCode);
    showWidget(error);
}

void GrantMoneyTransfer::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // A reply that comes after the wait ended takes the run no further.
    stopListening();
    currentCommand.id.clear();
    showFatalError(tr("Operation timeout error"));
}

// Asks the gateway to pay the checked transfer. The box is tested again, since its cash may have
// changed since the search. No cash leaves it here: that waits for onPayingComplete(), while
// onPayingTimeout() ends the run with the cash kept.
void GrantMoneyTransfer::onDoneComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // One press pays out once.
    if (!doneForm || !doneForm->isButtonEnable())
        return;
    doneForm->setWaitState(true, 0);
    // The gateway pays the transfer first and the cash waits for its answer:
    // the box must still hold it then, beside what it owes meanwhile.
    const QString refusal = payOutRefusal();
    if (!refusal.isEmpty()) {
        showFatalError(refusal);
        return;
    }
    if (!sendCheckedPayment()) {
        showFatalError(tr("Payment was not stored"));
        return;
    }
    startPaying(paySeconds);
}

void GrantMoneyTransfer::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    handOutPaidCash();
}

// Finishes a pay-out the gateway has paid but whose cash was not handed out. It goes on only if
// the stored record still awaits its cash, so a second request is refused. Each outcome is shown
// to the operator and true is returned.
bool GrantMoneyTransfer::handOutCash(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO, QString::number(payment.ptId));
    const FindedPayment stored = storedPayOut(payment);
    beginRunOn(stored);
    if (stored.payOut && stored.cashHandedOut) {
        showFatalError(tr("The cash of this pay-out has already been handed out"));
        return true;
    }
    if (!stored.awaitsCashHandOut()) {
        showFatalError(tr("The gateway has not paid this pay-out: hand out no cash"));
        return true;
    }
    if (!stored.amountRead) {
        showFatalError(amountNotReadText());
        return true;
    }
    handOutPaidCash();
    return true;
}

QString GrantMoneyTransfer::amountNotReadText() const
{
    return tr("The amount of this pay-out could not be read from the database: no cash is handed out and no "
              "cash-out order is printed for it. Call support.");
}

// Without a database it returns a default record, and the callers' tests then decide what to show.
FindedPayment GrantMoneyTransfer::storedPayOut(const Payment& payment)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    return db ? db->findPaymentById(payment.ptId, payment.userId) : FindedPayment();
}

// Rebuilds the run from a stored pay-out as if its transfer had just been found, so that
// handOutPaidCash() and the receipt need no path of their own. The old state is cleared before the
// test for a pay-out, so nothing of another client remains even when the record is not one.
void GrantMoneyTransfer::beginRunOn(const FindedPayment& stored)
{
    beginRun();
    m_payment.clear();
    setOutputData(QVariant());
    currentCommand = Command();
    transfers.clear();
    checkErrorCount = 0;
    if (!stored.payOut)
        return;
    m_payment.ptId = stored.ptId;
    m_payment.userId = stored.userId;
    transfers.append(storedTransfer(stored));
}

// The last steps of both a new and a resumed pay-out: compare the box with the amount, register
// the cash as gone, print the order. It needs the record's ids in m_payment and the transfer in
// transfers.
void GrantMoneyTransfer::handOutPaidCash()
{
    // What the box lacks is said with what to do; the pay-out stays owed.
    const QString shortfall = handOutShortfall();
    if (!shortfall.isEmpty()) {
        showFatalError(shortfall);
        return;
    }
    // Registering comes before printing: a failure here leaves the pay-out owed and no order on
    // paper, while a failure to print leaves a registered cash-out whose order can be printed
    // later through copyRecipe().
    const QSharedPointer<AbstractDb> db = Registry::database();
    // The cash must leave the box before the order says it did; the order
    // is due from then on, until it is recorded as printed.
    if (!db || !db->registerPayOutCash(m_payment.ptId, m_payment.userId)) {
        showFatalError(tr("The gateway has paid the transfer out, but the cash box did not register the cash-out. "
                          "Hand out no cash: the pay-out stays owed and no cash-out order was printed. Hand the "
                          "cash out again from the pay-out's details (\"Hand out the cash\"); if the cash box "
                          "refuses again, call support."));
        return;
    }
    // The cash is out: an order that could not be built is said, not dropped.
    finishAfterReceipt(createPaymentReceipt(false),
                       tr("The cash of the transfer is handed out, but its cash-out order was not printed: the "
                          "order template is missing or cannot be read.")
                           + QLatin1Char(' ') + DuePrint::staysDue(DuePrint::Document::CashOutOrder, m_payment.ptId));
}

// No answer in time does not mean the pay-out was refused, so the stored record is left alone.
// Once the gateway has paid, handOutCash() can complete it.
void GrantMoneyTransfer::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showFatalError(tr("The gateway has not confirmed the pay-out yet: hand out no cash. The pay-out is stored and "
                      "is still being sent; its details show its state."));
}

// Returns why the first transfer may not be paid out, or an empty string when it may. Something
// that cannot be read counts as a refusal. It is called after the search and again just before
// paying.
QString GrantMoneyTransfer::payOutRefusal() const
{
    const GatewayAmount gatewayAmount = firstTransfer().amount;
    if (!gatewayAmount.isRead())
        return amountRefusal(gatewayAmount);
    const qint64 amount = gatewayAmount.cents();
    if (amount == 0)
        return tr("The gateway gives this transfer an amount of %1: a transfer of nothing is not paid out.")
            .arg(money(amount));

    const QSharedPointer<AbstractDb> db = Registry::database();
    double cash = 0;
    // A missing database passes this test and is caught by the comparison below.
    if (db && !db->readAmountInCashBox(cash))
        return tr("How much cash the box holds could not be read from the database: this transfer is not paid "
                  "out. Start the pay-out again.");
    // Compared in whole cents, so that floating-point remainders cannot decide whether the cash is
    // enough.
    const qint64 inBox = Utillity::toCents(cash);
    if (!db || amount > inBox)
        return tr("Insufficient funds to grant a transfer");
    // The cash of pay-outs the gateway has paid is theirs until handed out;
    // that of pay-outs not final yet may be.
    const OpenMatters matters = OpenMatters::readPayOuts(db.data());
    if (!matters.isCashRead())
        return tr("Whether cash in the box is owed to pay-outs paid by the gateway could not be read: this transfer "
                  "is not paid out. Start the pay-out again.");
    const qint64 owed = matters.reservedCents();
    // Cash reserved for other pay-outs does not count as free. With 10000 cents in the box and
    // 3000 reserved, a transfer of 7000 just fits; one of 8000 is refused, and the message asks
    // for the missing 1000.
    if (amount + owed <= inBox)
        return QString();
    return tr("The cash box holds %1. %2 Paying out this transfer of %3 would take their cash. Cash in at least %4, "
              "then start the pay-out again.")
        .arg(money(inBox), matters.owedCashText(userCurrencyId()), money(amount), money(amount + owed - inBox));
}

// Words the refusal by how many amount texts the answer held: none, a single one that cannot be
// read, or several that disagree. Meant for an amount whose isRead() is false.
QString GrantMoneyTransfer::amountRefusal(const GatewayAmount& amount) const
{
    switch (amount.textCount()) {
    case 0:
        return tr("The gateway's answer gives no amount for this transfer: the transfer is not paid out and no cash "
                  "is handed out. Call support.");
    case 1:
        return tr("The gateway gives this transfer's amount as %1, which is not an amount in roubles and kopecks: "
                  "the transfer is not paid out and no cash is handed out. Call support.")
            .arg(amount.cameAs());
    default:
        return tr("The gateway gives this transfer amounts that do not agree: %1. The transfer is not paid out and no "
                  "cash is handed out. Call support.")
            .arg(amount.cameAs());
    }
}

// Returns what keeps the box from covering a transfer already paid by the gateway, or an empty
// string. Unlike payOutRefusal() it does not set aside cash for other pay-outs.
QString GrantMoneyTransfer::handOutShortfall() const
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // An empty answer here does not let the cash out: handOutPaidCash() tests the database again
    // before registering.
    if (!db)
        return QString();
    double cash = 0;
    if (!db->readAmountInCashBox(cash))
        return tr("The gateway has paid the transfer out, but how much cash the box holds could not be read from "
                  "the database. Hand out no cash yet: the pay-out stays owed. Hand the cash out from the pay-out's "
                  "details (\"Hand out the cash\") once the cash box can be read.");
    const qint64 amount = firstTransfer().amount.cents();
    const qint64 inBox = Utillity::toCents(cash);
    if (amount <= inBox)
        return QString();
    // For a box of 500 and a pay-out of 700 the message names 200 as the sum to cash in.
    return tr("The gateway has paid the transfer out, but the cash box holds %1 and the pay-out needs %2: %3 "
              "short. Hand out no cash yet: cash in at least %3, then hand the cash out from the pay-out's details.")
        .arg(money(inBox), money(amount), money(amount - inBox));
}

QString GrantMoneyTransfer::money(qint64 cents) const
{
    return Utillity::currencyToString(userCurrencyId(), Utillity::fromCents(cents), true, false);
}

// Serves two comparisons: with the names the operator typed and with the identification's answer.
// Both must be maps in the form of the output data.
bool GrantMoneyTransfer::isRecipient(const QVariant& client) const
{
    return RecipientMatch::matches(firstTransfer().recipient, client.toMap());
}

// Returns a copy, or a default transfer when none was found, so callers need no test for an empty
// list; changes to the result do not reach transfers.
MoneyTransferInfo GrantMoneyTransfer::firstTransfer() const
{
    return transfers.isEmpty() ? MoneyTransferInfo() : transfers.first();
}

// A missing name, or data that holds no map, gives an empty string and no error.
QString GrantMoneyTransfer::getValueForName(const QString& name, const QVariant& data)
{
    return data.toMap().value(name).toString();
}

// The map is copied out, changed and stored back, because a QVariant holds it by value. The empty
// QVariant set at the start of a run becomes an empty map, so the first value needs no special
// case.
void GrantMoneyTransfer::setOutputValue(const QString& name, const QString& value)
{
    QVariantMap map = getOutputData().toMap();
    map.insert(name, value);
    setOutputData(map);
}
