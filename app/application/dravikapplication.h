/*
 * Adds just a constructor to EditionApplication; the provider list, its refresh and the balance
 * figures are all inherited from the base classes.
 */
#pragma once

#include "editionapplication.h"

// The Dravik edition's model: its providers.
class DravikApplication : public EditionApplication
{
    Q_OBJECT

public:
    DravikApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                      QSharedPointer<PaymentService> paymentService,
                      QSharedPointer<OperationFlowManager> processManager, QObject* parent = nullptr);
};
