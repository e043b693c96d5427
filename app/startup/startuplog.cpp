/*
 * Both levels go through one local function, which builds the message once so that the log and the
 * debug output carry the same text.
 */
#include "startuplog.h"

#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QDebug>

namespace {

void write(Log4Qt::Level level, const char* signature, const QString& text)
{
    const QString message = Log4Qt::logMessage(signature, text);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->log(level, message);
    // noquote() keeps QDebug from putting the text in quotation marks and escaping its characters.
    qDebug().noquote() << message;
}

} // namespace

namespace StartupLog {

void info(const char* signature, const QString& text)
{
    write(Log4Qt::Level::INFO_INT, signature, text);
}

void error(const char* signature, const QString& text)
{
    write(Log4Qt::Level::ERROR_INT, signature, text);
}

} // namespace StartupLog
