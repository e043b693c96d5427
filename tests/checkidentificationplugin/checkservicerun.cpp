/*
 * Sets up everything a check needs around it and takes it down again. The constructor goes step by
 * step and stops at the first one that fails, leaving its reason in error(), so a caller looks
 * there before using the rest. The destructor clears what would live on in shared places: the
 * client's queue, the registry entry and the appender.
 */
#include "checkservicerun.h"

#include <support/builtplugins.h>

#include <common/abstracthttpclient.h>
#include <common/instanceholder.h>
#include <logging/logger.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

const QString CheckServiceRun::key = QStringLiteral("K3y-5ecret-73c7");

CheckServiceRun::CheckServiceRun(bool baseEndsInSlash)
    : m_gateLog(new Log4Qt::MemoryAppender)
{
    // Comes before the first early return, so the destructor has an appender to remove however far
    // the set-up got.
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->addAppender(m_gateLog);
    if (!fixture.isValid()) {
        m_error = fixture.error();
        return;
    }
    if (!service.start()) {
        m_error = QStringLiteral("the check service does not listen");
        return;
    }
    http = TestSupport::loadBuiltPlugin(QStringLiteral("httpclient"));
    // Also catches a null pointer, since qobject_cast gives null for it.
    if (!qobject_cast<AbstractHttpClient*>(http.data())) {
        m_error = QStringLiteral("the HTTP client plug-in did not load");
        return;
    }
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), http);
    fixture.settings()->values.insert(SettingKey::CounterpartyServiceKey, key);
    fixture.settings()->values.insert(SettingKey::CounterpartyServiceUrl, service.baseUrl(baseEndsInSlash));
}

CheckServiceRun::~CheckServiceRun()
{
    // The plug-in's client outlives the run: requests still queued or in
    // flight are forgotten, so their replies reach no listener of a later run.
    if (auto* client = qobject_cast<AbstractHttpClient*>(http.data()))
        client->clearQueueReply();
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), QSharedPointer<QObject>());
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->removeAppender(m_gateLog);
}

QStringList CheckServiceRun::logged() const
{
    // The fixture's lines come first and the gate's after them, not in order of time.
    return fixture.log() + m_gateLog->lines();
}

QString shownTexts(const QWidget* form)
{
    QStringList texts;
    // findChildren() goes down through all levels and takes hidden widgets too.
    for (const QLabel* label : form->findChildren<QLabel*>())
        texts << label->text();
    for (const QLineEdit* editor : form->findChildren<QLineEdit*>())
        texts << editor->text();
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
        texts << button->text();
    return texts.join(QLatin1Char('\n'));
}
