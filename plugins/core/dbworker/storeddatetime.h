#pragma once

#include <QDateTime>

class QVariant;

// A local date and time as the databases keep it ("yyyy-MM-dd hh:mm:ss");
// invalid when the value is not one.
QDateTime storedDateTime(const QVariant &value);
