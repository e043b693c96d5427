/*
 * Gives the shared edition model the schemes to keep out of the provider list: three transfers,
 * identification and velmont. The dravik scheme is not among them, so its providers can be listed.
 */
#include "dravikapplication.h"

DravikApplication::DravikApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                     QSharedPointer<PaymentService> paymentService,
                                     QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : EditionApplication(user, providerRepository, paymentService, processManager,
                         {QStringLiteral("createmoneytransfer"), QStringLiteral("banktransfer"),
                          QStringLiteral("cardtransfer"), QStringLiteral("identification"),
                          QStringLiteral("velmont")},
                         parent)
{
}
