#pragma once

#include "baseapplication.h"

#include <common/provider.h>

#include <QStringList>

// The Velmont edition's model: its providers (the Dravik scheme left out as well). No groups, no transfer operations and no priorities: the
// list is announced again after every catalogue refresh, whatever its result.
class VelmontApplication : public BaseApplication
{
    Q_OBJECT

public:
    VelmontApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                       QSharedPointer<PaymentService> paymentService,
                       QSharedPointer<OperationFlowManager> processManager, QObject* parent = nullptr);

    // Active providers with an installed scheme, none of the excluded ones.
    ProviderList providerList();

signals:
    void providerListChanged();

public slots:
    // Asks for a catalogue refresh from the gateway.
    void updateProviderList();

private:
    QStringList m_excludedSchemes;
};
