#include "velmontscheme.h"

#include "velmontwidgets.h"

QString VelmontScheme::pluginName() const
{
    return QStringLiteral("velmont");
}

int VelmontScheme::typeCode() const
{
    return 20;
}

QString VelmontScheme::commissionText() const
{
    return m_provider.getCommissionText(m_userCurrencyId) + QStringLiteral(". ")
           + m_provider.getAmountText(m_userCurrencyId);
}

bool VelmontScheme::fillsAgreementDate() const
{
    return false;
}

SplitPaymentWidget* VelmontScheme::createSplitPaymentWidget() const
{
    return new VelmontPaymentWidget;
}

MultiPaymentsTable* VelmontScheme::createPaymentsTable() const
{
    return new VelmontPaymentsTable;
}
