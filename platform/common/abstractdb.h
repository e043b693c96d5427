#pragma once

#include <common/attribute.h>
#include <common/cashoperation.h>
#include <common/cashrefillinfo.h>
#include <common/command.h>
#include <common/commandstate.h>
#include <common/commission.h>
#include <common/common_global.h>
#include <common/encashment.h>
#include <common/fieldshortinfo.h>
#include <common/findedpayment.h>
#include <common/fiscalcheckoutcome.h>
#include <common/group.h>
#include <common/logo.h>
#include <common/payment.h>
#include <common/paymentinrequest.h>
#include <common/paymentresultcode.h>
#include <common/paymentsinflight.h>
#include <common/paymentstatecode.h>
#include <common/provider.h>
#include <common/providertag.h>
#include <common/rate.h>
#include <common/requestresultcode.h>
#include <common/userinfo.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// A gateway answer on a payment's state; it belongs to the gateway command
// library, which this library does not link.
class PaymentStatus;

// The program's stored data: operators, the gateway command queue, payments
// and their states, the cash box, fiscal records and the provider catalogue.
// The "database" plug-in implements it; everybody else reaches the data only
// through it, on the GUI thread.
//
// Operator ids: -1 stands for the active operator (kept in memory since
// setActiveUser) where an operation accepts it; look-ups and polling read 0
// as every operator. Failures are logged by the implementation and answered
// with false, -1, 0, an empty list or a default record.
//
// The order of the operations is fixed: it is the order of the virtual table
// that plug-ins built against this header rely on.
class COMMON_EXPORT AbstractDb : public QObject
{
    Q_OBJECT

public:
    explicit AbstractDb(QObject *parent = nullptr);
    ~AbstractDb() override;

    // Database files and connection.
    // Opens users.dat, command.dat, base.dat and static.dat of the folder.
    virtual bool connectDB(const QString &folder) = 0;
    virtual void disconnectDB() = 0;
    virtual QString getVersion() = 0;
    // The tables found by the last connectDB that opened every file.
    virtual QStringList getExistingTables() = 0;

    // Operator accounts.
    virtual void setUserPrivateKey(QString keyPath, qint32 userId) = 0;
    virtual bool addNewUser(const UserInfo &user) = 0;
    virtual bool deleteUser(qint32 userId) = 0;
    virtual qint32 getActiveUserId() = 0;
    virtual int getActiveUserCurrencyId() = 0;
    virtual bool getActiveUserInfo(UserInfo &user) = 0;
    virtual bool setActiveUser(qint32 userId) = 0;
    virtual bool getUserInfo(const QString &hash, UserInfo &user) = 0;
    virtual bool getUserInfo(qint32 userId, UserInfo &user) = 0;
    // Logins and key file paths of the accounts, most recent sign-in first.
    virtual bool getRegistredUsers(QStringList &logins, QStringList &keyPaths) = 0;
    // The active operator's balance and overdraft; untouched when there is none.
    virtual void getBalance(qreal &balance, qreal &overdraft) = 0;

    // Provider catalogue queries.
    virtual GroupList getGroupsById(QList<int> groupIds) = 0;
    virtual GroupList getGroup(QStringList paySchemas, qint32 userId) = 0;
    virtual GroupList getGroupsForProvider(QString providerId) = 0;
    virtual Commission getCommissionById(QString providerId, qint32 userId) = 0;
    virtual Rate getRate(QString providerId, qint32 userId) = 0;
    virtual AttributeList getAttributesById(qlonglong ptId, qint32 userId) = 0;
    virtual QStringList getProviderPaymentSchemas(const QString &providerId) = 0;
    virtual QStringList getProviderPaymentSchemas(qlonglong ptId) = 0;
    virtual ProviderTagList getProviderTags(const QString &providerId) = 0;
    virtual Provider getProvider(const QString &providerId, qint32 userId) = 0;
    virtual ProviderList getProviderList(qint32 userId) = 0;
    virtual QStringList getProviderIdsByScheme(const QStringList &paySchemas, qint32 userId) = 0;
    virtual QString getFieldVariantValue(const QString &providerId, const QString &fieldName,
                                         const QString &key) = 0;
    virtual QString getFieldVariantValue(const QString &providerId, const QString &key) = 0;
    virtual QString getFieldVariantValue(const QString &key) = 0;
    virtual qlonglong getMaxPaymentId(qint32 userId) = 0;
    virtual LogoList getProviderLogos(qint32 userId) = 0;
    virtual LogoList getLogos(QList<int> groupIds) = 0;

    // Payments: storing, polling and look-up.
    virtual qlonglong addPayment(Provider provider, FieldShortInfoList serviceFields, qreal amount,
                                 qreal commission, qint32 userId, bool raisePriority,
                                 PaymentStateCode::CodeId state, PaymentResultCode::CodeId resultCode,
                                 bool onlyCheck, QString comment, qlonglong parentPtId,
                                 qint32 parentUserId) = 0;
    // Also stores the payment's receipt as due when Payment::receiptDue says
    // so, with the payment or not at all; a check-only payment owes no
    // receipt and is stored without.
    virtual qlonglong addPayment(Payment &payment) = 0;
    // The payment as stored, its receipt due or not (Payment::receiptDue).
    virtual Payment getPaymentById(qlonglong ptId, qint32 userId) = 0;
    virtual int getNextPayment(Payment &payment, qint32 userId) = 0;
    virtual qint32 getPayments(QList<Payment> &payments, int limit, qint32 userId) = 0;
    virtual QString paymentErrorMessage(qlonglong ptId, qint32 userId) = 0;
    virtual QDateTime paymentPostDate(qlonglong ptId, qint32 userId) = 0;
    virtual bool setPaymentComment(qlonglong ptId, const QString &comment, qint32 userId) = 0;
    virtual PaymentStateCode::CodeId getPaymentState(qlonglong ptId, qint32 userId) = 0;
    virtual bool changePaymentState(qlonglong ptId, PaymentStateCode::CodeId state,
                                    PaymentResultCode::CodeId resultCode, QString errorMessage,
                                    qint32 userId) = 0;
    virtual bool processPaymentStatuses(QList<PaymentStatus> &statuses, qint32 userId) = 0;
    // The operator's "send again": the payments under way that are in no
    // gateway request, or whose request hangs (paymentInRequest), made due
    // at once with their failed attempts cleared; one whose request is held
    // or on its way is left as it is. An empty list is every payment.
    virtual bool resetPayments(QList<qlonglong> ptIds, qint32 userId) = 0;
    // The check-only payment becomes a real one, with its receipt due when
    // receiptDue says so, once and as a whole; refused, and it stays
    // check-only, when its cash cannot move (its amount not read included).
    virtual bool resetOnlyCheck(qlonglong ptId, qint32 userId, bool receiptDue) = 0;
    virtual FindedPayment findPaymentById(qlonglong ptId, qint32 userId) = 0;
    virtual FindedPaymentList findPaymentByStatus(QList<PaymentStateCode::CodeId> &states, bool onlyCheck,
                                                  qint32 userId) = 0;
    virtual FindedPaymentList findPaymentsByStatusAndDate(QList<PaymentStateCode::CodeId> &states,
                                                          QDateTime from, QDateTime to, bool onlyCheck,
                                                          qint32 userId, qint32 limit) = 0;

    // Gateway command queue.
    virtual bool setOldCommandToError() = 0;
    // Queues the command under a new id, which it writes into the command.
    virtual bool addCommand(Command &command) = 0;
    virtual Command getCommandByID(QString id) = 0;
    // The next command for command.whom; the whole command is replaced.
    virtual bool getCommand(Command &command) = 0;
    virtual CommandState::StateId getCommandStateById(QString id) = 0;
    virtual bool changeCommandState(QString id, CommandState::StateId state,
                                    RequestResultCode::CodeId resultCode, QString report) = 0;

    // Accounts and catalogue written from gateway answers.
    virtual bool updateBalance(int currencyId, qreal overdraft, qreal balance, qint32 userId) = 0;
    virtual bool updateOperator(QString dealerName, QString pointName, QString userName, int currencyId,
                                qreal overdraft, qreal balance, int userId) = 0;
    virtual bool updateRates(RateList &rates, qint32 userId) = 0;
    virtual bool updateProvider(ProviderList &providers, qint32 userId) = 0;
    virtual bool updateCommission(CommissionList &commissions, qint32 userId) = 0;
    virtual bool updateGroup(GroupList &groups) = 0;
    virtual bool updateMaxId(qlonglong maxId, qint32 userId) = 0;
    virtual bool updateLogos(const LogoList &logos) = 0;
    virtual bool disableNoCommissionProviders() = 0;
    virtual bool disableNoRateProviders(bool strict) = 0;

    // Cash box, encashments and fiscal records.
    virtual int getMaxCashInId() = 0;
    virtual int getMaxEncashmentId() = 0;
    virtual int registerCashIn(double amount, QString inspector, qlonglong serverId, qint32 userId) = 0;
    virtual int registerEncashment(QString inspector, qlonglong serverId, qint32 userId) = 0;
    virtual double getAmountInCashBox() = 0;
    virtual Encashment getEncashmentInfoForCurrentState(bool withStatistic) = 0;
    virtual Encashment getEncashmentInfo(int ecId, bool withStatistic) = 0;
    virtual CashRefillInfo getCashRefillInfo(int id) = 0;
    virtual void updateLastSyncedEncashment(int ecId, qlonglong serverEcId, int firstServerPtId,
                                            int lastServerPtId) = 0;
    virtual void updateLastSyncedCashIn(int id, qlonglong serverId) = 0;
    virtual bool addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber,
                                  qint32 documentNumber) = 0;
    virtual bool getFiscalPayment(qlonglong ptId, qint32 userId, qint32 &sessionNumber,
                                  qint32 &documentNumber) = 0;
    // Hands a refundable payment's cash back out of the box: the cash-out,
    // the payment's comment, its state PsReturned and its return check due,
    // not printed yet, stand or fall together. Refused for a payment whose
    // amount or commission could not be read.
    virtual bool registerPaymentCash(const Payment &payment) = 0;
    // Takes the cash of a money-transfer pay-out out of the box once the
    // gateway has paid it (state PsComplete): the value of its service field
    // "amount", and with it the pay-out's cash-out order as due, not yet
    // printed. True when the cash has left the box, now or before; false
    // when the payment is no paid pay-out, its amount could not be read or
    // the box cannot cover it.
    virtual bool registerPayOutCash(qlonglong ptId, qint32 userId) = 0;
    virtual FindedPaymentList getNotRegisteredPayments(QList<PaymentStatus> *statuses, qint32 userId) = 0;
    virtual QList<CashOperation> getCashOperations(QDateTime from, QDateTime to) = 0;
    virtual bool isRepayed(qlonglong ptId, qint32 userId) = 0;

    // Operators whose payments the sweep of due payments for every operator
    // leaves out, since the gateway refused them: each is kept with the
    // result code of the last refusal.
    virtual void addCachedId(int userId, RequestResultCode::CodeId refusal) = 0;
    virtual bool hasCachedId(int userId) = 0;

    // A payment's stored state and post date, as the payment cycle reads
    // them again just before it puts the payment into a request.
    struct StoredState
    {
        PaymentStateCode::CodeId state = PaymentStateCode::PsUndefined;
        QDateTime postDate;
    };
    // Those of the operator's payments named, by number, read at once; one
    // not found is left out. False, with the map emptied, when they could
    // not be read. This default reads them one by one (getPaymentState,
    // paymentPostDate); the worker overrides it.
    virtual bool readPaymentStates(qint32 userId, const QList<qlonglong> &ptIds,
                                   QHash<qlonglong, StoredState> &states);

    // Several payments of one operator moved at once, each to its own state,
    // with one result code and error text, as changePaymentState does for
    // one: all of them or none. The gateway handler moves the payments of a
    // request with it. This default makes one change after another (and so
    // is not all-or-none); the worker overrides it with one transaction.
    virtual bool changePaymentStates(const QList<QPair<qlonglong, PaymentStateCode::CodeId>> &states,
                                     PaymentResultCode::CodeId resultCode, const QString &errorMessage,
                                     qint32 userId);
    // The gateway answers again: the payments of every operator that wait
    // for it become due at once, their counts of failed attempts kept. This
    // default does nothing and answers false; the worker overrides it.
    virtual bool retryUnreachedPayments();
    // The gateway accepts the operator again: his payments that a failed
    // request put back become due at once, their counts of failed attempts
    // kept. This default does nothing and answers false; the worker
    // overrides it.
    virtual bool retryRefusedPayments(qint32 userId);
    // Records the cash-out order of a pay-out whose cash has left the box
    // as printed (FindedPayment::cashOutOrder); false for any other payment.
    // The worker records the order as not printed with the cash-out itself
    // (registerPayOutCash). This default records nothing and answers false.
    virtual bool setPayOutOrderPrinted(qlonglong ptId, qint32 userId);

    // A payment's fiscal checks, one per payment and kind (a sale's, a
    // return's), kept from before their close until the register confirmed
    // the close or, for a close it did not confirm, the register they were
    // printed on settled them. Written by the print service's keeper of the
    // checks alone. These defaults keep nothing and answer false or
    // NoRecord; the worker overrides them.
    // Keeps the check in check.state, UnderWay before its close or Unknown
    // once its print ended without proof, by its register, amount, and the
    // register's session, last receipt number and cash read before the
    // close; what the payment had recorded before for a check of that kind
    // is replaced. False, with nothing changed, for another state or when
    // the write failed.
    virtual bool keepFiscalCheck(const FiscalCheckOutcome &check);
    // The checks whose outcome nothing has told yet, UnderWay or Unknown, of
    // every operator, oldest first; false, and checks empty, when they could
    // not be read.
    virtual bool unknownFiscalChecks(QList<FiscalCheckOutcome> &checks);
    // Records how the register settled a check whose outcome nothing had
    // told (UnderWay or Unknown): outcome.state is Issued, NotIssued or
    // Unsettled, with what the register showed. An issued sale's check gets
    // its fiscal record (seenSession, seenReceipt), and an issued check is
    // due no more (setReceiptPrinted(), setReturnPrinted()); a check not
    // issued leaves its document owed, the receipt of a payment paid or on
    // its way, the return check of a returned one, whatever was kept for it
    // before; in the same transaction.
    // False when the check is not waiting for it or the write failed;
    // nothing is changed then.
    virtual bool settleFiscalCheck(const FiscalCheckOutcome &outcome);
    // The register closed the payment's sale check kept under way: its
    // fiscal record is stored and the kept check goes, in one transaction;
    // false and nothing changed when either failed. This default stores the
    // record alone (addFiscalPayment).
    virtual bool recordClosedFiscalCheck(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber);
    // The register closed, or did not issue, the check of that kind kept
    // under way: it goes, and the payment is as it was before the close.
    // False when the write failed.
    virtual bool dropFiscalCheck(qlonglong ptId, qint32 userId, bool isSale);
    // The payment's sale check, or its refund's return check, as kept.
    virtual FiscalCheckOutcome fiscalCheckOutcome(qlonglong ptId, qint32 userId, bool isSale = true);

    // The gateway accepted an operator of the exclusion list again (a
    // sign-in or any request of his answered): the sweep takes his payments
    // again. This default does nothing; the worker overrides it.
    virtual void removeCachedId(int userId);
    // The operators on the exclusion list, each with the result code of the
    // refusal that put him there last. This default answers an empty map.
    virtual QMap<int, RequestResultCode::CodeId> cachedIds();

    // The payments the gateway handler has yet to send, of every operator,
    // counted by operator id as stored: real payments under way whose
    // sending has not stopped (FindedPayment::MaxFailedAttempts), repeated
    // ones left out; false, with the counts emptied, when they could not be
    // read. This default cannot tell; the worker overrides it.
    virtual bool waitingPaymentCounts(QMap<qint32, int> &counts);
    // The real payments of every operator in a gateway request nobody in
    // this run waits on (PaymentsInFlight), one entry per operator, the
    // login left empty; false, with the list emptied, when they could not be
    // read. This default cannot tell; the worker overrides it.
    virtual bool paymentsInFlight(QList<PaymentsInFlight> &inFlight);
    // Where the payment, as a look-up read it, stands with its gateway
    // request now. This default knows of no request.
    virtual PaymentInRequest paymentInRequest(const FindedPayment &payment);

    // The cash in the box; false, with amount 0, when it could not be read:
    // a figure nobody read is never taken for an empty box. This default
    // asks getAmountInCashBox(), which cannot tell; the worker overrides it.
    virtual bool readAmountInCashBox(double &amount);
    // The cash-box reports as the getters above give them; false when a
    // figure of them could not be read: what was filled in is then no report
    // and never shown as one (never "no movements" or 0.00). These defaults
    // ask the getters, which cannot tell; the worker overrides them.
    // The movements of the days from `from` to `to`, newest first.
    virtual bool readCashOperations(const QDateTime &from, const QDateTime &to, QList<CashOperation> &operations);
    // The open period since the last encashment, with the cash in the box.
    virtual bool readEncashmentInfoForCurrentState(bool withStatistic, Encashment &encashment);
    // A stored encashment; a default record (ecId 0) when there is none.
    virtual bool readEncashmentInfo(int ecId, bool withStatistic, Encashment &encashment);
    // A cash-in; a default record (id 0) when there is none.
    virtual bool readCashRefillInfo(int id, CashRefillInfo &cashIn);
    // The payments as findPaymentsByStatusAndDate gives them; false, with
    // none, when they could not be read: the list is then never "no
    // payments". A payment whose amount or commission could not be read
    // comes with it and says so (FindedPayment::amountRead). This default
    // asks findPaymentsByStatusAndDate, which cannot tell; the worker
    // overrides it.
    virtual bool readPaymentsByStatusAndDate(const QList<PaymentStateCode::CodeId> &states, const QDateTime &from,
                                             const QDateTime &to, bool onlyCheck, qint32 userId, qint32 limit,
                                             FindedPaymentList &payments);
    // The active operator's balance and overdraft; false, with both 0, when
    // they could not be read (no active operator, or a figure that is no
    // number): never taken for 0. This default asks getBalance(), which
    // cannot tell; the worker overrides it.
    virtual bool readBalance(qreal &balance, qreal &overdraft);

    // What is still open, of every operator and of any day; false, with
    // the list emptied, when the database could not tell. These defaults
    // cannot tell; the worker overrides them.
    // Pay-outs whose cash is still in the box, sent and not final yet or
    // paid by the gateway, and pay-outs handed out whose cash-out order is
    // recorded as not printed; oldest first.
    virtual bool openPayOuts(FindedPaymentList &payOuts);
    // Fiscal checks that are not settled yet: UnderWay, Unknown or
    // Unsettled; oldest first.
    virtual bool openFiscalChecks(QList<FiscalCheckOutcome> &checks);
    // Paid payments whose receipt was due and never came out
    // (FindedPayment::receiptNotPrinted); oldest first.
    virtual bool unprintedReceipts(FindedPaymentList &payments);
    // Whether the payment is one of them; false also when that cannot be read.
    virtual bool isReceiptNotPrinted(qlonglong ptId, qint32 userId);
    // Refunded payments whose return check never came out
    // (FindedPayment::returnNotPrinted); oldest first.
    virtual bool unprintedReturns(FindedPaymentList &payments);
    // Whether the payment is one of them; false also when that cannot be read.
    virtual bool isReturnNotPrinted(qlonglong ptId, qint32 userId);
    // Payments the gateway refused for good whose cash was taken
    // (FindedPayment::isRefundable) and that are neither returned to the
    // customer nor repeated (isRepayed): the customer's money is owed.
    // Check-only rows and pay-outs took no cash and are never among them;
    // oldest first.
    virtual bool refusedCashOwed(FindedPaymentList &payments);
    // Whether the payment is one of them; false also when that cannot be read.
    virtual bool isRefusedCashOwed(qlonglong ptId, qint32 userId);

    // The receipt due of a payment stored with Payment::receiptDue came out:
    // it is due no more. False when the write failed. This default records
    // nothing and answers false; the worker overrides it.
    virtual bool setReceiptPrinted(qlonglong ptId, qint32 userId);

    // The gateway handler holds a request of these payments of one operator
    // back, unsent, while the gateway waits for a one-time code: however long
    // that lasts, the sweep of due payments does not take them up as
    // unanswered, or they would travel in two requests. Stored at once: once
    // the run has ended, however it ended, they are told as held by it and
    // never sent, and the next run's first sweep takes them up. This default
    // keeps nothing; the worker overrides it.
    virtual void holdPayments(qint32 userId, const QList<qlonglong> &ptIds);
    // Their held request has gone out (or was dropped): they count as taken
    // up from now, and the sweep takes them up again only once a request
    // sent now would have gone unanswered. This default does nothing.
    virtual void releasePayments(qint32 userId, const QList<qlonglong> &ptIds);

    // The return check of a refunded payment came out: it is due no more.
    // False when the write failed. This default records nothing and answers
    // false; the worker overrides it.
    virtual bool setReturnPrinted(qlonglong ptId, qint32 userId);

    // The payments of every operator that a road may still write, a gateway
    // answer, a receipt or an order, whatever their day: those under way
    // (due, held back, in a request of this run or of one that ended,
    // waiting for their final state, whatever their failed attempts), the
    // pay-outs whose cash is or may be owed or whose order is not printed
    // (openPayOuts), the refusals whose cash is owed (refusedCashOwed), and
    // the paid or returned ones that owe their receipt or return check, due
    // to print or waiting on a check the register may have issued. False,
    // with the list emptied, when they could not be read. This default
    // cannot tell; the worker overrides it.
    virtual bool unsettledPayments(FindedPaymentList &payments);
};
