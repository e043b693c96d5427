#include "startuptuning.h"

#include <QBuffer>
#include <QImageReader>
#include <QSqlDatabase>

#include <future>

#include <sqlite3.h>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Lives until the program ends: its destructor waits for the thread.
std::future<void>& fontConfigurationRead()
{
    static std::future<void> read;
    return read;
}

} // namespace

void FontConfiguration::readAhead()
{
    // Qt takes its fonts from fontconfig only on Linux.
#ifdef Q_OS_LINUX
    // The configuration is shared by the process: whoever asks first reads it.
    fontConfigurationRead() = std::async(std::launch::async, [] { FcConfigGetCurrent(); });
#endif
}

void FontConfiguration::waitUntilRead()
{
    if (fontConfigurationRead().valid())
        fontConfigurationRead().wait();
}

bool skipSqlitePageCacheReserve()
{
    return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
}

void loadSqliteDriver()
{
    // The driver's library stays loaded when its connection goes.
    const QString connection = QStringLiteral("tellary-driver-ahead");
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    QSqlDatabase::removeDatabase(connection);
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
