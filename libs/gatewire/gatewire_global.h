#pragma once

#include <QtCore/qglobal.h>

// Exported from the gatewire library. A module that compiles one of its
// sources straight into itself (the program's key reader plug-in carries its
// own RsaKey) defines GATEWIRE_BUILT_IN so the symbols stay local there.
#if defined(GATEWIRE_LIBRARY)
#  define GATEWIRE_EXPORT Q_DECL_EXPORT
#elif defined(GATEWIRE_BUILT_IN)
#  define GATEWIRE_EXPORT
#else
#  define GATEWIRE_EXPORT Q_DECL_IMPORT
#endif
