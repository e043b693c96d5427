#pragma once

#include <QtGlobal>

// The basic Win32 types the scanner drivers speak in: the system's own on
// Windows, the same names and sizes defined here elsewhere.
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using HANDLE = void*;
using HWND = void*;
using WPARAM = quintptr;
using LPARAM = qintptr;
#endif
