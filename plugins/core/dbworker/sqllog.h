#pragma once

#include <logging/signedlog.h>

// The worker's messages go to "SqlLogger".
inline const Log4Qt::SignedLog sqlLog{QStringLiteral("SqlLogger")};
