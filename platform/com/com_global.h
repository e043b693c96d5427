/*
 * Exports the library's symbols when COM_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(COM_LIBRARY)
#define COM_EXPORT Q_DECL_EXPORT
#else
#define COM_EXPORT Q_DECL_IMPORT
#endif
