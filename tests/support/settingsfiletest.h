#pragma once

#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QObject>
#include <QScopedPointer>
#include <QSettings>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

// What the device and port settings tests start each function from: a
// settings file of its own in a temporary folder, and every line written to
// the "DeviceCore" logger. The test's init() calls openSettings() and its
// cleanup() closeSettings().
class SettingsFileTest : public QObject
{
protected:
    void openSettings()
    {
        m_log.reset(new Log4Qt::MemoryAppender);
        Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
        Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
        m_dir.reset(new QTemporaryDir);
        m_settings.reset(new QSettings(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    }

    void closeSettings()
    {
        m_settings.reset();
        m_dir.reset();
        Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
    }

    QStringList logged(Log4Qt::Level level) const { return m_log->messages(level); }

    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<QSettings> m_settings;
};

} // namespace TestSupport
