#pragma once

#include "paymentrequests.h"

#include <common/abstractdb.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QSqlDatabase;

// AbstractDb over four SQLite files of one folder, each a named Qt SQL
// connection: "users" (operators), "command" (the gateway command queue),
// "base" (payments, repeats, cash box, fiscal records) and "static" (the
// provider catalogue). The schema is made by the database updater; the
// worker never creates files, tables or indexes.
//
// The implementation is split by area: sqlitewrk_connection.cpp,
// sqlitewrk_users.cpp, sqlitewrk_commands.cpp, sqlitewrk_payments.cpp (and
// sqlitewrk_paymentstates.cpp, sqlitewrk_paymentlookup.cpp),
// sqlitewrk_catalogue.cpp (and sqlitewrk_cataloguequeries.cpp) and
// sqlitewrk_cash.cpp (and sqlitewrk_encashment.cpp, sqlitewrk_fiscalchecks.cpp).
class SQLiteWrk : public AbstractDb
{
    Q_OBJECT

public:
    explicit SQLiteWrk(QObject *parent = nullptr);
    ~SQLiteWrk() override;

    // Database files and connection.
    bool connectDB(const QString &folder) override;
    void disconnectDB() override;
    QString getVersion() override;
    QStringList getExistingTables() override;

    // Operator accounts.
    void setUserPrivateKey(QString keyPath, qint32 userId) override;
    bool addNewUser(const UserInfo &user) override;
    bool deleteUser(qint32 userId) override;
    qint32 getActiveUserId() override;
    int getActiveUserCurrencyId() override;
    bool getActiveUserInfo(UserInfo &user) override;
    bool setActiveUser(qint32 userId) override;
    bool getUserInfo(const QString &hash, UserInfo &user) override;
    bool getUserInfo(qint32 userId, UserInfo &user) override;
    // Key file paths only: a stored pass phrase is never offered.
    bool getRegistredUsers(QStringList &logins, QStringList &keyPaths) override;
    void getBalance(qreal &balance, qreal &overdraft) override;
    bool readBalance(qreal &balance, qreal &overdraft) override;

    // Provider catalogue queries, with a payment's result parameters and an
    // operator's largest payment number among them (the interface's order).
    // Providers assembled for the active operator are cached until the
    // catalogue next changes.
    GroupList getGroupsById(QList<int> groupIds) override;
    GroupList getGroup(QStringList paySchemas, qint32 userId) override;
    GroupList getGroupsForProvider(QString providerId) override;
    Commission getCommissionById(QString providerId, qint32 userId) override;
    Rate getRate(QString providerId, qint32 userId) override;
    AttributeList getAttributesById(qlonglong ptId, qint32 userId) override;
    QStringList getProviderPaymentSchemas(const QString &providerId) override;
    QStringList getProviderPaymentSchemas(qlonglong ptId) override;
    ProviderTagList getProviderTags(const QString &providerId) override;
    Provider getProvider(const QString &providerId, qint32 userId) override;
    ProviderList getProviderList(qint32 userId) override;
    QStringList getProviderIdsByScheme(const QStringList &paySchemas, qint32 userId) override;
    QString getFieldVariantValue(const QString &providerId, const QString &fieldName,
                                 const QString &key) override;
    QString getFieldVariantValue(const QString &providerId, const QString &key) override;
    QString getFieldVariantValue(const QString &key) override;
    qlonglong getMaxPaymentId(qint32 userId) override;
    LogoList getProviderLogos(qint32 userId) override;
    LogoList getLogos(QList<int> groupIds) override;

    // Payments: storing, polling and look-up. A payment is identified by its
    // number together with its operator. Amounts are in the gateway currency
    // and stored with two decimals; a row whose values no longer match its
    // hash is neither polled nor found. A payment whose last attempt did not
    // reach the gateway is polled at most once a minute, and that attempt
    // does not count towards the 50 failed ones that end its polling.
    qlonglong addPayment(Provider provider, FieldShortInfoList serviceFields, qreal amount, qreal commission,
                         qint32 userId, bool raisePriority, PaymentStateCode::CodeId state,
                         PaymentResultCode::CodeId resultCode, bool onlyCheck, QString comment,
                         qlonglong parentPtId, qint32 parentUserId) override;
    qlonglong addPayment(Payment &payment) override;
    Payment getPaymentById(qlonglong ptId, qint32 userId) override;
    int getNextPayment(Payment &payment, qint32 userId) override;
    qint32 getPayments(QList<Payment> &payments, int limit, qint32 userId) override;
    QString paymentErrorMessage(qlonglong ptId, qint32 userId) override;
    QDateTime paymentPostDate(qlonglong ptId, qint32 userId) override;
    bool setPaymentComment(qlonglong ptId, const QString &comment, qint32 userId) override;
    PaymentStateCode::CodeId getPaymentState(qlonglong ptId, qint32 userId) override;
    bool changePaymentState(qlonglong ptId, PaymentStateCode::CodeId state, PaymentResultCode::CodeId resultCode,
                            QString errorMessage, qint32 userId) override;
    bool processPaymentStatuses(QList<PaymentStatus> &statuses, qint32 userId) override;
    bool resetPayments(QList<qlonglong> ptIds, qint32 userId) override;
    bool resetOnlyCheck(qlonglong ptId, qint32 userId, bool receiptDue) override;
    FindedPayment findPaymentById(qlonglong ptId, qint32 userId) override;
    FindedPaymentList findPaymentByStatus(QList<PaymentStateCode::CodeId> &states, bool onlyCheck,
                                          qint32 userId) override;
    FindedPaymentList findPaymentsByStatusAndDate(QList<PaymentStateCode::CodeId> &states, QDateTime from,
                                                  QDateTime to, bool onlyCheck, qint32 userId,
                                                  qint32 limit) override;
    bool readPaymentsByStatusAndDate(const QList<PaymentStateCode::CodeId> &states, const QDateTime &from,
                                     const QDateTime &to, bool onlyCheck, qint32 userId, qint32 limit,
                                     FindedPaymentList &payments) override;

    // Gateway command queue.
    bool setOldCommandToError() override;
    bool addCommand(Command &command) override;
    Command getCommandByID(QString id) override;
    bool getCommand(Command &command) override;
    CommandState::StateId getCommandStateById(QString id) override;
    bool changeCommandState(QString id, CommandState::StateId state, RequestResultCode::CodeId resultCode,
                            QString report) override;

    // Accounts written from gateway answers.
    bool updateBalance(int currencyId, qreal overdraft, qreal balance, qint32 userId) override;
    bool updateOperator(QString dealerName, QString pointName, QString userName, int currencyId,
                        qreal overdraft, qreal balance, int userId) override;

    // Catalogue and payment numbers written from gateway answers. Each
    // catalogue update replaces its rows in one transaction: on failure the
    // old rows stay whole. Disabling acts on the active operator's rows only.
    bool updateRates(RateList &rates, qint32 userId) override;
    bool updateProvider(ProviderList &providers, qint32 userId) override;
    bool updateCommission(CommissionList &commissions, qint32 userId) override;
    bool updateGroup(GroupList &groups) override;
    bool updateMaxId(qlonglong maxId, qint32 userId) override;
    bool updateLogos(const LogoList &logos) override;
    bool disableNoCommissionProviders() override;
    bool disableNoRateProviders(bool strict) override;

    // Cash box, encashments, fiscal records and repeats. Cash is kept in the
    // dealer currency.
    int getMaxCashInId() override;
    int getMaxEncashmentId() override;
    int registerCashIn(double amount, QString inspector, qlonglong serverId, qint32 userId) override;
    int registerEncashment(QString inspector, qlonglong serverId, qint32 userId) override;
    double getAmountInCashBox() override;
    Encashment getEncashmentInfoForCurrentState(bool withStatistic) override;
    Encashment getEncashmentInfo(int ecId, bool withStatistic) override;
    CashRefillInfo getCashRefillInfo(int id) override;
    void updateLastSyncedEncashment(int ecId, qlonglong serverEcId, int firstServerPtId,
                                    int lastServerPtId) override;
    void updateLastSyncedCashIn(int id, qlonglong serverId) override;
    bool addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber) override;
    bool getFiscalPayment(qlonglong ptId, qint32 userId, qint32 &sessionNumber, qint32 &documentNumber) override;
    bool registerPaymentCash(const Payment &payment) override;
    bool registerPayOutCash(qlonglong ptId, qint32 userId) override;
    FindedPaymentList getNotRegisteredPayments(QList<PaymentStatus> *statuses, qint32 userId) override;
    QList<CashOperation> getCashOperations(QDateTime from, QDateTime to) override;
    bool isRepayed(qlonglong ptId, qint32 userId) override;

    // Operators left out of the sweep of due payments for every operator,
    // in memory: the list starts empty with each run.
    void addCachedId(int userId, RequestResultCode::CodeId refusal) override;
    bool hasCachedId(int userId) override;

    // In one statement for every few hundred payments.
    bool readPaymentStates(qint32 userId, const QList<qlonglong> &ptIds,
                           QHash<qlonglong, StoredState> &states) override;
    // The payments of a gateway request moved in one transaction.
    bool changePaymentStates(const QList<QPair<qlonglong, PaymentStateCode::CodeId>> &states,
                             PaymentResultCode::CodeId resultCode, const QString &errorMessage,
                             qint32 userId) override;
    // Dates the last change of every payment waiting for the gateway, in a
    // state the handler sends from, two minutes back.
    bool retryUnreachedPayments() override;
    // The same for the operator's payments whose last attempt failed
    // (PaymentResultCode::RequestFailed).
    bool retryRefusedPayments(qint32 userId) override;
    // Payments of a request held back, marked in their rows with the run
    // that holds them (PaymentRequests).
    void holdPayments(qint32 userId, const QList<qlonglong> &ptIds) override;
    void releasePayments(qint32 userId, const QList<qlonglong> &ptIds) override;
    // The order's row made with the cash-out, or one made now for a pay-out
    // handed out before orders were recorded.
    bool setPayOutOrderPrinted(qlonglong ptId, qint32 userId) override;

    // Fiscal checks kept from before their close until the register told
    // their outcome (sqlitewrk_fiscalchecks.cpp).
    bool keepFiscalCheck(const FiscalCheckOutcome &check) override;
    bool unknownFiscalChecks(QList<FiscalCheckOutcome> &checks) override;
    bool settleFiscalCheck(const FiscalCheckOutcome &outcome) override;
    bool recordClosedFiscalCheck(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber) override;
    bool dropFiscalCheck(qlonglong ptId, qint32 userId, bool isSale) override;
    FiscalCheckOutcome fiscalCheckOutcome(qlonglong ptId, qint32 userId, bool isSale = true) override;

    // The exclusion list (sqlitewrk_users.cpp), continued.
    void removeCachedId(int userId) override;
    QMap<int, RequestResultCode::CodeId> cachedIds() override;

    bool waitingPaymentCounts(QMap<qint32, int> &counts) override;
    // Read by the states' index among the payments under way alone.
    bool paymentsInFlight(QList<PaymentsInFlight> &inFlight) override;
    // Read only for a payment in a state of a request on its way.
    PaymentInRequest paymentInRequest(const FindedPayment &payment) override;
    bool readAmountInCashBox(double &amount) override;
    // A movement, encashment or cash-in whose amount or balance is no number
    // makes the report one that could not be read.
    bool readCashOperations(const QDateTime &from, const QDateTime &to, QList<CashOperation> &operations) override;
    bool readEncashmentInfoForCurrentState(bool withStatistic, Encashment &encashment) override;
    bool readEncashmentInfo(int ecId, bool withStatistic, Encashment &encashment) override;
    bool readCashRefillInfo(int id, CashRefillInfo &cashIn) override;

    // What is still open, of any day (sqlitewrk_paymentlookup.cpp and
    // sqlitewrk_fiscalchecks.cpp).
    bool openPayOuts(FindedPaymentList &payOuts) override;
    bool openFiscalChecks(QList<FiscalCheckOutcome> &checks) override;
    bool unprintedReceipts(FindedPaymentList &payments) override;
    bool isReceiptNotPrinted(qlonglong ptId, qint32 userId) override;
    bool unprintedReturns(FindedPaymentList &payments) override;
    bool isReturnNotPrinted(qlonglong ptId, qint32 userId) override;
    bool refusedCashOwed(FindedPaymentList &payments) override;
    bool isRefusedCashOwed(qlonglong ptId, qint32 userId) override;
    bool unsettledPayments(FindedPaymentList &payments) override;

    bool setReceiptPrinted(qlonglong ptId, qint32 userId) override;
    bool setReturnPrinted(qlonglong ptId, qint32 userId) override;

    // Deletes the queued commands older than `days`, whatever their state.
    bool deleteOldCommand(int days);

    // One cash-box movement (out of the box when `toBox` is false), -1 for
    // `userId` meaning the active operator. Answers the new movement id, or
    // -1 when the box would go below zero, the amount is negative or the row
    // cannot be stored; nothing is stored then. Opens no transaction: it runs
    // inside the caller's on "base", so that the caller can roll back what
    // needed the cash.
    qlonglong registerCashOperation(double amount, bool toBox, qlonglong ptId, int operationId, int encId,
                                    qint32 userId);

protected:
    // The cash of a stored real payment: into the box, or out of it for a
    // money-transfer pay-out (then the service field "amount" is the amount,
    // and `amount` is not read). True when the movement is stored or none is
    // due (a payment's amount not above 0); false when it was refused or
    // failed, a pay-out's amount not read or not above 0 included, and the
    // caller must then fail and roll back the payment. The cash of a
    // pay-out brings its cash-out order, due and not printed. Opens no
    // transaction, like registerCashOperation.
    bool registerCashForPayment(qlonglong ptId, double amount, const QString &providerId,
                                const FieldShortInfoList &serviceFields, qint32 userId);
    // A pay-out whose cash has just left the box: marked so on its payment,
    // and its cash-out order recorded as not printed. Opens no transaction.
    bool recordPayOutCashOut(qlonglong ptId, qint32 userId);
    // Whether the provider's payments are money-transfer pay-outs.
    bool isPayOutProvider(const QString &providerId);
    // The providers whose payments are money-transfer pay-outs; false when
    // the catalogue could not be read.
    bool payOutProviders(QStringList &providerIds);
    // Marks a pay-out as such, with the cash it hands out.
    void describePayOut(FindedPayment &payment);

private:
    // addPayment(), with the payment's receipt stored as due or not.
    qlonglong insertPayment(const Provider &provider, const FieldShortInfoList &serviceFields, qreal amount,
                            qreal commission, qint32 userId, bool raisePriority, PaymentStateCode::CodeId state,
                            PaymentResultCode::CodeId resultCode, bool onlyCheck, const QString &comment,
                            qlonglong parentPtId, qint32 parentUserId, bool receiptDue);
    // A payment as the look-ups select it (lookupStatement); an amount or
    // commission that is no number is not read (FindedPayment::amountRead).
    FindedPayment paymentFromRow(const QSqlQuery &query);
    // A pay-out, with the cash it hands out: its service field "amount"; one
    // that is missing or no number is an amount not read.
    void markPayOut(FindedPayment &payment);
    // Logs a payment's figure that is no number, once per run: the lists
    // holding it are read again every few seconds.
    void reportUnreadFigure(const FindedPayment &payment, const QString &stored);
    // The payments of every operator under the worker's own condition text,
    // oldest first; false, logged under signature, when they could not be
    // read.
    bool paymentsWhere(const QString &condition, FindedPaymentList &payments, const char *signature);
    // Whether that payment meets the condition; false also when that could
    // not be read.
    bool isPaymentWhere(qlonglong ptId, qint32 userId, const QString &condition, const char *signature);
    // Runs statement, bound to (ptId, userId), that records the payment's
    // due document as printed; false, logged under signature, when it failed.
    bool recordPrinted(const QString &statement, const QString &document, qlonglong ptId, qint32 userId,
                       const char *signature);
    // The kept fiscal checks in one of `states`, oldest first; false when
    // they could not be read.
    bool fiscalChecksIn(const QList<FiscalCheckOutcome::State> &states, QList<FiscalCheckOutcome> &checks);
    // Runs "SELECT ptId, <columns> FROM payTransaction" over the operator's
    // payments named, a few hundred at a time, and hands each row read to
    // `row`; false, logged under signature, when a statement failed.
    bool readPaymentRows(qint32 userId, const QList<qlonglong> &ptIds, const QString &columns,
                         const std::function<void(const QSqlQuery &)> &row, const char *signature);
    // Puts the payments whose request hangs, or was held back by a run that
    // ended (PaymentRequests), back into their stable state, due for the
    // sweep that follows at once: every operator's, since the requests of a
    // run that ended are never answered, whoever signs in next; those of a
    // request held back in this run stay.
    bool ResetTransitionalStatuses();
    // Payments in a state the handler sends from whose last attempt ended
    // with `lastResult`, of that operator (0: of every operator), made due
    // at once; false, logged under signature, when the statement failed.
    bool makeDueAtOnce(PaymentResultCode::CodeId lastResult, qint32 userId, const char *signature);
    // The look-up of payments under the worker's own condition text, whose
    // "?" take `values` in order; newest first, at most `limit` (> 0). False,
    // logged, with none, when the read failed.
    bool readPaymentsByCondition(qint32 userId, const QString &condition, qint32 limit, const QVariantList &values,
                                 FindedPaymentList &payments);
    // "SELECT coalesce(MAX(column),0) FROM table [WHERE condition]" on the
    // connection; 0 when no row comes back or the query fails, and then `ok`
    // (when given) is false. The condition is the worker's own text: numbers
    // and enumeration keys only, never outside input.
    qlonglong getMaxIdForTable(QString column, QString table, QString connectionName, QString condition,
                               bool *ok = nullptr);
    // The balance of the newest movement, 0 for an empty box; false with the
    // message to log when the read failed or the balance is no number.
    bool readCashBalance(double &balance, QString &error);
    // A cash-box movement as every report counts it: its kind, and the
    // dealer commission of the payment it moved cash for (0 for others).
    struct CountedMovement
    {
        CashOperation operation;
        qint64 commissionCents = 0;
    };
    // The movements under the worker's condition on the movements "cb",
    // whose "?" take `values`, newest first, each of its kind: 5 an
    // encashment, 4 a cash-in; for a payment 2 cash in for a money transfer
    // sent, 3 cash out for one paid out, else 0 cash in and 1 cash out (a
    // refund). Each kind moves cash one way. The cash-box form, the
    // encashment report and the movement list all count these rows, so
    // their figures agree. False, logged, with none of them, when the read
    // failed or a figure of a movement is no number.
    bool readCountedMovements(const QString &condition, const QVariantList &values,
                              QList<CountedMovement> &movements);
    // Totals of the movements by operator and kind (0 to 4); a cash-in with
    // the id `lastCashIn` or above is left out.
    static Statistic statisticOf(const QList<CountedMovement> &movements, qlonglong lastCashIn);
    // The encashment's figures from its period's movements: the payment and
    // cash-in number ranges, the other operators' net cash, the commission
    // of the payments whose cash stayed (a refund takes its payment's back)
    // and, when asked, the statistic. False, with them left at their
    // defaults, when the movements could not be read.
    bool fillAmountsForEncashment(Encashment &encashment, bool withStatistic, bool stopCashInsOneShort);
    // Ends a catalogue update's transaction: commits it when every write
    // succeeded, else rolls it back. A commit empties the provider cache.
    bool endCatalogueUpdate(QSqlDatabase &db, const char *signature, bool written);
    bool openDatabase(const QString &folder, const QString &connectionName, QString &error);
    void closeConnection(const QString &connectionName);
    // Runs a look-up that the main window repeats every few seconds (what
    // is still open), with `values` bound in order, on a query prepared once
    // for its connection and statement. Null when it could not be prepared
    // or run; error then says why. The caller reads it and finish()es it, so
    // that no read lock is held between two refreshes.
    QSqlQuery *repeatedQuery(const QString &connectionName, const QString &statement, const QVariantList &values,
                             QString &error);

    const QString m_usersConnection = QStringLiteral("users");
    const QString m_commandConnection = QStringLiteral("command");
    const QString m_baseConnection = QStringLiteral("base");
    const QString m_staticConnection = QStringLiteral("static");
    QStringList m_existingTables;
    // -1 until an operator is made active.
    int m_activeUserId = -1;
    QMap<QString, Provider> m_providerCache;
    // By connection, then by statement.
    QHash<QString, QHash<QString, QSqlQuery>> m_repeatedQueries;
    // The excluded operators with the refusal that put each on the list.
    QMap<int, RequestResultCode::CodeId> m_excludedUsers;
    // Which payments are in a gateway request, held or sent.
    PaymentRequests m_requests;
    // Payments (operator, number) whose failed hash check has been logged.
    QSet<QPair<qint32, qint64>> m_reportedHashFailures;
    // Payments (operator, number) whose figure that is no number has been
    // logged.
    QSet<QPair<qint32, qint64>> m_reportedUnreadFigures;
};
