#pragma once

#include <logging/signedlog.h>

// The framework's and the payment schemes' messages go to "DefaultLogger".
inline const Log4Qt::SignedLog flowLog{QStringLiteral("DefaultLogger")};
