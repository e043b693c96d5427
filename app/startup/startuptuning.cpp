#include "startuptuning.h"

#include <QBuffer>
#include <QImageReader>

#include <sqlite3.h>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

std::future<void> readFontConfigurationAhead()
{
#ifdef Q_OS_LINUX
    // The configuration is shared by the process: whoever asks first reads it.
    return std::async(std::launch::async, [] { FcConfigGetCurrent(); });
#else
    // Qt takes its fonts from fontconfig only on Linux.
    std::promise<void> nothingToRead;
    nothingToRead.set_value();
    return nothingToRead.get_future();
#endif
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
