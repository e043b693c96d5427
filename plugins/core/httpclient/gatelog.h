#pragma once

#include <logging/signedlog.h>

// The client's messages go to "GateLogger".
inline const Log4Qt::SignedLog gateLog{QStringLiteral("GateLogger")};
