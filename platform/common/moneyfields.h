#pragma once

#include <common/common_global.h>

#include <QString>
#include <QStringList>

class Provider;

// Which catalogue fields the payment schemes read as an amount, each
// declared by its scheme's plug-in in its metadata ("moneyFields") and
// known once the plug-in is registered, before any of its runs. Such a
// field is money however the catalogue types it: its editor takes money as
// operators type it and hands on its plain form, the catalogue's pattern
// and lengths are checked on that form (Field::check), and details and
// receipts show it as money is shown.
class COMMON_EXPORT MoneyFields
{
public:
    // Said of a scheme, by its plug-in name, of a field it reads as money;
    // saying it again changes nothing.
    static void declare(const QString &scheme, const QString &fieldName);

    // Whether a scheme, by its plug-in name (any case), reads the field as
    // money.
    static bool isMoney(const QString &scheme, const QString &fieldName);
    // Whether any scheme the provider may be paid with (its own, named by its
    // id, or one of its schemes) reads the field as money.
    static bool isMoney(const Provider &provider, const QString &fieldName);
    // Sets Field::money on the provider's fields that are money.
    static void mark(Provider &provider);
};
