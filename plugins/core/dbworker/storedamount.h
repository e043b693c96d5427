#pragma once

class QVariant;

// An amount as the databases keep it: false, with amount 0, when the value
// is no finite number (NULL, or text that is none), so that a figure nobody
// could read is never taken for 0.
bool storedAmount(const QVariant &value, double &amount);
