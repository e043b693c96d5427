#include "dravikapplication.h"

#include "providerrepository.h"

DravikApplication::DravikApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                     QSharedPointer<PaymentService> paymentService,
                                     QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : BaseApplication(user, providerRepository, paymentService, processManager, parent)
    , m_excludedSchemes{QStringLiteral("createmoneytransfer"), QStringLiteral("banktransfer"),
                        QStringLiteral("cardtransfer"), QStringLiteral("identification"),
                        QStringLiteral("velmont")}
{
    connect(m_providerRepository.data(), &ProviderRepository::dataSourceUpdated, this,
            &DravikApplication::providerListChanged);
}

ProviderList DravikApplication::providerList()
{
    return m_providerRepository->getProviderList(isProviderActiveFunc(m_excludedSchemes));
}

void DravikApplication::updateProviderList()
{
    m_providerRepository->updateDataSource();
}
