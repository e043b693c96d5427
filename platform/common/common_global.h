/*
 * Exports the library's symbols while COMMON_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(COMMON_LIBRARY)
#  define COMMON_EXPORT Q_DECL_EXPORT
#else
#  define COMMON_EXPORT Q_DECL_IMPORT
#endif
