/*
 * Keeps a copy of the operator's balance figures and decides which providers an edition may list.
 * The constructor, the timer and a successful payment all lead to updateBalance(), which fills
 * m_balanceInfo from the registered database and then emits balanceChanged(). The signal carries
 * no figures; a listener calls balance() for a copy.
 */
#include "baseapplication.h"

#include "paymentservice.h"
#include "providerrepository.h"

#include <common/abstractdb.h>
#include <common/registry.h>

namespace {

const int balanceRefreshMs = 10000;

} // namespace

BaseApplication::BaseApplication(UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                                 QSharedPointer<PaymentService> paymentService,
                                 QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : QObject(parent)
    , m_providerRepository(providerRepository)
    , m_paymentService(paymentService)
    , m_processManager(processManager)
    , m_updateBalanceTimer(this)
    , m_user(user)
{
    m_updateBalanceTimer.setInterval(balanceRefreshMs);
    connect(&m_updateBalanceTimer, &QTimer::timeout, this, &BaseApplication::onUpdateBalanceTimerTimeout);
    m_updateBalanceTimer.start();
    // Without a payment service the timer still refreshes the figures.
    if (m_paymentService)
        connect(m_paymentService.data(), &PaymentService::paymentRegistered, this,
                &BaseApplication::onPaymentRegistered);
    // This first reading emits balanceChanged() before an outside listener can have connected, so
    // a listener must fetch balance() once itself.
    updateBalance();
}

BaseApplication::~BaseApplication() = default;

BalanceInfo BaseApplication::balance() const
{
    return m_balanceInfo;
}

UserInfo* BaseApplication::activeUser() const
{
    return m_user;
}

ProviderFilter BaseApplication::isProviderActiveFunc(const QStringList& excludedSchemes) const
{
    // The filter holds its own pointer to the repository, so it does not depend on this object
    // staying alive.
    const QSharedPointer<ProviderRepository> repository = m_providerRepository;
    return [excludedSchemes, repository](const Provider& provider) {
        if (!provider.active)
            return false;
        // The first scheme that is either excluded or installed decides.
        for (const QString& scheme : provider.paySchemas) {
            // With velmont excluded and x installed, a provider listing x, velmont passes at x,
            // while one listing velmont, x is dropped at velmont.
            if (excludedSchemes.contains(scheme, Qt::CaseInsensitive))
                return false;
            if (repository->hasPayScheme(scheme))
                return true;
        }
        return false;
    };
}

void BaseApplication::onPaymentRegistered(Provider provider, bool isSuccess)
{
    Q_UNUSED(provider)
    if (!isSuccess)
        return;
    // The next tick comes a whole interval after this refresh.
    m_updateBalanceTimer.stop();
    updateBalance();
    m_updateBalanceTimer.start();
}

void BaseApplication::onUpdateBalanceTimerTimeout()
{
    updateBalance();
}

void BaseApplication::updateBalance()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return;
    m_balanceInfo.balanceRead = db->readBalance(m_balanceInfo.balance, m_balanceInfo.overdraft);
    m_balanceInfo.amountInCashBoxRead = db->readAmountInCashBox(m_balanceInfo.amountInCashBox);
    m_balanceInfo.currencyId = db->getActiveUserCurrencyId();
    // Sent after failed readings too, so a listener must look at the two read flags before it
    // shows an amount.
    emit balanceChanged();
}
