/*
 * Replaces the database in widget tests with plain members. A test fills the answer fields, lets
 * the widget work, then looks at the recorded calls. The register methods also change the answers,
 * so a cash-in or an encashment is seen by later reads of the ids and the cash box. The methods
 * that return a bool and fill a reference let a test tell a failed read from an empty result, and
 * several share one switch, so they fail together.
 */
#pragma once

#include <common/abstractdb.h>

#include <QHash>
#include <QList>

// An in-memory database answering what the main-window widgets read: the
// cash box, encashments, cash-ins, the payment history, the providers and
// their schemes. It records what it was asked; every other operation answers its
// failure value.
class FakeFrontPanelDb : public AbstractDb
{
public:
    // The arguments of one registerCashIn() call as they were passed, whether or not it was
    // answered with success.
    struct CashIn
    {
        double amount;
        QString inspector;
        qlonglong serverId;
        qint32 userId;
    };
    struct EncashmentCall
    {
        QString inspector;
        qlonglong serverId;
        qint32 userId;
    };
    // One call of findPaymentsByStatusAndDate(), made directly or through
    // readPaymentsByStatusAndDate(). The states are copied, so the caller may change its list
    // later without altering the record.
    struct PaymentQuery
    {
        QList<PaymentStateCode::CodeId> states;
        QDateTime from;
        QDateTime to;
        bool onlyCheck;
        qint32 userId;
        qint32 limit;
    };

    // The answers.
    int maxCashInId = 0;
    // Counted up by each encashment that is stored, so from 0 the first one gets id 1. A test that
    // sets it higher makes the numbering go on from there.
    int maxEncashmentId = 0;
    // Grows with each stored cash-in and drops to 0 with each stored encashment.
    double amountInCashBox = 0;
    // False: the cash in the box cannot be read.
    bool amountInCashBoxRead = true;
    // False: the movements, encashments and cash-ins cannot be read.
    bool cashReportsRead = true;
    // False: the payment history cannot be read.
    bool paymentsRead = true;
    int currencyId = 643;
    // What registerCashIn and registerEncashment answer; 0 numbers them on
    // from the largest ids above.
    int registerCashInAnswer = 0;
    // Any other value is returned as it is and nothing is stored: the ids, the cash box and the
    // hashes stay as they were.
    int registerEncashmentAnswer = 0;
    // Only the test sets this. A cash-in or an encashment does not update it, so a test that needs
    // them to agree must change it itself.
    Encashment currentState;
    // Keyed by ecId. An id that is not there yields a default Encashment, not an error.
    QHash<int, Encashment> encashments;
    QHash<int, CashRefillInfo> cashIns;
    // Returned whole for every query: states, dates, user and limit are recorded but filter
    // nothing, so a test puts in exactly what the query should find.
    FindedPaymentList payments;
    QHash<QString, QStringList> schemes;
    QHash<QString, Provider> providers;
    // Returned whole as well, whatever period is asked for.
    QList<CashOperation> operations;
    // The operators' logins by id; the signed-in operator is 5.
    QHash<qint32, QString> logins;
    // What is still open; none readable when openMattersRead is false.
    FindedPaymentList openPayOutList;
    FindedPaymentList unprintedReceiptList;
    FindedPaymentList unprintedReturnList;
    FindedPaymentList refusedCashOwedList;
    QList<FiscalCheckOutcome> openFiscalCheckList;
    bool openMattersRead = true;

    // What was asked.
    QList<CashIn> cashInCalls;
    QList<EncashmentCall> encashmentCalls;
    QList<PaymentQuery> paymentQueries;
    // Pairs of from and to. A query is added even when cashReportsRead is false.
    QList<QPair<QDateTime, QDateTime>> operationQueries;
    // Counts calls of getMaxCashInId() only; getMaxEncashmentId() is not counted.
    int lastIdReads = 0;

    int getMaxCashInId() override
    {
        ++lastIdReads;
        return maxCashInId;
    }
    int getMaxEncashmentId() override { return maxEncashmentId; }
    // An unreadable cash box answers 0, the same as an empty one. Only readAmountInCashBox() tells
    // them apart, by its result.
    double getAmountInCashBox() override { return amountInCashBoxRead ? amountInCashBox : 0; }
    bool readAmountInCashBox(double &amount) override
    {
        // On failure the caller's amount is overwritten with 0 and does not keep its former value.
        amount = getAmountInCashBox();
        return amountInCashBoxRead;
    }
    int getActiveUserCurrencyId() override { return currencyId; }
    // With the largest id 7 and 100 in the box, a cash-in of 50 returns 8 and leaves 150.
    int registerCashIn(double amount, QString inspector, qlonglong serverId, qint32 userId) override
    {
        // Recorded before the answer is chosen, so refused cash-ins are in the list too.
        cashInCalls << CashIn{amount, inspector, serverId, userId};
        if (registerCashInAnswer != 0)
            return registerCashInAnswer;
        CashRefillInfo info;
        info.id = ++maxCashInId;
        info.amount = amount;
        info.inspector = inspector;
        // The signed-in operator, as getActiveUserId() answers, not the userId passed in; that one
        // is kept only in cashInCalls.
        info.userId = 5;
        // A fixed time, so that what a widget shows for the cash-in is the same on each run.
        info.postDate = QDateTime(QDate(2024, 5, 1), QTime(10, 15));
        cashIns.insert(info.id, info);
        amountInCashBox += amount;
        return info.id;
    }
    // Takes everything in the box: with 150 in it, the stored encashment gets an amount of 150 and
    // the box is left with 0. The call is recorded first, even if registerEncashmentAnswer then
    // refuses it.
    int registerEncashment(QString inspector, qlonglong serverId, qint32 userId) override
    {
        encashmentCalls << EncashmentCall{inspector, serverId, userId};
        if (registerEncashmentAnswer != 0)
            return registerEncashmentAnswer;
        Encashment encashment;
        encashment.ecId = ++maxEncashmentId;
        // Has to be read before amountInCashBox is set to 0 below, or each encashment would be
        // stored as empty.
        encashment.amount = amountInCashBox;
        encashment.inspector = inspector;
        encashment.userId = 5;
        encashments.insert(encashment.ecId, encashment);
        amountInCashBox = 0;
        return encashment.ecId;
    }
    // The flag for statistics is ignored; what the test put into currentState comes back in full.
    Encashment getEncashmentInfoForCurrentState(bool) override { return currentState; }
    Encashment getEncashmentInfo(int ecId, bool) override { return encashments.value(ecId); }
    CashRefillInfo getCashRefillInfo(int id) override { return cashIns.value(id); }
    FindedPaymentList findPaymentsByStatusAndDate(QList<PaymentStateCode::CodeId> &states, QDateTime from,
                                                  QDateTime to, bool onlyCheck, qint32 userId, qint32 limit) override
    {
        paymentQueries << PaymentQuery{states, from, to, onlyCheck, userId, limit};
        return paymentsRead ? payments : FindedPaymentList();
    }
    bool readPaymentsByStatusAndDate(const QList<PaymentStateCode::CodeId> &states, const QDateTime &from,
                                     const QDateTime &to, bool onlyCheck, qint32 userId, qint32 limit,
                                     FindedPaymentList &list) override
    {
        // findPaymentsByStatusAndDate() takes the states by a non-const reference, so the const
        // list is copied first.
        QList<PaymentStateCode::CodeId> asked = states;
        // Going through the other method records the query once and gives an empty list when
        // paymentsRead is false.
        list = findPaymentsByStatusAndDate(asked, from, to, onlyCheck, userId, limit);
        return paymentsRead;
    }
    QStringList getProviderPaymentSchemas(const QString &providerId) override { return schemes.value(providerId); }
    // This and the four methods after it share openMattersRead. When it is false, they return
    // false and empty the caller's list, so old entries cannot be taken for an answer.
    bool openPayOuts(FindedPaymentList &payOuts) override
    {
        payOuts = openMattersRead ? openPayOutList : FindedPaymentList();
        return openMattersRead;
    }
    bool unprintedReceipts(FindedPaymentList &payments) override
    {
        // Here payments is the parameter, which hides the member of the same name; the payment
        // history is not touched.
        payments = openMattersRead ? unprintedReceiptList : FindedPaymentList();
        return openMattersRead;
    }
    bool unprintedReturns(FindedPaymentList &payments) override
    {
        payments = openMattersRead ? unprintedReturnList : FindedPaymentList();
        return openMattersRead;
    }
    bool refusedCashOwed(FindedPaymentList &payments) override
    {
        payments = openMattersRead ? refusedCashOwedList : FindedPaymentList();
        return openMattersRead;
    }
    bool openFiscalChecks(QList<FiscalCheckOutcome> &checks) override
    {
        checks = openMattersRead ? openFiscalCheckList : QList<FiscalCheckOutcome>();
        return openMattersRead;
    }
    QList<CashOperation> getCashOperations(QDateTime from, QDateTime to) override
    {
        operationQueries << qMakePair(from, to);
        return cashReportsRead ? operations : QList<CashOperation>();
    }
    bool readCashOperations(const QDateTime &from, const QDateTime &to, QList<CashOperation> &list) override
    {
        // getCashOperations() records the period and already yields an empty list on failure, so
        // only the result is left to add.
        list = getCashOperations(from, to);
        return cashReportsRead;
    }
    bool readEncashmentInfoForCurrentState(bool withStatistic, Encashment &encashment) override
    {
        // On failure the stored state is not asked for, and the caller's object is reset to a
        // default one.
        encashment = cashReportsRead ? getEncashmentInfoForCurrentState(withStatistic) : Encashment();
        return cashReportsRead;
    }
    bool readEncashmentInfo(int ecId, bool withStatistic, Encashment &encashment) override
    {
        // True says only that the read worked. For an unknown ecId the caller gets true with a
        // default Encashment, so it has to look at the contents.
        encashment = cashReportsRead ? getEncashmentInfo(ecId, withStatistic) : Encashment();
        return cashReportsRead;
    }
    bool readCashRefillInfo(int id, CashRefillInfo &cashIn) override
    {
        // As with encashments, an unknown id still counts as a successful read and gives a default
        // CashRefillInfo.
        cashIn = cashReportsRead ? getCashRefillInfo(id) : CashRefillInfo();
        return cashReportsRead;
    }

    // Not read by the widgets.
    bool connectDB(const QString &) override { return false; }
    void disconnectDB() override {}
    QString getVersion() override { return {}; }
    QStringList getExistingTables() override { return {}; }
    void setUserPrivateKey(QString, qint32) override {}
    bool addNewUser(const UserInfo &) override { return false; }
    bool deleteUser(qint32) override { return false; }
    // Must stay equal to the userId that registerCashIn() and registerEncashment() store, and to
    // the key under which a test puts the operator's login.
    qint32 getActiveUserId() override { return 5; }
    // Fails although an operator is signed in; the login can be had only through getUserInfo()
    // with the id.
    bool getActiveUserInfo(UserInfo &) override { return false; }
    bool setActiveUser(qint32) override { return false; }
    bool getUserInfo(const QString &, UserInfo &) override { return false; }
    // Answers from logins and fills in only the id and the login, leaving the other fields of user
    // as the caller had them. For an unknown id it returns false and does not touch user.
    bool getUserInfo(qint32 userId, UserInfo &user) override
    {
        if (!logins.contains(userId))
            return false;
        user.userId = userId;
        user.login = logins.value(userId);
        return true;
    }
    bool getRegistredUsers(QStringList &, QStringList &) override { return false; }
    // Neither reference is written, so the caller's variables keep the values they had before the
    // call.
    void getBalance(qreal &, qreal &) override {}
    GroupList getGroupsById(QList<int>) override { return {}; }
    GroupList getGroup(QStringList, qint32) override { return {}; }
    GroupList getGroupsForProvider(QString) override { return {}; }
    Commission getCommissionById(QString, qint32) override { return {}; }
    Rate getRate(QString, qint32) override { return {}; }
    AttributeList getAttributesById(qlonglong, qint32) override { return {}; }
    // The overload for a numeric id ignores schemes; only the one that takes a string looks there.
    QStringList getProviderPaymentSchemas(qlonglong) override { return {}; }
    ProviderTagList getProviderTags(const QString &) override { return {}; }
    // Answers from providers, whatever user is given. An unknown id gives a default Provider.
    Provider getProvider(const QString &providerId, qint32) override { return providers.value(providerId); }
    ProviderList getProviderList(qint32) override { return {}; }
    QStringList getProviderIdsByScheme(const QStringList &, qint32) override { return {}; }
    QString getFieldVariantValue(const QString &, const QString &, const QString &) override { return {}; }
    QString getFieldVariantValue(const QString &, const QString &) override { return {}; }
    QString getFieldVariantValue(const QString &) override { return {}; }
    qlonglong getMaxPaymentId(qint32) override { return 0; }
    LogoList getProviderLogos(qint32) override { return {}; }
    LogoList getLogos(QList<int>) override { return {}; }
    qlonglong addPayment(Provider, FieldShortInfoList, qreal, qreal, qint32, bool, PaymentStateCode::CodeId,
                         PaymentResultCode::CodeId, bool, QString, qlonglong, qint32) override
    {
        return 0;
    }
    qlonglong addPayment(Payment &) override { return 0; }
    Payment getPaymentById(qlonglong, qint32) override { return {}; }
    // Like getPayments() below, returns 0 and leaves the object passed in unchanged.
    int getNextPayment(Payment &, qint32) override { return 0; }
    qint32 getPayments(QList<Payment> &, int, qint32) override { return 0; }
    QString paymentErrorMessage(qlonglong, qint32) override { return {}; }
    QDateTime paymentPostDate(qlonglong, qint32) override { return {}; }
    bool setPaymentComment(qlonglong, const QString &, qint32) override { return false; }
    PaymentStateCode::CodeId getPaymentState(qlonglong, qint32) override { return PaymentStateCode::PsUndefined; }
    bool changePaymentState(qlonglong, PaymentStateCode::CodeId, PaymentResultCode::CodeId, QString, qint32) override
    {
        return false;
    }
    bool processPaymentStatuses(QList<PaymentStatus> &, qint32) override { return false; }
    bool resetPayments(QList<qlonglong>, qint32) override { return false; }
    bool resetOnlyCheck(qlonglong, qint32, bool) override { return false; }
    FindedPayment findPaymentById(qlonglong, qint32) override { return {}; }
    FindedPaymentList findPaymentByStatus(QList<PaymentStateCode::CodeId> &, bool, qint32) override { return {}; }
    bool setOldCommandToError() override { return false; }
    bool addCommand(Command &) override { return false; }
    Command getCommandByID(QString) override { return {}; }
    bool getCommand(Command &) override { return false; }
    CommandState::StateId getCommandStateById(QString) override { return CommandState::StateId{}; }
    bool changeCommandState(QString, CommandState::StateId, RequestResultCode::CodeId, QString) override { return false; }
    bool updateBalance(int, qreal, qreal, qint32) override { return false; }
    bool updateOperator(QString, QString, QString, int, qreal, qreal, int) override { return false; }
    bool updateRates(RateList &, qint32) override { return false; }
    bool updateProvider(ProviderList &, qint32) override { return false; }
    bool updateCommission(CommissionList &, qint32) override { return false; }
    bool updateGroup(GroupList &) override { return false; }
    bool updateMaxId(qlonglong, qint32) override { return false; }
    bool updateLogos(const LogoList &) override { return false; }
    bool disableNoCommissionProviders() override { return false; }
    bool disableNoRateProviders(bool) override { return false; }
    // Neither this nor updateLastSyncedCashIn() keeps a record, so a test cannot tell from this
    // class whether they were called.
    void updateLastSyncedEncashment(int, qlonglong, int, int) override {}
    void updateLastSyncedCashIn(int, qlonglong) override {}
    bool addFiscalPayment(qlonglong, qint32, qint32, qint32) override { return false; }
    // Returns false without writing the two output numbers, so they mean nothing after the call.
    bool getFiscalPayment(qlonglong, qint32, qint32 &, qint32 &) override { return false; }
    bool registerPaymentCash(const Payment &) override { return false; }
    bool registerPayOutCash(qlonglong, qint32) override { return false; }
    FindedPaymentList getNotRegisteredPayments(QList<PaymentStatus> *, qint32) override { return {}; }
    bool isRepayed(qlonglong, qint32) override { return false; }
    void addCachedId(int, RequestResultCode::CodeId) override {}
    bool hasCachedId(int) override { return false; }
};
