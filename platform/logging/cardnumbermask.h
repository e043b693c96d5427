#pragma once

#include <logging/logging_global.h>

#include <QString>

namespace Log4Qt {

// Card numbers wherever they stand in a text: a run of 13 to 19 digits
// (single blanks or dashes between them allowed) that passes the card check
// digit keeps its first six and last four digits, the others become "*".
// Separators and the text around stay as they are.
LOGGING_EXPORT QString maskCardNumbers(const QString &text);

} // namespace Log4Qt
