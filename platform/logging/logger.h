#pragma once

#include <logging/level.h>
#include <logging/logging_global.h>

#include <QAtomicInt>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QString>

namespace Log4Qt {

class Appender;
class MaskedText;

// A named destination for messages. Loggers are process-wide: one object per
// name, created on first request and kept until the process ends. Every call
// may come from any thread. A logger without appenders drops its messages.
class LOGGING_EXPORT Logger
{
public:
    static Logger *logger(const QString &name);

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    QString name() const { return m_name; }

    // Messages below the level are dropped; DEBUG until set.
    Level level() const;
    void setLevel(Level level);
    bool isEnabledFor(Level level) const;

    void trace(const QString &message);
    void debug(const QString &message);
    void info(const QString &message);
    void warn(const QString &message);
    void error(const QString &message);
    // Every message is masked (PersonalData) before it reaches an appender.
    void log(Level level, const QString &message);
    // A message masked already, for one that goes to Qt's debug output too.
    void log(Level level, const MaskedText &message);

    // The logger keeps a reference to each appender it was given (once each).
    void addAppender(const QSharedPointer<Appender> &appender);
    void removeAppender(const QSharedPointer<Appender> &appender);
    void removeAllAppenders();
    QList<QSharedPointer<Appender>> appenders() const;

private:
    explicit Logger(const QString &name);
    ~Logger() = default;

    const QString m_name;
    QAtomicInt m_level;
    mutable QMutex m_mutex;
    QList<QSharedPointer<Appender>> m_appenders;
};

} // namespace Log4Qt
