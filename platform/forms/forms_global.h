/*
 * Exports the classes when FORMS_LIBRARY is defined, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FORMS_LIBRARY)
#  define FORMS_EXPORT Q_DECL_EXPORT
#else
#  define FORMS_EXPORT Q_DECL_IMPORT
#endif
