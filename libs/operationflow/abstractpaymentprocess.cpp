/*
 * Carries one payment of one provider from its check to its result and builds its receipt. The
 * payment is stored first, through addCheckPayment() or storeNewPayment(); startChecking() or
 * startPaying() then gives its id to a PaymentStateChecker, which reports back through the
 * onChecker slots. m_paying decides whether a report reaches the checking hooks or the paying
 * hooks, which do nothing at this level. Receipts are filled from a template file, with the stored
 * record's data when the database has it, and leave through the printReceipt signal.
 */
#include "abstractpaymentprocess.h"

#include "flowlog.h"
#include "paymentstatechecker.h"

#include <common/abstractdb.h>
#include <common/abstractsetting.h>
#include <common/clock.h>
#include <common/customervalues.h>
#include <common/heldoperator.h>
#include <common/moneyfields.h>
#include <common/paymentresultcode.h>
#include <common/registry.h>
#include <common/settingkey.h>
#include <common/userinfo.h>
#include <common/utillity.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

namespace {

const int copyFinishDelayMs = 100;

} // namespace

AbstractPaymentProcess::AbstractPaymentProcess(QObject* parent)
    : OperationFlow(parent)
{
    // startFollowing() reports a store failure on a later pass of the event loop. Clearing the
    // text on an abort makes that queued reportStoreFailure() return without calling a hook.
    connect(this, &AbstractPaymentProcess::abortChecking, this, [this] { m_pendingStoreFailure.clear(); });
}

AbstractPaymentProcess::~AbstractPaymentProcess() = default;

// Puts the given payment into m_payment, from where the receipt takes its amounts and ids. The
// provider is not taken from it: the template, rates and field lines come from m_provider, so
// setProvider() has to come first. The result of printing is ignored, and the run finishes after
// the delay even when no receipt was made.
bool AbstractPaymentProcess::copyRecipe(const Payment& payment, bool fiscal)
{
    m_payment = payment;
    createPaymentReceipt(fiscal);
    delayedFinish(copyFinishDelayMs);
    return true;
}

bool AbstractPaymentProcess::handOutCash(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool AbstractPaymentProcess::printDueReceipt(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool AbstractPaymentProcess::createPaymentReceipt(bool fiscal)
{
    return printPaymentReceipt(fiscal);
}

// Returns false, with no signal sent, when there is no receipt text. True means that printReceipt
// was emitted, not that a device has printed anything.
bool AbstractPaymentProcess::printPaymentReceipt(bool fiscal)
{
    const QString text = getReceiptText();
    if (text.isEmpty())
        return false;

    PrintablePaymentReceipt receipt;
    receipt.providerName = m_provider.name.isEmpty() ? m_provider.providerId : m_provider.name;
    // m_payment.amount is in the gateway's currency, while the receipt carries the dealer's. The
    // text has two decimals and a point in any locale: 12.5 becomes "12.50".
    receipt.amount = QString::number(convertGateToDealerAmount(m_payment.amount), 'f', 2);
    receipt.text = text;
    receipt.isFiscal = fiscal;
    receipt.toDevice = true;
    receipt.isDocument = false;
    receipt.isSale = true;
    receipt.paymentId = m_payment.ptId;
    receipt.userId = m_payment.userId;
    receipt.customerPhoneOrEmail = m_customerPhoneOrEmail;
    receipt.isDueReceipt = m_payment.receiptDue;
    emit printReceipt(receipt);
    return true;
}

QString AbstractPaymentProcess::getReceiptText()
{
    const QString templateText = loadReceiptTempate();
    // A template that is missing, unreadable or empty ends here alike. In the first two cases
    // readReceiptTemplate() has already logged the cause, so the log holds two lines.
    if (templateText.isEmpty()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Check template for provider '%1' is empty").arg(m_provider.providerId));
        return QString();
    }
    return fillReceiptTemplate(templateText).text();
}

// Picks the most specific template that exists: the provider's, then the one of its first payment
// scheme, then the general one. With provider "42" and scheme "Card", both accepted as file ids,
// the order is 42_check_payment.tmp, card_check_payment.tmp, check_payment.tmp. The folder is
// relative to the working directory and depends on the interface language.
QString AbstractPaymentProcess::loadReceiptTempate()
{
    const QString folder = QStringLiteral("../templates/") + Registry::setting(SettingKey::InterfaceLanguage)
                           + QLatin1Char('/');

    // The ids come from the gateway's catalogue: only safe ones become
    // part of a file name.
    QStringList prefixes;
    const QString providerId = m_provider.providerId.trimmed();
    if (Utillity::isSafeFileId(providerId))
        prefixes << providerId + QLatin1Char('_');
    else if (!providerId.isEmpty())
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Refused template name for provider '%1'").arg(m_provider.providerId));
    if (!m_provider.paySchemas.isEmpty()) {
        // The file name uses the lower-case form, so on a case-sensitive file system the scheme's
        // template must be named in lower case.
        const QString scheme = m_provider.paySchemas.first().toLower();
        if (Utillity::isSafeFileId(scheme))
            prefixes << scheme + QLatin1Char('_');
        else
            flowLog.error(Q_FUNC_INFO, QStringLiteral("Refused template name for scheme '%1'").arg(scheme));
    }
    // The empty prefix stands for the general template. It has to stay last, because the loop
    // below stops at the first file found.
    prefixes << QString();

    QString path;
    for (const QString& prefix : qAsConst(prefixes)) {
        const QString candidate = folder + prefix + QStringLiteral("check_payment.tmp");
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    // The path is still empty when no candidate exists; readReceiptTemplate() logs that and
    // returns empty text.
    return readReceiptTemplate(Q_FUNC_INFO, path);
}

void AbstractPaymentProcess::onCheckingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
}

void AbstractPaymentProcess::onCheckingError(QString errorMessage)
{
    Q_UNUSED(errorMessage)
}

void AbstractPaymentProcess::onCheckingTimeout()
{
}

void AbstractPaymentProcess::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
}

void AbstractPaymentProcess::onPayingError(QString errorMessage)
{
    Q_UNUSED(errorMessage)
}

void AbstractPaymentProcess::onPayingTimeout()
{
}

// Gives one "name: value" line for each printable attribute. Each line ends with a newline, so the
// result can be appended directly to that of fieldLines().
QString AbstractPaymentProcess::attributesToString(AttributeList attributes)
{
    QString lines;
    for (const Attribute& attribute : qAsConst(attributes)) {
        if (attribute.needPrint())
            lines += QStringLiteral("%1: %2\n").arg(attribute.displayName(), receiptValue(attribute.value));
    }
    return lines;
}

void AbstractPaymentProcess::setProvider(const Provider& provider)
{
    m_provider = provider;
    // Every form built from it edits, checks and shows these as money.
    MoneyFields::mark(m_provider);
}

const Provider& AbstractPaymentProcess::provider() const
{
    return m_provider;
}

// Changes the provider held here. A payment takes its own copy of the provider when it is
// prepared, so later changes do not reach it, though fieldLines() prints the fields from here.
void AbstractPaymentProcess::setFields(const FieldList& fields)
{
    m_provider.fields = fields;
}

void AbstractPaymentProcess::setFieldValue(const QString& name, const QString& value)
{
    m_provider.setFieldValue(name, value);
}

bool AbstractPaymentProcess::needEnterCustomerPhone() const
{
    return m_needEnterCustomerPhone;
}

QString AbstractPaymentProcess::customerPhoneOrEmail() const
{
    return m_customerPhoneOrEmail;
}

// The id is used by receiptAmountText() to format the dealer's amounts, so it has to be set before
// a receipt is made.
void AbstractPaymentProcess::setUserCurrencyId(int currencyId)
{
    m_userCurrencyId = currencyId;
}

int AbstractPaymentProcess::userCurrencyId() const
{
    return m_userCurrencyId;
}

void AbstractPaymentProcess::setNeedEnterCustomerPhone(bool need)
{
    m_needEnterCustomerPhone = need;
}

// The client is carried into a payment by fillPreparedPayment() and addCheckPayment(). Set it
// before either of them, since a later change does not reach the payment already filled.
void AbstractPaymentProcess::setIdentifiedClient(const IdentifiedClient& client)
{
    m_identifiedClient = client;
}

const IdentifiedClient& AbstractPaymentProcess::identifiedClient() const
{
    return m_identifiedClient;
}

double AbstractPaymentProcess::convertDealerToGateAmount(double amount) const
{
    return m_provider.rate.convertDealerToGate(amount);
}

double AbstractPaymentProcess::convertGateToDealerAmount(double amount) const
{
    return m_provider.rate.convertGateToDealer(amount);
}

double AbstractPaymentProcess::convertGateToProviderAmount(double amount) const
{
    return m_provider.rate.convertGateToProvider(amount);
}

// Takes a dealer amount. The conversion goes through the gateway's currency in two steps, dealer
// to gateway and gateway to provider.
QString AbstractPaymentProcess::convertDealerToProviderAmountStr(double amount, bool form) const
{
    const Rate& rate = m_provider.rate;
    const double providerAmount = rate.convertGateToProvider(rate.convertDealerToGate(amount));
    return Utillity::currencyToString(rate.provCurr, providerAmount, false, form);
}

// Tells whether the provider's amount can differ from the dealer's. Different currencies always
// count. Within one currency the rates decide, and a zero rate counts as no difference: rates 1
// and 1.05 give true, 0 and 1.05 give false.
bool AbstractPaymentProcess::needShowProviderAmount()
{
    const Rate& rate = m_provider.rate;
    if (rate.provCurr != rate.dealerCurr)
        return true;
    if (rate.dealerRate == 0.0 || rate.provRate == 0.0)
        return false;
    return rate.dealerRate != rate.provRate;
}

// The provider's limits pass through the gateway-to-dealer conversion, so the result is in the
// same currency as the amounts given to fillPreparedPayment().
double AbstractPaymentProcess::getProviderMinAmount() const
{
    return convertGateToDealerAmount(m_provider.minAmount);
}

double AbstractPaymentProcess::getProviderMaxAmount() const
{
    return convertGateToDealerAmount(m_provider.maxAmount);
}

// True only in an active run for which startFollowing() has set up a checker. Both ids have to
// match, as a payment is looked up by the pair in findPaymentById() too.
bool AbstractPaymentProcess::carriesPayment(qlonglong ptId, qint32 userId) const
{
    return isActive() && m_follower && m_payment.ptId == ptId && m_payment.userId == userId;
}

// Compares a dealer amount with balance plus overdraft; an exact match is enough. Each part is
// turned into cents before adding, so 0.7 and 0.1 are compared as 70 + 10 against 80, where the
// sum of the doubles would fall just below 0.8. On refusal the handler object, if there is one, is
// told before false is returned.
bool AbstractPaymentProcess::checkEnoughMoney(double amount)
{
    qreal balance = 0;
    qreal overdraft = 0;
    const QSharedPointer<AbstractDb> db = Registry::database();
    const bool read = db && db->readBalance(balance, overdraft);

    // In cents: 0.7 + 0.1 covers 0.8.
    if (read && Utillity::toCents(amount) <= Utillity::toCents(balance) + Utillity::toCents(overdraft))
        return true;

    // A balance nobody could read covers nothing, and is not said to be short.
    const QString text = read ? PaymentResultCode::getCodeDescription(PaymentResultCode::NotEnoughMoney)
                              : tr("The dealer's balance could not be read from the database: the payment is not "
                                   "taken.");
    if (const QSharedPointer<QObject> handler = Registry::handlerObject()) {
        // The signal is called by name because the handler is known only as a QObject. A changed
        // name or argument type is therefore found at run time, not by the compiler, and shows up
        // as the log line below. The direct connection runs the call before this method returns.
        // The code is NotEnoughMoney in both cases; only the text tells an unread balance from a
        // short one.
        const bool raised = QMetaObject::invokeMethod(handler.data(), "paymentResultError", Qt::DirectConnection,
                                                      Q_ARG(PaymentResultCode::CodeId, PaymentResultCode::NotEnoughMoney),
                                                      Q_ARG(QString, text));
        if (!raised)
            flowLog.error(Q_FUNC_INFO, QStringLiteral("The handler has no signal paymentResultError"));
    }
    return false;
}

// Takes amount and commission in the dealer's currency and stores them in the gateway's;
// fillReceiptTemplate() converts them back. It sets no id and writes nothing to the database: that
// is left to storeNewPayment().
void AbstractPaymentProcess::fillPreparedPayment(Payment& payment, double amount, double commission) const
{
    payment.userId = userId();
    payment.provider = m_provider;
    payment.amount = convertDealerToGateAmount(amount);
    payment.commission = convertDealerToGateAmount(commission);
    payment.stateId = PaymentStateCode::PsPrepared;
    m_identifiedClient.carryInto(payment);
}

bool AbstractPaymentProcess::storeNewPayment(const char* signature)
{
    return storeNewPayment(signature,
                           QStringLiteral("Payment for provider %1 was not stored").arg(m_provider.providerId));
}

bool AbstractPaymentProcess::storeNewPayment(const char* signature, const QString& failureLog)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // Known in every form before anything of the payment is logged.
    CustomerValues::remember(m_payment.provider.fields);
    // An id that is not positive means failure, including the -1 used when there is no database.
    // It stays in m_payment, which is how startFollowing() later knows that there is nothing to
    // follow.
    m_payment.ptId = db ? db->addPayment(m_payment) : -1;
    if (m_payment.ptId > 0)
        return true;
    flowLog.error(signature, failureLog);
    return false;
}

// Stores m_payment as a check only. The old id is reset first, and the new one comes from
// storeNewPayment(). Amount and commission keep the values m_payment already has. After a
// successful check the run goes on with sendCheckedPayment() or ends with cancelCheckedPayment().
bool AbstractPaymentProcess::addCheckPayment()
{
    flowLog.info(Q_FUNC_INFO);
    m_payment.provider = m_provider;
    m_payment.ptId = 0;
    m_payment.stateId = PaymentStateCode::PsPrepared;
    m_payment.onlyCheck = true;
    m_payment.userId = userId();
    m_identifiedClient.carryInto(m_payment);
    m_unsentCheckPtId = 0;
    return storeNewPayment(
        Q_FUNC_INFO, QStringLiteral("Check payment for provider %1 was not stored").arg(m_provider.providerId));
}

// Turns the stored check into a real payment by clearing its only-check mark in the database. It
// needs a payment stored by addCheckPayment(); otherwise it returns false and changes nothing.
// m_payment.onlyCheck is not cleared here even on success, so it cannot tell whether the payment
// was sent: m_unsentCheckPtId does that.
bool AbstractPaymentProcess::sendCheckedPayment()
{
    if (m_payment.ptId <= 0 || m_payment.userId <= 0 || !m_payment.onlyCheck)
        return false;
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (db && db->resetOnlyCheck(m_payment.ptId, m_payment.userId, m_payment.receiptDue)) {
        m_unsentCheckPtId = 0;
        return true;
    }
    // Remembers the failed id so that a following startPaying() ends with an error at once, rather
    // than waiting for a state the record cannot reach.
    m_unsentCheckPtId = m_payment.ptId;
    flowLog.error(Q_FUNC_INFO, QStringLiteral("Checked payment (id = %1) was not turned into a payment").arg(m_payment.ptId));
    return false;
}

// Marks the stored check as deleted, with a success code because the operator declined it and
// nothing failed. Does nothing unless m_payment is a stored check. The caller is not told whether
// the database took the change.
void AbstractPaymentProcess::cancelCheckedPayment()
{
    if (m_payment.ptId <= 0 || m_payment.userId <= 0 || !m_payment.onlyCheck)
        return;
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->changePaymentState(m_payment.ptId, PaymentStateCode::PsDeleted, PaymentResultCode::Success,
                               QStringLiteral("Payment rejected by operator after check"), -1);
}

void AbstractPaymentProcess::startChecking(int seconds)
{
    flowLog.info(Q_FUNC_INFO, QStringLiteral("Start online checking for provider %1 with id = %2")
                                  .arg(m_provider.providerId, QString::number(m_payment.ptId)));
    // Must be set before startFollowing(), which reads it, and it later routes the checker's
    // reports to the checking hooks.
    m_paying = false;
    // The last argument lets a check end as soon as the gateway is unreachable; startPaying()
    // passes false and keeps waiting.
    startFollowing(seconds, {PaymentStateCode::PsChecked},
                   {PaymentStateCode::PsCheckError, PaymentStateCode::PsError}, true);
}

void AbstractPaymentProcess::startPaying(int seconds)
{
    flowLog.info(Q_FUNC_INFO, QStringLiteral("Start online paying for provider %1 with id = %2")
                                  .arg(m_provider.providerId, QString::number(m_payment.ptId)));
    // Set before startFollowing() for two reasons there: an unsent check is refused only when
    // paying, and the checker is told to end for a held operator only when paying.
    m_paying = true;
    // A stored payment waits for the gateway as long as it takes.
    startFollowing(seconds, {PaymentStateCode::PsComplete},
                   {PaymentStateCode::PsCheckError, PaymentStateCode::PsError, PaymentStateCode::PsPayError}, false);
}

QString AbstractPaymentProcess::pendingPaymentTitle() const
{
    HeldOperator held;
    return isOperatorHeld(held) ? tr("Payment held back") : tr("Payment is being sent");
}

// Builds the message for a payment that is stored but has no final result. The warning not to take
// it again closes both variants, since a second payment would be stored beside the first.
// goodsPlace is an optional sentence put before that warning.
QString AbstractPaymentProcess::pendingPaymentText(const QString& goodsPlace) const
{
    HeldOperator held;
    QString text = isOperatorHeld(held)
        ? tr("Payment No. %1 is stored. %2").arg(QString::number(m_payment.ptId), held.refusalText())
        : tr("The gateway has not confirmed payment No. %1 yet. It is stored and will be sent when the gateway "
             "answers; its state is shown in today's payments.")
              .arg(m_payment.ptId);
    if (!goodsPlace.isEmpty())
        text += QLatin1Char(' ') + goodsPlace;
    return text + QLatin1Char(' ') + tr("Do not take this payment again.");
}

// An operator counts as held while the database lists the user id among its cached ids. held is
// filled only when the result is true; on false it is left as the caller passed it.
bool AbstractPaymentProcess::isOperatorHeld(HeldOperator& held) const
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || !db->hasCachedId(m_payment.userId))
        return false;
    UserInfo user;
    db->getUserInfo(m_payment.userId, user);
    held.userId = m_payment.userId;
    held.login = user.login;
    // The map is fetched separately from the test above, so UnknownError covers an id that is not
    // in it at this point.
    held.refusal = db->cachedIds().value(m_payment.userId, RequestResultCode::UnknownError);
    // The operator of a run is the one signed in.
    held.signedIn = true;
    return true;
}

// Runs a single replacement on plain text, in place, for callers that do not hold a
// ReceiptTemplate.
void AbstractPaymentProcess::replaceOrRemoveTag(QString& text, const QString& tag, const QString& value)
{
    ReceiptTemplate filled(text);
    filled.replaceOrRemoveTag(tag, value);
    text = filled.text();
}

void AbstractPaymentProcess::setCustomerPhoneOrEmail(const QString& customerPhoneOrEmail)
{
    m_customerPhoneOrEmail = customerPhoneOrEmail;
}

// Fills a template from m_payment, m_provider, the operator's data and the settings. Works without
// a database too: the operator's data then stays at its defaults and the payment is treated as not
// stored.
ReceiptTemplate AbstractPaymentProcess::fillReceiptTemplate(const QString& templateText)
{
    QString fields = fieldLines();

    const double amount = convertGateToDealerAmount(m_payment.amount);
    const double commission = convertGateToDealerAmount(m_payment.commission);
    // The commission is part of the amount, not added to it: an amount of 100 with a commission of
    // 3 leaves 97 to pay.
    const double toPay = amount - commission;

    const QSharedPointer<AbstractDb> db = Registry::database();
    UserInfo user;
    if (db)
        db->getUserInfo(qint32(m_payment.userId), user);

    qlonglong transactionId = 0;
    QDateTime date = Clock::now();
    // A stored payment prints its own date, id and attributes, so a copy made later shows the
    // original time. The current time set above stays only when no record is found.
    const FindedPayment stored = (db && m_payment.ptId > 0) ? db->findPaymentById(m_payment.ptId, m_payment.userId)
                                                            : FindedPayment();
    if (stored.ptId > 0) {
        date = stored.postDate;
        transactionId = stored.ptId;
        fields += attributesToString(stored.attributes);
    } else {
        // Without a record the number is an estimate: the highest id so far plus one, so 41 gives
        // 42, and 1 without a database. It is not reserved; the real id comes from addPayment()
        // when the payment is stored.
        transactionId = (db ? db->getMaxPaymentId(m_payment.userId) : 0) + 1;
    }

    ReceiptTemplate receipt(templateText);
    receipt.replaceOrRemoveTag(QStringLiteral("%%providerName%%"),
                               m_provider.name.isEmpty() ? m_provider.providerId : m_provider.name);
    receipt.replaceOrRemoveTag(QStringLiteral("%%fieldList%%"), fields);
    receipt.replaceOrRemoveTag(QStringLiteral("%%amount%%"), receiptAmountText(amount));
    receipt.replaceOrRemoveTag(QStringLiteral("%%commission%%"), receiptAmountText(commission));
    receipt.replaceOrRemoveTag(QStringLiteral("%%toPay%%"), receiptAmountText(toPay));
    receipt.replaceOrRemoveTag(QStringLiteral("%%transactionID%%"), QString::number(transactionId));
    receipt.replaceOrRemoveTag(QStringLiteral("%%dateTime%%"), date.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    receipt.replaceOrRemoveTag(QStringLiteral("%%pointID%%"), QString::number(user.pointId));
    receipt.replaceOrRemoveTag(QStringLiteral("%%pointName%%"), user.pointName);
    receipt.replaceOrRemoveTag(QStringLiteral("%%userID%%"), QString::number(user.userId));
    receipt.replaceOrRemoveTag(QStringLiteral("%%userName%%"), user.userName);
    for (const auto& setting : settingPlaceholders())
        receipt.replaceOrRemoveTag(setting.first, setting.second);
    return receipt;
}

// A checker follows a single payment, so its id is not needed here. m_paying, set by the start
// method, picks the hook; the error and time-out slots work the same way.
void AbstractPaymentProcess::onCheckerComplete(qlonglong ptId, AttributeList paymentAttributes)
{
    Q_UNUSED(ptId)
    if (m_paying)
        onPayingComplete(paymentAttributes);
    else
        onCheckingComplete(paymentAttributes);
}

void AbstractPaymentProcess::onCheckerError(qlonglong ptId, QString errorMsg)
{
    Q_UNUSED(ptId)
    if (m_paying)
        onPayingError(errorMsg);
    else
        onCheckingError(errorMsg);
}

void AbstractPaymentProcess::onCheckerTimeout(qlonglong ptId)
{
    Q_UNUSED(ptId)
    if (m_paying)
        onPayingTimeout();
    else
        onCheckingTimeout();
}

void AbstractPaymentProcess::reportStoreFailure()
{
    // Empty text means that the run was aborted after the failure was queued.
    if (m_pendingStoreFailure.isEmpty())
        return;
    const QString text = m_pendingStoreFailure;
    // Cleared before the hook is called: a hook that starts a new run may record a failure of its
    // own, which clearing afterwards would wipe out.
    m_pendingStoreFailure.clear();
    if (m_paying)
        onPayingError(text);
    else
        onCheckingError(text);
}

// Hands m_payment to a new checker, which reports when the payment reaches one of the given states
// or the time runs out. The caller must have set m_paying already.
void AbstractPaymentProcess::startFollowing(int seconds, const QList<PaymentStateCode::CodeId>& completeStates,
                                            const QList<PaymentStateCode::CodeId>& errorStates,
                                            bool endWhenGatewayUnreachable)
{
    const bool notStored = m_payment.ptId <= 0;
    // Covers a check that sendCheckedPayment() failed to turn into a payment. If that failed for
    // id 57, startPaying() ends here, while startChecking() on 57 still goes ahead because
    // m_paying is false.
    const bool notSent = m_paying && m_payment.onlyCheck && m_payment.ptId == m_unsentCheckPtId;
    if (notStored || notSent) {
        // Nothing in the database would ever change: end with an error on
        // the next pass of the event loop instead of waiting for the time-out.
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Payment (id = %1) was not stored or not sent, nothing to follow").arg(m_payment.ptId));
        m_pendingStoreFailure = tr("Payment was not stored");
        // Even with no delay the call waits for the event loop, so the caller of startChecking()
        // or startPaying() has returned before the error hook runs. Having this object as context,
        // the timer does not fire once it is destroyed.
        QTimer::singleShot(0, this, &AbstractPaymentProcess::reportStoreFailure);
        return;
    }

    // The checker has no parent. It is freed by the finished connection below, so removing that
    // connection would leak one checker per run.
    auto* checker = new PaymentStateChecker;
    checker->setPaymentId(m_payment.ptId);
    checker->setUserId(m_payment.userId);
    connect(checker, &PaymentStateChecker::checkingComplete, this, &AbstractPaymentProcess::onCheckerComplete);
    connect(checker, &PaymentStateChecker::checkingError, this, &AbstractPaymentProcess::onCheckerError);
    connect(checker, &PaymentStateChecker::checkingTimeout, this, &AbstractPaymentProcess::onCheckerTimeout);
    connect(checker, &PaymentStateChecker::finished, checker, &QObject::deleteLater);
    // An abort of the run stops the checker as well, so that it does not go on following a payment
    // nobody waits for.
    connect(this, &AbstractPaymentProcess::abortChecking, checker, &PaymentStateChecker::stop);
    checker->setCompleteStates(completeStates);
    checker->setErrorStates(errorStates);
    checker->setEndWhenGatewayUnreachable(endWhenGatewayUnreachable);
    // A payment is stored by now: told at once as held back while the
    // gateway holds its operator.
    checker->setEndWhenOperatorHeld(m_paying);
    // Set before start(), so carriesPayment() already knows the payment if start() itself leads to
    // a report. For the same reason all connections and state lists come first.
    m_follower = checker;
    checker->start(seconds);
}

// signature is the caller's function name, so the log line points to the method that wanted the
// template. Each failure gives empty text, the same as an empty file.
QString AbstractPaymentProcess::readReceiptTemplate(const char* signature, const QString& path) const
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        flowLog.error(signature, QStringLiteral("Not found check template for provider '%1'").arg(m_provider.providerId));
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        flowLog.error(signature, QStringLiteral("Can't open check template file: %1").arg(path));
        return QString();
    }
    QTextStream stream(&file);
    // Without a set codec Qt 5 reads text in the locale's encoding, and non-Latin templates would
    // come out differently from one machine to another.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

// Lists the provider's fields as caption and value, leaving out images and empty fields. Emptiness
// is tested on the raw value, while the printed text is the shown one.
QString AbstractPaymentProcess::fieldLines() const
{
    QString lines;
    for (const Field& field : m_provider.fields) {
        if (field.type == QLatin1String("image") || field.value.isEmpty())
            continue;
        // Both texts go into one arg() call. In two chained calls, a caption containing "%2" would
        // be taken for a placeholder and receive the value.
        lines += QStringLiteral("%1: %2\n").arg(field.caption, receiptValue(field.shownValue()));
    }
    return lines;
}

// Field values and stored attributes both pass through here, so a card number is masked in either
// place. Masking applies only to providers whose payment schemes ask for it; other values are
// returned unchanged.
QString AbstractPaymentProcess::receiptValue(const QString& value) const
{
    return Utillity::hidesCardNumbers(m_provider.paySchemas) ? Utillity::maskedIfCardNumber(value) : value;
}

// Takes a dealer amount, not the gateway amount held in m_payment. The provider's amount follows
// in brackets when needShowProviderAmount() says that it can differ.
QString AbstractPaymentProcess::receiptAmountText(double amount)
{
    QString text = Utillity::currencyToString(m_userCurrencyId, amount, false, true);
    if (needShowProviderAmount())
        text += QStringLiteral(" (%1)").arg(convertDealerToProviderAmountStr(amount, true));
    return text;
}

// Pairs each template tag with its setting. The settings are read anew for each receipt, so a
// changed one appears on the next. A further tag of this kind needs only another pair here.
QList<QPair<QString, QString>> AbstractPaymentProcess::settingPlaceholders()
{
    return {{QStringLiteral("%%dealerName%%"), Registry::setting(SettingKey::DealerName)},
            {QStringLiteral("%%INN%%"), Registry::setting(SettingKey::DealerInn)},
            {QStringLiteral("%%officeAddress%%"), Registry::setting(SettingKey::OfficeAddress)},
            {QStringLiteral("%%supportEMail%%"), Registry::setting(SettingKey::SupportEmail)},
            {QStringLiteral("%%supportPhone%%"), Registry::setting(SettingKey::SupportPhone)},
            {QStringLiteral("%%pointAddress%%"), Registry::setting(SettingKey::PointAddress)}};
}
