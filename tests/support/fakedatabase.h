/*
 * Stands in for the database with plain members that a test fills in before a run and inspects
 * after it. Reads look up the answer members by payment or user id, while several calls also
 * append their arguments to the record lists. State is shared between calls: changePaymentState
 * sets what getPaymentState reads next, and addPayment moves the number getMaxPaymentId gives. The
 * remaining overrides keep nothing and return a fixed value, so their calls leave no trace.
 */
#pragma once

#include <common/abstractdb.h>

#include <QHash>
#include <QList>

#include <optional>

namespace TestSupport {

// An in-memory database for process tests: the operations the process
// framework and the process manager use answer from the public members and
// record what they were asked; every other operation answers its failure
// value.
class FakeDatabase : public AbstractDb
{
public:
    // One call of changePaymentState. It is filled by position there, so the order of the members
    // must match that call.
    struct StateChange
    {
        qlonglong ptId;
        PaymentStateCode::CodeId state;
        PaymentResultCode::CodeId resultCode;
        QString errorMessage;
        qint32 userId;
    };

    // The answers.
    qint32 activeUserId = 5;
    qreal balance = 0;
    qreal overdraft = 0;
    // False: the balance cannot be read.
    bool balanceRead = true;
    // Keyed by user id; an id that is missing here makes getUserInfo fail.
    QHash<qint32, UserInfo> users;
    // Raised by addPayment as it numbers payments, so a test's starting value does not stay put.
    qlonglong maxPaymentId = 0;
    // What addPayment answers; unset, it numbers the payments from
    // maxPaymentId on.
    std::optional<qlonglong> addPaymentAnswer;
    // The result resetOnlyCheck gives for any payment.
    bool resetOnlyCheckAnswer = true;
    // The current state by payment id. A payment without an entry reads as PsUndefined, and
    // addPayment does not create one.
    QHash<qlonglong, PaymentStateCode::CodeId> states;
    // The states a payment takes one after another, each once its state was
    // read: the gateway answering between two polls, whatever their pace.
    QHash<qlonglong, QList<PaymentStateCode::CodeId>> nextStates;
    QHash<qlonglong, AttributeList> attributes;
    // Filled by the test alone: a message passed to changePaymentState goes into stateChanges and
    // is not copied here.
    QHash<qlonglong, QString> errorMessages;
    // What findPaymentById finds. Payments added through addPayment do not appear here by
    // themselves.
    QHash<qlonglong, FindedPayment> storedPayments;

    // What was asked.
    QList<Payment> addedPayments;
    // In call order, with repeated changes to the same state kept as separate entries.
    QList<StateChange> stateChanges;
    QList<QPair<qlonglong, qint32>> resetOnlyChecks;
    // Pairs of payment id and user id, one for each poll, so a test can count how often a state
    // was read.
    QList<QPair<qlonglong, qint32>> stateReads;
    QList<QPair<qlonglong, qint32>> errorMessageReads;
    int activeUserReads = 0;

    qint32 getActiveUserId() override
    {
        ++activeUserReads;
        return activeUserId;
    }
    // Does not look at balanceRead: this call has no result to report a failure with, so it hands
    // out the set amounts even when readBalance fails.
    void getBalance(qreal &balanceOut, qreal &overdraftOut) override
    {
        balanceOut = balance;
        overdraftOut = overdraft;
    }
    // A failed read overwrites both outputs with 0 instead of leaving the caller's old amounts.
    bool readBalance(qreal &balanceOut, qreal &overdraftOut) override
    {
        balanceOut = balanceRead ? balance : 0;
        overdraftOut = balanceRead ? overdraft : 0;
        return balanceRead;
    }
    // For an unknown id the caller's user is left untouched.
    bool getUserInfo(qint32 userId, UserInfo &user) override
    {
        if (!users.contains(userId))
            return false;
        user = users.value(userId);
        return true;
    }
    qlonglong getMaxPaymentId(qint32) override { return maxPaymentId; }
    // The payment is recorded as it was passed in and gets no id written into it; the caller
    // learns the number from the result alone.
    qlonglong addPayment(Payment &payment) override
    {
        addedPayments << payment;
        // A fixed answer leaves maxPaymentId alone, and the call is still recorded above.
        if (addPaymentAnswer)
            return *addPaymentAnswer;
        // Counts up before answering: with maxPaymentId at 0 the first payment is 1 and the second
        // 2, and getMaxPaymentId then gives 2.
        return ++maxPaymentId;
    }
    // Answers the current state first and moves on afterwards. With state A set and B, C queued,
    // four reads give A, B, C, C.
    PaymentStateCode::CodeId getPaymentState(qlonglong ptId, qint32 userId) override
    {
        stateReads << qMakePair(ptId, userId);
        const PaymentStateCode::CodeId state = states.value(ptId, PaymentStateCode::PsUndefined);
        // Looks with value(), which adds no entry for an unknown payment; the operator[] that
        // follows runs only when a state is waiting.
        if (!nextStates.value(ptId).isEmpty())
            states.insert(ptId, nextStates[ptId].takeFirst());
        return state;
    }
    AttributeList getAttributesById(qlonglong ptId, qint32) override { return attributes.value(ptId); }
    QString paymentErrorMessage(qlonglong ptId, qint32 userId) override
    {
        errorMessageReads << qMakePair(ptId, userId);
        return errorMessages.value(ptId);
    }
    // Always succeeds, whether or not the payment is known, and whatever state it was in.
    bool changePaymentState(qlonglong ptId, PaymentStateCode::CodeId state, PaymentResultCode::CodeId resultCode,
                            QString errorMessage, qint32 userId) override
    {
        stateChanges << StateChange{ptId, state, resultCode, errorMessage, userId};
        // Replaces the current state but keeps the queue in nextStates: the next read gives this
        // state, and the one after it the first queued state.
        states.insert(ptId, state);
        return true;
    }
    // Only records the request and gives the set answer; the payment's state does not change.
    bool resetOnlyCheck(qlonglong ptId, qint32 userId, bool) override
    {
        resetOnlyChecks << qMakePair(ptId, userId);
        return resetOnlyCheckAnswer;
    }
    FindedPayment findPaymentById(qlonglong ptId, qint32) override { return storedPayments.value(ptId); }

    // Not used by the processes.
    bool connectDB(const QString &folder) override { return false; }
    // From here on the overrides mostly return false, zero or an empty value and do not write to
    // their reference arguments.
    void disconnectDB() override {}
    QString getVersion() override { return {}; }
    QStringList getExistingTables() override { return {}; }
    void setUserPrivateKey(QString keyPath, qint32 userId) override {}
    bool addNewUser(const UserInfo &user) override { return false; }
    bool deleteUser(qint32 userId) override { return false; }
    int getActiveUserCurrencyId() override { return 0; }
    // Fails even though activeUserId is set; the active user is reached through getActiveUserId
    // and then getUserInfo by id.
    bool getActiveUserInfo(UserInfo &user) override { return false; }
    // Refuses and leaves activeUserId as it is, so a test switches users by setting the member.
    bool setActiveUser(qint32 userId) override { return false; }
    bool getUserInfo(const QString &hash, UserInfo &user) override { return false; }
    bool getRegistredUsers(QStringList &logins, QStringList &keyPaths) override { return false; }
    GroupList getGroupsById(QList<int> groupIds) override { return {}; }
    GroupList getGroup(QStringList paySchemas, qint32 userId) override { return {}; }
    GroupList getGroupsForProvider(QString providerId) override { return {}; }
    Commission getCommissionById(QString providerId, qint32 userId) override { return {}; }
    Rate getRate(QString providerId, qint32 userId) override { return {}; }
    QStringList getProviderPaymentSchemas(const QString &providerId) override { return {}; }
    QStringList getProviderPaymentSchemas(qlonglong ptId) override { return {}; }
    ProviderTagList getProviderTags(const QString &providerId) override { return {}; }
    Provider getProvider(const QString &providerId, qint32 userId) override { return {}; }
    ProviderList getProviderList(qint32 userId) override { return {}; }
    QStringList getProviderIdsByScheme(const QStringList &paySchemas, qint32 userId) override { return {}; }
    QString getFieldVariantValue(const QString &providerId, const QString &fieldName, const QString &key) override { return {}; }
    QString getFieldVariantValue(const QString &providerId, const QString &key) override { return {}; }
    QString getFieldVariantValue(const QString &key) override { return {}; }
    LogoList getProviderLogos(qint32 userId) override { return {}; }
    LogoList getLogos(QList<int> groupIds) override { return {}; }
    // This overload neither records nor numbers anything; only the one taking a Payment feeds
    // addedPayments.
    qlonglong addPayment(Provider provider, FieldShortInfoList serviceFields, qreal amount, qreal commission, qint32 userId, bool raisePriority, PaymentStateCode::CodeId state, PaymentResultCode::CodeId resultCode, bool onlyCheck, QString comment, qlonglong parentPtId, qint32 parentUserId) override { return 0; }
    // Gives an empty Payment even for an id in storedPayments, which only findPaymentById
    // consults.
    Payment getPaymentById(qlonglong ptId, qint32 userId) override { return {}; }
    int getNextPayment(Payment &payment, qint32 userId) override { return 0; }
    qint32 getPayments(QList<Payment> &payments, int limit, qint32 userId) override { return 0; }
    QDateTime paymentPostDate(qlonglong ptId, qint32 userId) override { return {}; }
    bool setPaymentComment(qlonglong ptId, const QString &comment, qint32 userId) override { return false; }
    bool processPaymentStatuses(QList<PaymentStatus> &statuses, qint32 userId) override { return false; }
    bool resetPayments(QList<qlonglong> ptIds, qint32 userId) override { return false; }
    // Does not search the states member, so no payment is ever found by its status.
    FindedPaymentList findPaymentByStatus(QList<PaymentStateCode::CodeId> &states, bool onlyCheck, qint32 userId) override { return {}; }
    FindedPaymentList findPaymentsByStatusAndDate(QList<PaymentStateCode::CodeId> &states, QDateTime from, QDateTime to, bool onlyCheck, qint32 userId, qint32 limit) override { return {}; }
    bool setOldCommandToError() override { return false; }
    bool addCommand(Command &command) override { return false; }
    Command getCommandByID(QString id) override { return {}; }
    bool getCommand(Command &command) override { return false; }
    // The braces give the enum's zero value, whether or not it has a name.
    CommandState::StateId getCommandStateById(QString id) override { return CommandState::StateId{}; }
    bool changeCommandState(QString id, CommandState::StateId state, RequestResultCode::CodeId resultCode, QString report) override { return false; }
    // The balance member stays as the test set it.
    bool updateBalance(int currencyId, qreal overdraft, qreal balance, qint32 userId) override { return false; }
    bool updateOperator(QString dealerName, QString pointName, QString userName, int currencyId, qreal overdraft, qreal balance, int userId) override { return false; }
    bool updateRates(RateList &rates, qint32 userId) override { return false; }
    bool updateProvider(ProviderList &providers, qint32 userId) override { return false; }
    bool updateCommission(CommissionList &commissions, qint32 userId) override { return false; }
    bool updateGroup(GroupList &groups) override { return false; }
    // Leaves maxPaymentId unchanged, so the numbering in addPayment does not jump.
    bool updateMaxId(qlonglong maxId, qint32 userId) override { return false; }
    bool updateLogos(const LogoList &logos) override { return false; }
    bool disableNoCommissionProviders() override { return false; }
    bool disableNoRateProviders(bool strict) override { return false; }
    int getMaxCashInId() override { return 0; }
    int getMaxEncashmentId() override { return 0; }
    int registerCashIn(double amount, QString inspector, qlonglong serverId, qint32 userId) override { return 0; }
    int registerEncashment(QString inspector, qlonglong serverId, qint32 userId) override { return 0; }
    double getAmountInCashBox() override { return 0; }
    Encashment getEncashmentInfoForCurrentState(bool withStatistic) override { return {}; }
    Encashment getEncashmentInfo(int ecId, bool withStatistic) override { return {}; }
    CashRefillInfo getCashRefillInfo(int id) override { return {}; }
    void updateLastSyncedEncashment(int ecId, qlonglong serverEcId, int firstServerPtId, int lastServerPtId) override {}
    void updateLastSyncedCashIn(int id, qlonglong serverId) override {}
    bool addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber) override { return false; }
    bool getFiscalPayment(qlonglong ptId, qint32 userId, qint32 &sessionNumber, qint32 &documentNumber) override { return false; }
    bool registerPaymentCash(const Payment &payment) override { return false; }
    bool registerPayOutCash(qlonglong ptId, qint32 userId) override { return false; }
    // Never touches the statuses pointer, so null is accepted here.
    FindedPaymentList getNotRegisteredPayments(QList<PaymentStatus> *statuses, qint32 userId) override { return {}; }
    QList<CashOperation> getCashOperations(QDateTime from, QDateTime to) override { return {}; }
    bool isRepayed(qlonglong ptId, qint32 userId) override { return false; }
    void addCachedId(int userId, RequestResultCode::CodeId refusal) override {}
    // Nothing is remembered by addCachedId, so an id reads as not cached even right after it was
    // added.
    bool hasCachedId(int userId) override { return false; }
};

} // namespace TestSupport
