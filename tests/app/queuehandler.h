#pragma once

#include <common/abstractdb.h>
#include <common/abstracthandler.h>

#include <QList>
#include <QObject>
#include <QTimer>

// Stands for the gateway handler: answers the next queued command with the
// given state, writing the state before it reports, as the handler does.
class QueueHandler : public QObject
{
    Q_OBJECT

public:
    explicit QueueHandler(AbstractDb* database)
        : m_database(database)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(m_state); });
    }

    // The id answered; empty when nothing was queued.
    QString answer(CommandState::StateId state)
    {
        Command command;
        command.whom = QLatin1String(Command::handlerName);
        if (!m_database->getCommand(command))
            return QString();
        taken << command;
        m_database->changeCommandState(command.id, state, RequestResultCode::Success, QString());
        emit getResponse(command.id, nullptr);
        return command.id;
    }

    // Answers one queued command every intervalMs, as the main timer
    // drives the handler; 0 stops.
    void answerEvery(int intervalMs, CommandState::StateId state = CommandState::Done)
    {
        m_state = state;
        if (intervalMs > 0)
            m_timer.start(intervalMs);
        else
            m_timer.stop();
    }

    int listeners() const { return receivers(SIGNAL(getResponse(QString,Response*))); }

    QList<Command> taken;

signals:
    void getResponse(QString commandId, Response* response);

private:
    AbstractDb* m_database;
    QTimer m_timer;
    CommandState::StateId m_state = CommandState::Done;
};
