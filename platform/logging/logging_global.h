/*
 * Exports the marked symbols where LOGGING_LIBRARY is defined and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(LOGGING_LIBRARY)
#  define LOGGING_EXPORT Q_DECL_EXPORT
#else
#  define LOGGING_EXPORT Q_DECL_IMPORT
#endif
