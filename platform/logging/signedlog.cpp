/*
 * Each public method fixes a level and passes its arguments to write, which composes the message,
 * masks it, then sends it to the logger and to qDebug.
 */
#include "signedlog.h"

#include "logger.h"
#include "logmessage.h"
#include "personaldata.h"

#include <QDebug>

namespace Log4Qt {

SignedLog::SignedLog(const QString &loggerName)
    : m_loggerName(loggerName)
{
}

void SignedLog::info(const char *signature, const QString &text) const
{
    write(Level::INFO_INT, signature, text);
}

void SignedLog::warn(const char *signature, const QString &text) const
{
    write(Level::WARN_INT, signature, text);
}

void SignedLog::error(const char *signature, const QString &text) const
{
    write(Level::ERROR_INT, signature, text);
}

// Masking runs on the composed message, not on the text alone.
void SignedLog::write(Level level, const char *signature, const QString &text) const
{
    // The debug output is a log too: both take the message masked once.
    const MaskedText message = PersonalData::masked(logMessage(signature, text));
    Logger::logger(m_loggerName)->log(level, message);
    // Warnings and errors also go out at debug severity here; noquote keeps QDebug from quoting
    // and escaping the string.
    qDebug().noquote() << message.text();
}

} // namespace Log4Qt
