#pragma once

#include <QtCore/qglobal.h>

#if defined(OPERATIONFLOW_LIBRARY)
#  define OPERATIONFLOW_EXPORT Q_DECL_EXPORT
#else
#  define OPERATIONFLOW_EXPORT Q_DECL_IMPORT
#endif
