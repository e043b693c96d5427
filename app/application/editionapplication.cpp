/*
 * Filters the repository's providers with the scheme list given by the concrete edition and passes
 * the repository's refresh signal on as its own.
 */
#include "editionapplication.h"

#include "providerrepository.h"

EditionApplication::EditionApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                       QSharedPointer<PaymentService> paymentService,
                                       QSharedPointer<OperationFlowManager> processManager,
                                       const QStringList& excludedSchemes, QObject* parent)
    : BaseApplication(user, providerRepository, paymentService, processManager, parent)
    , m_excludedSchemes(excludedSchemes)
{
    // Signal to signal: a listener then calls providerList(), which asks the repository anew each
    // time and so returns the refreshed catalogue.
    connect(m_providerRepository.data(), &ProviderRepository::dataSourceUpdated, this,
            &EditionApplication::providerListChanged);
}

ProviderList EditionApplication::providerList()
{
    return m_providerRepository->getProviderList(isProviderActiveFunc(m_excludedSchemes));
}

void EditionApplication::updateProviderList()
{
    m_providerRepository->updateDataSource();
}
