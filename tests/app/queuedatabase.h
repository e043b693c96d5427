/*
 * Keeps commands and their states in memory, so that one object can queue a command and another
 * can take and answer it: addCommand files it as waiting, getCommand hands out the oldest one
 * still waiting, and changeCommandState takes it off the queue.
 */
#pragma once

#include <support/fakedatabase.h>

#include <QHash>
#include <QList>
#include <QUuid>

// A command queue in memory, the active operator and the logo records.
class QueueDatabase : public TestSupport::FakeDatabase
{
public:
    QList<Command> added;
    QHash<QString, CommandState::StateId> commandStates;
    LogoList logos;
    int pointId = 7;

    bool addCommand(Command& command) override
    {
        command.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        added << command;
        commandStates.insert(command.id, CommandState::Waiting);
        return true;
    }
    CommandState::StateId getCommandStateById(QString id) override
    {
        return commandStates.value(id, CommandState::NotFound);
    }
    bool changeCommandState(QString id, CommandState::StateId state, RequestResultCode::CodeId, QString) override
    {
        commandStates.insert(id, state);
        return true;
    }
    bool getCommand(Command& command) override
    {
        // The state stays as it is, so the same command comes back until changeCommandState moves
        // it on; what the caller put into command is not looked at.
        for (const Command& queued : qAsConst(added)) {
            if (commandStates.value(queued.id) == CommandState::Waiting) {
                command = queued;
                return true;
            }
        }
        return false;
    }
    bool getActiveUserInfo(UserInfo& user) override
    {
        user.userId = activeUserId;
        user.pointId = pointId;
        return true;
    }
    LogoList getProviderLogos(qint32) override { return logos; }
};
