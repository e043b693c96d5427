#include "startuptuning.h"

#include <fontconfig/fontconfig.h>
#include <sqlite3.h>

std::future<void> readFontConfigurationAhead()
{
    // The configuration is shared by the process: whoever asks first reads it.
    return std::async(std::launch::async, [] { FcConfigGetCurrent(); });
}

bool skipSqlitePageCacheReserve()
{
    return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
}
