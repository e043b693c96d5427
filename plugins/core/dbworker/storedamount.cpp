#include "storedamount.h"

#include <QVariant>

#include <cmath>

bool storedAmount(const QVariant &value, double &amount)
{
    bool ok = false;
    amount = value.isNull() ? 0 : value.toDouble(&ok);
    if (ok && std::isfinite(amount))
        return true;
    amount = 0;
    return false;
}
