#pragma once

#include <common/common_global.h>
#include <common/fieldshortinfo.h>
#include <common/paymentstatecode.h>
#include <common/provider.h>

#include <QList>
#include <QMetaType>
#include <QString>

// One payment. Amounts are in the gateway currency; amount includes the
// commission.
class COMMON_EXPORT Payment
{
public:
    // Restores the defaults; schemes call it at the start of every run.
    void clear();

    qint64 ptId = 0;
    qint64 serverPtId = 0;
    qint64 parentPtId = 0;
    qint32 userId = 0;
    qint32 parentUserId = 0;
    Provider provider;
    FieldShortInfoList serviceFields;
    PaymentStateCode::CodeId stateId = PaymentStateCode::PsUndefined;
    double amount = 0;
    double commission = 0;
    bool onlyCheck = false;
    QString hash;
    QString comment;
    // Its receipt waits for its final state: the payment is stored with its
    // receipt due (a check-only one carries it to the payment it becomes,
    // and is stored without), and it stays due, whatever ends the run, until
    // that receipt came out, by whichever road; a payment that ends unpaid
    // owes none. A payment read from the database carries it as stored.
    bool receiptDue = false;
};

typedef QList<Payment> PaymentList;

Q_DECLARE_METATYPE(Payment)
