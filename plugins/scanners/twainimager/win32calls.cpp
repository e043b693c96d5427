/*
 * Provides global memory and the window check on top of malloc() where Windows is absent; on
 * Windows it compiles to nothing. Blocks stay where they are, so locking is mere pointer
 * arithmetic and keeps no count.
 */
#include "win32calls.h"

#ifndef Q_OS_WIN
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A block is its size followed by its bytes; the handle is the block.
struct alignas(std::max_align_t) GlobalBlock
{
    SIZE_T size;
};

GlobalBlock* block(HGLOBAL memory)
{
    return static_cast<GlobalBlock*>(memory);
}

} // namespace

BOOL IsWindow(HWND window)
{
    return window != nullptr;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // GlobalBlock has the strictest fundamental alignment, so the bytes right behind it suit
    // ordinary types.
    void* memory = std::malloc(sizeof(GlobalBlock) + bytes);
    if (!memory)
        return nullptr;
    auto* allocated = new (memory) GlobalBlock{bytes};
    if (flags & GMEM_ZEROINIT)
        std::memset(allocated + 1, 0, bytes);
    return allocated;
}

void* GlobalLock(HGLOBAL memory)
{
    return memory ? block(memory) + 1 : nullptr;
}

BOOL GlobalUnlock(HGLOBAL)
{
    // Win32 also returns zero when a block ends up unlocked, so this is no sign of failure.
    return false;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    return memory ? block(memory)->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    std::free(memory);
    return nullptr;
}
#endif
