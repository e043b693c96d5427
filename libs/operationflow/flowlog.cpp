#include "flowlog.h"

#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QDebug>

namespace FlowLog {

namespace {

Log4Qt::Logger* defaultLogger()
{
    return Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"));
}

} // namespace

void info(const char* signature, const QString& text)
{
    const QString message = Log4Qt::logMessage(signature, text);
    defaultLogger()->info(message);
    qDebug().noquote() << message;
}

void error(const char* signature, const QString& text)
{
    const QString message = Log4Qt::logMessage(signature, text);
    defaultLogger()->error(message);
    qDebug().noquote() << message;
}

} // namespace FlowLog
