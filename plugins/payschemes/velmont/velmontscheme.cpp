/*
 * Supplies the plug-in's name and type code, and the widgets and answers in which this deal
 * differs from DealScheme, which it otherwise leaves to run the deal.
 */
#include "velmontscheme.h"

#include "velmontwidgets.h"

#include <schemeparts/schemeforms.h>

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
    return SchemeForms::providerHint(provider(), userCurrencyId());
}

bool VelmontScheme::fillsAgreementDate() const
{
    return false;
}

SplitPaymentWidget* VelmontScheme::createSplitPaymentWidget() const
{
    // Made without a parent, so the caller has to give it an owner.
    return new VelmontPaymentWidget;
}

MultiPaymentsTable* VelmontScheme::createPaymentsTable() const
{
    return new VelmontPaymentsTable;
}
