#pragma once

#include "baseapplication.h"

#include <common/group.h>
#include <common/provider.h>

#include <QStringList>

// The default edition's model: the provider and group lists of the main
// window, and the transfer and identification operations with their
// availability, which it starts for the window's tool buttons.
class DefaultApplication : public BaseApplication
{
    Q_OBJECT

public:
    DefaultApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                       QSharedPointer<PaymentService> paymentService,
                       QSharedPointer<OperationFlowManager> processManager, QObject* parent = nullptr);

    // The listed groups and providers: active, with an installed scheme, and
    // none of the transfer or identification schemes.
    GroupList groupList();
    ProviderList providerList();
    ProviderList providerList(int groupId);

    // Each needs the identification schemes installed and its provider found;
    // the grant also cash in the box at the last refresh.
    bool bankTransferEnable();
    bool createMoneyTransferEnable();
    bool grantMoneyTransferEnable();
    bool cardTransferEnable();
    bool identificationEnable();

signals:
    void groupListChanged();
    void providerListChanged();
    void bankTransferEnableChanged();
    void createMoneyTransferEnableChanged();
    void grantMoneyTransferEnableChanged();
    void cardTransferEnableChanged();
    void identificationEnableChanged();

public slots:
    // Each does nothing while its operation is not available, and lets the
    // payment service's and process manager's exceptions pass.
    void startBankTransfer();
    void startCreateMoneyTransfer();
    void startGrantMoneyTransfer();
    void startCardTransfer();
    void startIdentification();
    // Asks for a catalogue refresh from the gateway.
    void updateProviderList();

private slots:
    void onPaymentRegistered(Provider provider, bool result);
    void onProviderRepositoryDataSourceUpdated();

private:
    void updateTransferProviders();
    bool isCashBoxNotEmpty() const;

    QStringList m_excludedSchemes;
    Provider m_bankTransferProvider;
    Provider m_createMoneyTransferProvider;
    Provider m_grantMoneyTransferProvider;
    Provider m_cardTransferProvider;
    bool m_identificationAvailable = false;
};
