/*
 * Exports marked classes while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(HELPVIEWER_LIBRARY)
#  define HELPVIEWER_EXPORT Q_DECL_EXPORT
#else
#  define HELPVIEWER_EXPORT Q_DECL_IMPORT
#endif
