/*
 * Gives the shared edition model the schemes to keep out of the provider list: three transfers,
 * identification, velmont and dravik. A provider is dropped when one of these comes before its
 * first installed scheme.
 */
#include "velmontapplication.h"

VelmontApplication::VelmontApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                       QSharedPointer<PaymentService> paymentService,
                                       QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : EditionApplication(user, providerRepository, paymentService, processManager,
                         {QStringLiteral("createmoneytransfer"), QStringLiteral("banktransfer"),
                          QStringLiteral("cardtransfer"), QStringLiteral("identification"),
                          QStringLiteral("velmont"), QStringLiteral("dravik")},
                         parent)
{
}
