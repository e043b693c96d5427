#pragma once

#include <common/payment.h>
#include <common/printablepaymentreceipt.h>
#include <common/provider.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AbstractDb;
class AbstractPaymentProcess;
class OperationFlowManager;
class PrintService;
class ProviderRepository;

// Turns the operator's actions into payment processes: a new payment for a
// provider, and the repeat, duplicate, return and receipt copy of a stored
// payment of the signed-in operator. Chooses the scheme, has the process
// manager start it, hands it its data, sends its receipts to the print service
// (a payment's due receipt, or a refund's return check, that came out is
// recorded as printed, whichever road printed it) and announces its end by
// paymentRegistered. Holds at most one process.
// Refusals are thrown as PaymentServiceException; the process manager's own
// StopProcessException and CreateProcessException pass through.
class PaymentService : public QObject
{
    Q_OBJECT

public:
    PaymentService(AbstractDb* db, QSharedPointer<PrintService> printService,
                   QSharedPointer<ProviderRepository> providerRepository,
                   QSharedPointer<OperationFlowManager> processManager, QObject* parent = nullptr);
    ~PaymentService() override;

    // Starts a new payment for the provider; a pay-out (a provider with the
    // scheme "grantmoneytransfer") is refused while the cash in the box
    // cannot be read.
    void startPayment(const Provider& provider);
    // Repeat, duplicate and return of one of the signed-in operator's
    // payments; the scheme's own flow begins.
    void retryPayment(qlonglong paymentId, qint32 userId);
    void duplicatePayment(qlonglong paymentId, qint32 userId);
    // A returned payment gets its return documents again instead.
    void returnPayment(qlonglong paymentId, qint32 userId);
    // The copy of a payment's receipt; a handed-out pay-out's is its
    // cash-out order. A fiscal copy is refused for a payment with a fiscal
    // check, or one the register may have issued.
    void makeCheckCopy(qlonglong paymentId, qint32 userId, bool fiscal);
    // A pay-out the gateway has paid: its scheme hands out the cash and
    // prints the cash-out order, once.
    void handOutPayOut(qlonglong paymentId, qint32 userId);
    // The receipt of a paid payment that was due and never came out, printed
    // by its scheme as the payment's own, or the return check of a refunded
    // payment that never came out, printed by the return scheme; refused
    // once it is not due any more (printed, being printed on whichever road,
    // or a fiscal check of it recorded or maybe issued).
    void printDueReceipt(qlonglong paymentId, qint32 userId);
    // Whether the operator should be asked if the copy is to be fiscal: the
    // payment has no fiscal receipt yet, none that the register may have
    // issued waits to be settled, and the default printer is a fiscal
    // register. Never throws.
    bool canMakeFiscalCopy(qlonglong paymentId, qint32 userId);
    // The stored payment of that operator; false when there is none.
    bool getPayment(qlonglong paymentId, qint32 userId, Payment& payment);

signals:
    // A payment process of this service has finished with that result;
    // provider is the one the process worked with.
    void paymentRegistered(Provider provider, bool isSuccess);
    // A payment's due receipt came out, but the database did not take that
    // it is due no more; message is for the operator.
    void receiptNotRecorded(QString message);

private slots:
    void onPaymentProcessFinished(bool isSuccess);
    void onPaymentProcessPrintReceipt(PrintablePaymentReceipt receipt);
    // A due receipt or return check that came out is due no more.
    void onReceiptPrinted(PrintablePaymentReceipt receipt);

private:
    // The started scheme for the provider, given its data and connected.
    QSharedPointer<AbstractPaymentProcess> createPaymentProcess(const Provider& provider);
    // The payment has a fiscal check, or one the register may have issued.
    bool hasFiscalCheck(qlonglong paymentId, qint32 userId);
    // The installed scheme of the provider's list, "mts" first; throws when none.
    QString chooseScheme(const QStringList& schemes) const;
    void releasePaymentProcess();
    // The stored payment, only when it is one of the signed-in operator's.
    bool getOwnPayment(qlonglong paymentId, qint32 userId, Payment& payment);
    // Creates the scheme for the provider and hands the payment to it through
    // call, its customer's values the client's at the counter
    // (CustomerValues::remember); throws when the scheme declines.
    void runOnPayment(const Payment& payment, const Provider& provider,
                      const std::function<bool(AbstractPaymentProcess&)>& call);

    AbstractDb* m_db;
    QSharedPointer<PrintService> m_printService;
    QSharedPointer<ProviderRepository> m_providerRepository;
    QSharedPointer<OperationFlowManager> m_processManager;
    QSharedPointer<AbstractPaymentProcess> m_paymentProcess;
    QList<QMetaObject::Connection> m_processConnections;
};
