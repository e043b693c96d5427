#pragma once

#include <fakecheckservice/fakecheckservice.h>
#include <schemefixture/schemefixture.h>

#include <logging/memoryappender.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class QWidget;

// What the check service's tests stand on: the scheme fixture (settings,
// "DefaultLogger"), the fake check service with settings 19 and 20 pointing
// at it, and the program's own HTTP client plug-in, loaded from bin/plugins,
// as "httpclient" in the registry. Made before the client under test, which
// reads the settings and binds to the HTTP client when it is made.
class CheckServiceRun
{
public:
    // The service's access key, as setting 19 holds it.
    static const QString key;

    explicit CheckServiceRun(bool baseEndsInSlash = false);
    ~CheckServiceRun();

    CheckServiceRun(const CheckServiceRun&) = delete;
    CheckServiceRun& operator=(const CheckServiceRun&) = delete;

    // Empty when everything is up; else what is not.
    QString error() const { return m_error; }

    // The messages of "DefaultLogger" and "GateLogger" since it was made.
    QStringList logged() const;

    SchemeTest::SchemeFixture fixture;
    TestSupport::FakeCheckService service;
    QSharedPointer<QObject> http;

private:
    QSharedPointer<Log4Qt::MemoryAppender> m_gateLog;
    QString m_error;
};

// Every text a form shows: its title, texts and button captions, and the
// texts of the editors and labels in it.
QString shownTexts(const QWidget* form);
