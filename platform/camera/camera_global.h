/*
 * Exports the camera library's classes when CAMERA_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(CAMERA_LIBRARY)
#  define CAMERA_EXPORT Q_DECL_EXPORT
#else
#  define CAMERA_EXPORT Q_DECL_IMPORT
#endif
