#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QObject>
#include <QString>

class AbstractDb;

// The point's cash box as the main-window widgets use it: the numbers of the
// last cash-in and the last encashment, and the registration of new ones.
// One process-wide object; the database is the registry's "database".
class FRONTPANEL_EXPORT CashHandler : public QObject
{
    Q_OBJECT

public:
    static CashHandler *instance();

    // Starts reading the last cash-in and encashment numbers. The outcome
    // comes by initComplete(bool), always after this call has returned, once
    // per call: callers may connect right after calling.
    void getLastIds();
    int lastCashInId() const;
    int lastEncashmentId() const;

    // The operator's currency; -1 without a database.
    int currencyId() const;

    // Stores a cash-in of the amount (dealer currency, rounded to cents)
    // brought by the inspector. Answers the new cash-in number, or 0 when
    // nothing was stored (lastError() tells why).
    int registerCashIn(double amount, const QString &inspector);
    // Stores an encashment of the whole box taken by the inspector. Answers
    // the new encashment number, or 0 when nothing was stored.
    int registerEncashment(const QString &inspector);
    QString lastError() const;

signals:
    void initComplete(bool isSuccess);
    // A cash-in or an encashment was stored.
    void cashChanged();

private:
    CashHandler();
    ~CashHandler() override;
    Q_DISABLE_COPY(CashHandler)

    void readLastIds();
    void fail(const QString &error);

    int m_lastCashInId = 0;
    int m_lastEncashmentId = 0;
    QString m_lastError;
};
