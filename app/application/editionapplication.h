#pragma once

#include "baseapplication.h"

#include <common/provider.h>

#include <QStringList>

// The model of an edition with a plain provider list. No groups, no transfer
// operations and no priorities: the list is announced again after every
// catalogue refresh, whatever its result.
class EditionApplication : public BaseApplication
{
    Q_OBJECT

public:
    // Active providers with an installed scheme, none of the excluded ones.
    ProviderList providerList();

signals:
    void providerListChanged();

public slots:
    // Asks for a catalogue refresh from the gateway.
    void updateProviderList();

protected:
    EditionApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                       QSharedPointer<PaymentService> paymentService,
                       QSharedPointer<OperationFlowManager> processManager, const QStringList& excludedSchemes,
                       QObject* parent);

private:
    const QStringList m_excludedSchemes;
};
