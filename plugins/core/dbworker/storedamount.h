#pragma once

#include <common/fieldshortinfo.h>

class QVariant;

// An amount as the databases keep it: false, with amount 0, when the value
// is no finite number (NULL, or text that is none), so that a figure nobody
// could read is never taken for 0.
bool storedAmount(const QVariant &value, double &amount);
// The cash a pay-out hands out: its service field "amount", rounded to
// cents. False, with amount 0, when the field is missing or no number: the
// pay-out's amount is then not read.
bool payOutAmount(const FieldShortInfoList &serviceFields, double &amount);
