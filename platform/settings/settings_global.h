/*
 * Makes SETTINGS_EXPORT export symbols while the library is built, import them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(SETTINGS_LIBRARY)
#  define SETTINGS_EXPORT Q_DECL_EXPORT
#else
#  define SETTINGS_EXPORT Q_DECL_IMPORT
#endif
