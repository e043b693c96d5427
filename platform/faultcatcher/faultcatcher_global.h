/*
 * Exports the library's classes while it is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FAULTCATCHER_LIBRARY)
#  define FAULTCATCHER_EXPORT Q_DECL_EXPORT
#else
#  define FAULTCATCHER_EXPORT Q_DECL_IMPORT
#endif
