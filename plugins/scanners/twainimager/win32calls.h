#pragma once

#include <win32types.h>

#include <cstddef>

// The Win32 calls of the TWAIN exchange: window messages, the window check and
// movable global memory, in which a source manager passes containers and
// images. Elsewhere than on Windows they are stood in for here, so that a
// simulated source manager can hand over memory the same way.
#ifndef Q_OS_WIN
using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

struct POINT
{
    LONG x;
    LONG y;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// Any window handle but null counts as a window.
BOOL IsWindow(HWND window);
// Null when the block cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Null once freed.
HGLOBAL GlobalFree(HGLOBAL memory);
#endif
