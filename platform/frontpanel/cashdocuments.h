#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/cashrefillinfo.h>
#include <common/encashment.h>
#include <common/printablepaymentreceipt.h>

#include <QCoreApplication>
#include <QString>

// The prints of the cash box: the cash-in slip and the encashment report
// (also the report of the open period, for an encashment record with number
// 0). Plain text for the receipt printer, never fiscal.
class FRONTPANEL_EXPORT CashDocuments
{
    Q_DECLARE_TR_FUNCTIONS(CashDocuments)

public:
    static PrintablePaymentReceipt cashInSlip(const CashRefillInfo &cashIn, int currencyId);
    static PrintablePaymentReceipt encashmentReport(const Encashment &encashment, int currencyId);

    // The text of the report alone, also shown on screen.
    static QString encashmentText(const Encashment &encashment, int currencyId);
    static QString cashInText(const CashRefillInfo &cashIn, int currencyId);
};
