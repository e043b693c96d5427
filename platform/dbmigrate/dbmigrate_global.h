/*
 * Exports the library's classes while it is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(DBMIGRATE_LIBRARY)
#  define DBMIGRATE_EXPORT Q_DECL_EXPORT
#else
#  define DBMIGRATE_EXPORT Q_DECL_IMPORT
#endif
