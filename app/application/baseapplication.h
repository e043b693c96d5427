#pragma once

#include "balanceinfo.h"
#include "providerfilter.h"

#include <common/provider.h>
#include <common/userinfo.h>

#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>

class OperationFlowManager;
class PaymentService;
class ProviderRepository;

// The model behind an edition's main window, one per signed-in operator:
// the operator, the balance figures kept fresh from the database (every 10 s
// and after every successful payment) and the provider filter of the
// editions. It never talks to the gateway.
class BaseApplication : public QObject
{
    Q_OBJECT

public:
    // user stays the caller's and must outlive this object.
    BaseApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                    QSharedPointer<PaymentService> paymentService,
                    QSharedPointer<OperationFlowManager> processManager, QObject* parent = nullptr);
    ~BaseApplication() override;

    BalanceInfo balance() const;
    UserInfo* activeUser() const;
    // Passes an active provider whose first scheme that is either excluded
    // or installed is an installed one (names compared without case).
    ProviderFilter isProviderActiveFunc(const QStringList& excludedSchemes) const;
    // Re-reads the figures and emits balanceChanged; nothing without a
    // database object.
    void updateBalance();

signals:
    void balanceChanged();

private slots:
    void onPaymentRegistered(Provider provider, bool isSuccess);
    void onUpdateBalanceTimerTimeout();

protected:
    QSharedPointer<ProviderRepository> m_providerRepository;
    QSharedPointer<PaymentService> m_paymentService;
    QSharedPointer<OperationFlowManager> m_processManager;

private:
    QTimer m_updateBalanceTimer;
    UserInfo* m_user;
    BalanceInfo m_balanceInfo;
};
