#pragma once

#include "editionapplication.h"

// The Velmont edition's model: its providers (the Dravik scheme left out as
// well).
class VelmontApplication : public EditionApplication
{
    Q_OBJECT

public:
    VelmontApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                       QSharedPointer<PaymentService> paymentService,
                       QSharedPointer<OperationFlowManager> processManager, QObject* parent = nullptr);
};
