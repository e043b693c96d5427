#include "startuptuning.h"

#include <QBuffer>
#include <QImageReader>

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

void listImageFormatPlugins()
{
    // A reader told its format, with nothing to read: Qt lists the plug-ins
    // to find one for the format and, none claiming PNG, loads none of them.
    QBuffer nothing;
    QImageReader reader(&nothing, "png");
    reader.setAutoDetectImageFormat(false);
    reader.canRead();
}
