/*
 * Marks the library's classes as exported while it is built and as imported elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FRONTPANEL_LIBRARY)
#  define FRONTPANEL_EXPORT Q_DECL_EXPORT
#else
#  define FRONTPANEL_EXPORT Q_DECL_IMPORT
#endif
