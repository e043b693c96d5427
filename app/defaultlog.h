#pragma once

#include <logging/signedlog.h>

// The program's own messages go to "DefaultLogger".
inline const Log4Qt::SignedLog defaultLog{QStringLiteral("DefaultLogger")};
