/*
 * Marks classes as exported while the library itself is built, and as imported elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(DEVICECORE_LIBRARY)
#define DEVICECORE_EXPORT Q_DECL_EXPORT
#else
#define DEVICECORE_EXPORT Q_DECL_IMPORT
#endif
