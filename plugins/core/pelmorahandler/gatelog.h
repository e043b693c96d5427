#pragma once

#include <logging/signedlog.h>

// The handler's messages go to "GateLogger".
inline const Log4Qt::SignedLog gateLog{QStringLiteral("GateLogger")};
