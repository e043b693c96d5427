#include "startuptuning.h"

#include <QBuffer>
#include <QImageReader>

#include <fontconfig/fontconfig.h>
#include <sqlite3.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

bool growHeapInHugePages()
{
    constexpr std::uintptr_t SmallPage = 4096;
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    // What the heap asks the system for beyond the block it grows for, and
    // keeps when blocks are freed: the room the huge pages lie in.
    constexpr int Reserve = 8 << 20;
    // Blocks up to this size come from the heap rather than from mappings of
    // their own, which would be written page by page.
    constexpr int LargestHeapBlock = 16 << 20;
    if (!mallopt(M_MMAP_THRESHOLD, LargestHeapBlock) || !mallopt(M_TRIM_THRESHOLD, 2 * Reserve)
        || !mallopt(M_TOP_PAD, Reserve))
        return false;

    // Nothing this large has been freed yet, so it comes from the heap's top.
    void* probe = std::malloc(64 * 1024);
    const auto top = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    // The heap starts wherever the system put it. The space up to the first
    // huge-page boundary goes to a block that is never written or freed, so
    // what the program allocates next lies in huge pages. The block ends a
    // page short of the boundary: the allocator writes just past it, and a
    // small page written there before the advice would keep the first huge
    // page from being one.
    const std::uintptr_t boundary = (top + 2 * SmallPage + HugePage - 1) & ~(HugePage - 1);
    static void* const skipped = std::malloc(boundary - SmallPage - top);
    if (!skipped)
        return false;

    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(HugePage - 1);
    return end > boundary && madvise(reinterpret_cast<void*>(boundary), end - boundary, MADV_HUGEPAGE) == 0;
}

std::future<void> readFontConfigurationAhead()
{
    // The configuration is shared by the process: whoever asks first reads it.
    return std::async(std::launch::async, [] { FcConfigGetCurrent(); });
}

bool skipSqlitePageCacheReserve()
{
    return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
}

void listImageFormatPlugins()
{
    // A reader told its format, with nothing to read: Qt lists the plug-ins
    // to find one for the format and, none claiming PNG, loads none of them.
    QBuffer nothing;
    QImageReader reader(&nothing, "png");
    reader.setAutoDetectImageFormat(false);
    reader.canRead();
}
