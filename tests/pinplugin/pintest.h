#pragma once

#include <schemefixture/schemefixture.h>

#include <common/provider.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace PinTest {

// A provider of vouchers: commission 2 % but at least 5, its own
// "nomination" field and the customer's phone number (required).
inline Provider voucherProvider()
{
    Provider provider = SchemeTest::plainProvider();
    provider.providerId = QStringLiteral("p400");
    provider.name = QStringLiteral("Mobile vouchers");
    provider.fields.clear();
    Field face;
    face.name = QStringLiteral("nomination");
    face.caption = QStringLiteral("Face value");
    face.type = QStringLiteral("text");
    provider.fields.addField(face);
    Field phone;
    phone.name = QStringLiteral("account");
    phone.caption = QStringLiteral("Phone");
    phone.type = QStringLiteral("number");
    phone.required = true;
    provider.fields.addField(phone);
    return provider;
}

// Everything the program would log while it watches: the loggers the
// payment road writes to and Qt's debug output.
class LogWatch
{
public:
    LogWatch()
        : m_appender(new Log4Qt::MemoryAppender)
    {
        for (const QString& name : loggers())
            Log4Qt::Logger::logger(name)->addAppender(m_appender);
        s_debug.clear();
        m_previous = qInstallMessageHandler(&LogWatch::collect);
    }

    ~LogWatch()
    {
        qInstallMessageHandler(m_previous);
        for (const QString& name : loggers())
            Log4Qt::Logger::logger(name)->removeAppender(m_appender);
    }

    // Whether any message so far carries the text.
    bool carries(const QString& text) const
    {
        const QStringList lines = m_appender->lines() + s_debug;
        for (const QString& line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    int size() const { return m_appender->lines().size() + s_debug.size(); }

private:
    static QStringList loggers()
    {
        return {QStringLiteral("DefaultLogger"), QStringLiteral("SqlLogger"), QStringLiteral("GateLogger"),
                QStringLiteral("DeviceCore")};
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { s_debug << message; }

    QSharedPointer<Log4Qt::MemoryAppender> m_appender;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList s_debug;
};

} // namespace PinTest
