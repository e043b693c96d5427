/*
 * Builds one message from a caller's signature and a text, then sends that same message to the
 * "GateLogger" logger, at info or error level, and to Qt's debug output without added quotes.
 */
#include "gatelog.h"

#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QDebug>

namespace GateLog {

namespace {

Log4Qt::Logger *logger()
{
    return Log4Qt::Logger::logger(QStringLiteral("GateLogger"));
}

} // namespace

void info(const char *signature, const QString &text)
{
    const QString message = Log4Qt::logMessage(signature, text);
    logger()->info(message);
    qDebug().noquote() << message;
}

void error(const char *signature, const QString &text)
{
    const QString message = Log4Qt::logMessage(signature, text);
    logger()->error(message);
    qDebug().noquote() << message;
}

} // namespace GateLog
