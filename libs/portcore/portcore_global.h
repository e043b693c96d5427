/*
 * Selects how PORTCORE_EXPORT marks a class: exported while the library itself is built with
 * PORTCORE_LIBRARY defined, imported in code that uses it.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PORTCORE_LIBRARY)
#define PORTCORE_EXPORT Q_DECL_EXPORT
#else
#define PORTCORE_EXPORT Q_DECL_IMPORT
#endif
