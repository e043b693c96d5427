/*
 * Reads amounts out of loosely typed stored values and refuses what is no finite number.
 */
#include "storedamount.h"

#include <common/utillity.h>

#include <QVariant>

#include <cmath>

bool storedAmount(const QVariant &value, double &amount)
{
    bool ok = false;
    // NULL leaves ok false, so it is refused below although amount is 0.
    amount = value.isNull() ? 0 : value.toDouble(&ok);
    if (ok && std::isfinite(amount))
        return true;
    amount = 0;
    return false;
}

bool payOutAmount(const FieldShortInfoList &serviceFields, double &amount)
{
    amount = 0;
    for (const FieldShortInfo &field : serviceFields) {
        // The first field of this name decides; a later duplicate is not read.
        if (field.name != QLatin1String("amount"))
            continue;
        if (!storedAmount(field.value, amount))
            return false;
        amount = Utillity::roundOur(amount, 2);
        return true;
    }
    return false;
}
