/*
 * Exports plugincore's symbols when building the library, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PLUGINCORE_LIBRARY)
#  define PLUGINCORE_EXPORT Q_DECL_EXPORT
#else
#  define PLUGINCORE_EXPORT Q_DECL_IMPORT
#endif
