#include "logger.h"

#include "appender.h"
#include "loggingevent.h"
#include "personaldata.h"

#include <QHash>

namespace Log4Qt {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, Logger *> loggers;
};

Registry &registry()
{
    // Never destroyed: objects that log from their destructors at exit
    // (function-static managers) must still find their loggers.
    static Registry *instance = new Registry;
    return *instance;
}

} // namespace

Logger *Logger::logger(const QString &name)
{
    Registry &loggers = registry();
    QMutexLocker locker(&loggers.mutex);
    Logger *&logger = loggers.loggers[name];
    if (!logger)
        logger = new Logger(name);
    return logger;
}

Logger::Logger(const QString &name)
    : m_name(name)
    , m_level(Level::DEBUG_INT)
{
}

Level Logger::level() const
{
    return Level(static_cast<Level::Value>(m_level.loadAcquire()));
}

void Logger::setLevel(Level level)
{
    m_level.storeRelease(level.toInt());
}

bool Logger::isEnabledFor(Level level) const
{
    return level.toInt() >= m_level.loadAcquire();
}

void Logger::trace(const QString &message)
{
    log(Level::TRACE_INT, message);
}

void Logger::debug(const QString &message)
{
    log(Level::DEBUG_INT, message);
}

void Logger::info(const QString &message)
{
    log(Level::INFO_INT, message);
}

void Logger::warn(const QString &message)
{
    log(Level::WARN_INT, message);
}

void Logger::error(const QString &message)
{
    log(Level::ERROR_INT, message);
}

void Logger::log(Level level, const QString &message)
{
    // No customer's value and no card number reaches a log, whoever wrote
    // the message; a message dropped is not masked.
    if (isEnabledFor(level) && !appenders().isEmpty())
        log(level, PersonalData::masked(message));
}

void Logger::log(Level level, const MaskedText &message)
{
    if (!isEnabledFor(level))
        return;
    // Appenders lock on their own; the list is copied so that a slow write
    // never holds up adding or removing appenders.
    const QList<QSharedPointer<Appender>> targets = appenders();
    if (targets.isEmpty())
        return;
    const LoggingEvent event(m_name, level, message.text());
    for (const QSharedPointer<Appender> &appender : targets)
        appender->doAppend(event);
}

void Logger::addAppender(const QSharedPointer<Appender> &appender)
{
    if (!appender)
        return;
    QMutexLocker locker(&m_mutex);
    if (!m_appenders.contains(appender))
        m_appenders << appender;
}

void Logger::removeAppender(const QSharedPointer<Appender> &appender)
{
    QMutexLocker locker(&m_mutex);
    m_appenders.removeAll(appender);
}

void Logger::removeAllAppenders()
{
    QMutexLocker locker(&m_mutex);
    m_appenders.clear();
}

QList<QSharedPointer<Appender>> Logger::appenders() const
{
    QMutexLocker locker(&m_mutex);
    return m_appenders;
}

} // namespace Log4Qt
