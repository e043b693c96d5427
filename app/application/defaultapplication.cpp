/*
 * Serves the provider and group lists through one scheme filter and keeps the providers of four
 * transfer operations looked up in advance. updateTransferProviders() fills that cache at
 * construction and again whenever the repository reports a new catalogue, then announces
 * everything that may have changed. The availability methods answer from the cache, the grant also
 * from the latest balance figures, and each start method asks its availability method first.
 */
#include "defaultapplication.h"

#include "operationflowmanager.h"
#include "paymentservice.h"
#include "providerrepository.h"

#include <common/utillity.h>
#include <operationflow/operationflow.h>

namespace {

// A lookup that finds nothing is recognised by a provider with an empty id.
bool isFound(const Provider& provider)
{
    return !provider.providerId.isEmpty();
}

} // namespace

DefaultApplication::DefaultApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                       QSharedPointer<PaymentService> paymentService,
                                       QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : BaseApplication(user, providerRepository, paymentService, processManager, parent)
    , m_excludedSchemes{QStringLiteral("createmoneytransfer"), QStringLiteral("banktransfer"),
                        QStringLiteral("cardtransfer"), QStringLiteral("identification"),
                        QStringLiteral("velmont")}
{
    // The signals sent from here reach no outside listener yet, so a window has to read the lists
    // and availabilities once itself. The base constructor has already tried to read the cash
    // figure.
    updateTransferProviders();
    // Cash changes without a catalogue change: the grant is read again after
    // every refresh.
    connect(this, &BaseApplication::balanceChanged, this, &DefaultApplication::grantMoneyTransferEnableChanged);
    connect(m_providerRepository.data(), &ProviderRepository::dataSourceUpdated, this,
            &DefaultApplication::onProviderRepositoryDataSourceUpdated);
    // The base class has its own slot of the same name on this signal, and neither replaces the
    // other: the base one refreshes the balance, this one the priorities.
    if (m_paymentService)
        connect(m_paymentService.data(), &PaymentService::paymentRegistered, this,
                &DefaultApplication::onPaymentRegistered);
}

GroupList DefaultApplication::groupList()
{
    return m_providerRepository->getGroupList(isProviderActiveFunc(m_excludedSchemes));
}

ProviderList DefaultApplication::providerList()
{
    return m_providerRepository->getProviderList(isProviderActiveFunc(m_excludedSchemes));
}

ProviderList DefaultApplication::providerList(int groupId)
{
    return m_providerRepository->getProviderList(groupId, isProviderActiveFunc(m_excludedSchemes));
}

bool DefaultApplication::bankTransferEnable()
{
    return m_identificationAvailable && isFound(m_bankTransferProvider);
}

bool DefaultApplication::createMoneyTransferEnable()
{
    return m_identificationAvailable && isFound(m_createMoneyTransferProvider);
}

bool DefaultApplication::grantMoneyTransferEnable()
{
    // The cash is checked at the time of the call, while the other two conditions change only with
    // the catalogue.
    return m_identificationAvailable && isFound(m_grantMoneyTransferProvider) && isCashBoxNotEmpty();
}

bool DefaultApplication::cardTransferEnable()
{
    return m_identificationAvailable && isFound(m_cardTransferProvider);
}

bool DefaultApplication::identificationEnable()
{
    return m_identificationAvailable;
}

void DefaultApplication::startBankTransfer()
{
    // Checked again here because a catalogue refresh may have taken the provider away since the
    // button was drawn.
    if (bankTransferEnable())
        m_paymentService->startPayment(m_bankTransferProvider);
}

void DefaultApplication::startCreateMoneyTransfer()
{
    if (createMoneyTransferEnable())
        m_paymentService->startPayment(m_createMoneyTransferProvider);
}

void DefaultApplication::startGrantMoneyTransfer()
{
    if (grantMoneyTransferEnable())
        m_paymentService->startPayment(m_grantMoneyTransferProvider);
}

void DefaultApplication::startCardTransfer()
{
    if (cardTransferEnable())
        m_paymentService->startPayment(m_cardTransferProvider);
}

void DefaultApplication::startIdentification()
{
    if (!identificationEnable())
        return;
    m_processManager->startProcess(QStringLiteral("identification"));
    // startProcess() has to come first, as the flow started here is the one it made current.
    // Without a current flow nothing more happens.
    if (const QSharedPointer<OperationFlow> process = m_processManager->currentProcess())
        process->start();
}

void DefaultApplication::updateProviderList()
{
    // The new lists are announced once the repository emits dataSourceUpdated, not by this call.
    m_providerRepository->updateDataSource();
}

void DefaultApplication::onPaymentRegistered(Provider provider, bool result)
{
    if (!result)
        return;
    // The list is announced only when the repository reports that the priority change took effect.
    if (m_providerRepository->increasePriority(provider))
        emit providerListChanged();
}

void DefaultApplication::onProviderRepositoryDataSourceUpdated()
{
    updateTransferProviders();
}

void DefaultApplication::updateTransferProviders()
{
    // Both schemes are required; with one of them missing, identification and all four transfers
    // are switched off together.
    m_identificationAvailable = m_providerRepository->hasPayScheme(QStringLiteral("identification"))
        && m_providerRepository->hasPayScheme(QStringLiteral("checkidentification"));

    // Nothing is excluded here, because m_excludedSchemes names some of the very schemes looked up
    // below and would hide their providers. A provider must still be active and have an installed
    // scheme.
    const ProviderFilter anyScheme = isProviderActiveFunc(QStringList());
    m_bankTransferProvider = m_providerRepository->getProviderByScheme(QStringLiteral("banktransfer"), anyScheme);
    m_createMoneyTransferProvider =
        m_providerRepository->getProviderByScheme(QStringLiteral("createmoneytransfer"), anyScheme);
    m_grantMoneyTransferProvider =
        m_providerRepository->getProviderByScheme(QStringLiteral("grantmoneytransfer"), anyScheme);
    m_cardTransferProvider = m_providerRepository->getProviderByScheme(QStringLiteral("cardtransfer"), anyScheme);
    // Without a provider for the scheme, the one with the id rsb serves card transfers, if it
    // passes the same filter. Otherwise the id stays empty and the operation unavailable.
    if (!isFound(m_cardTransferProvider))
        m_cardTransferProvider = m_providerRepository->getProviderById(QStringLiteral("rsb"), anyScheme);

    // The signals go out after all the fields are set, so a slot that asks for any availability
    // sees the new catalogue throughout. They are sent whether or not a value changed.
    emit groupListChanged();
    emit providerListChanged();
    emit identificationEnableChanged();
    emit grantMoneyTransferEnableChanged();
    emit bankTransferEnableChanged();
    emit createMoneyTransferEnableChanged();
    emit cardTransferEnableChanged();
}

bool DefaultApplication::isCashBoxNotEmpty() const
{
    // The amount is 0 until a reading succeeds, which keeps the grant unavailable.
    return Utillity::toCents(balance().amountInCashBox) > 0;
}
