#include "velmontapplication.h"

#include "providerrepository.h"

VelmontApplication::VelmontApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                       QSharedPointer<PaymentService> paymentService,
                                       QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : BaseApplication(user, providerRepository, paymentService, processManager, parent)
    , m_excludedSchemes{QStringLiteral("createmoneytransfer"), QStringLiteral("banktransfer"),
                        QStringLiteral("cardtransfer"), QStringLiteral("identification"),
                        QStringLiteral("velmont"), QStringLiteral("dravik")}
{
    connect(m_providerRepository.data(), &ProviderRepository::dataSourceUpdated, this,
            &VelmontApplication::providerListChanged);
}

ProviderList VelmontApplication::providerList()
{
    return m_providerRepository->getProviderList(isProviderActiveFunc(m_excludedSchemes));
}

void VelmontApplication::updateProviderList()
{
    m_providerRepository->updateDataSource();
}
