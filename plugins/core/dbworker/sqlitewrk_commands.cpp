/*
 * Keeps a queue of commands in the commandQueue table: a command is stored as waiting, fetched by
 * its addressee in runOrder, and moved from state to state by id. Fetching does not change the
 * state, so whoever takes a command must record it through changeCommandState, or the next fetch
 * may return the same one. States are stored as numbers, while command types and result codes are
 * stored as the text keys of their enumerations. Two further operations tidy the table, by marking
 * leftovers as failed and by deleting old rows.
 */
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/enumkeys.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

// The new id is written into the caller's object before the insert, so command.id has changed even
// when false is returned.
bool SQLiteWrk::addCommand(Command &command)
{
    static const QRegularExpression braces(QStringLiteral("[{}]"));
    // Qt writes the identifier in braces; without them 36 characters remain. The stored id and all
    // later lookups use this bare form.
    command.id = QUuid::createUuid().toString().remove(braces);

    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    const QString statement = QStringLiteral(
        "INSERT INTO commandQueue (id,params,type,runOrder,postDate,stateUpdate,status, who,whom) \n"
        "VALUES (?, ?, ?, ?, DATETIME('now','localtime'),DATETIME('now','localtime'), ?, ?, ?)");
    // Seven values for seven placeholders, in column order. Both dates are set by SQLite in local
    // time, the same clock that the comparisons in getCommand and deleteOldCommand use.
    if (!execPrepared(query, statement,
                      {command.id, command.params, EnumKeys::key(command.type), command.runOrder,
                       int(CommandState::Waiting), command.who, command.whom})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error add command: \"%1\"\n%2")
                                      .arg(query.lastError().text(), statement));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Insert command:\n") + statement);
    return true;
}

// On entry just command.whom matters; on success the whole object is replaced. False means either
// an empty queue or a failed statement, and the object is then untouched.
bool SQLiteWrk::getCommand(Command &command)
{
    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    // A sent command that got no state change for two minutes is sent again.
    const QString statement = QStringLiteral(
        "SELECT id FROM commandQueue WHERE whom=? AND (status=1 OR (status=2 AND "
        "stateUpdate < datetime('now','localtime','-2 minutes'))) ORDER BY runOrder LIMIT 1");
    // A command sent at 12:00:00 is passed over at 12:01:30 and offered again from 12:02:01,
    // unless a state change has renewed stateUpdate in between.
    if (!execPrepared(query, statement, {command.whom.toLower()})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find command: \"%1\"\n%2")
                                      .arg(query.lastError().text(), statement));
        return false;
    }
    if (!query.next())
        return false;
    // The statement above selects the id alone; the remaining values come from this second read,
    // which also lower-cases who and whom.
    command = getCommandByID(query.value(0).toString());
    return true;
}

// Returns a default Command when the id is unknown or the statement fails.
Command SQLiteWrk::getCommandByID(QString id)
{
    Command command;
    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    const QString statement = QStringLiteral(
        "SELECT id,type,params,who,whom,runOrder FROM commandQueue WHERE id=:comId ORDER BY runOrder LIMIT 1");
    // The result is kept and tested together with exec, so a failed prepare and a failed run share
    // one log entry.
    const bool prepared = query.prepare(statement);
    query.bindValue(QStringLiteral(":comId"), id);
    if (!prepared || !query.exec()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find command by id=\"%1\" : \"%2\"")
                                      .arg(id, query.lastError().text()));
        return command;
    }
    if (!query.next()) {
        sqlLog.info(Q_FUNC_INFO, QStringLiteral("Command with id=\"%1\" not found").arg(id));
        return command;
    }
    command.id = query.value(0).toString();
    // Reverses EnumKeys::key, with which addCommand stored the type.
    command.type = EnumKeys::fromKey<CommandType::TypeId>(query.value(1).toString());
    command.params = query.value(2).toString();
    command.who = query.value(3).toString().toLower();
    command.whom = query.value(4).toString().toLower();
    command.runOrder = query.value(5).toInt();
    command.extra = 0;
    return command;
}

CommandState::StateId SQLiteWrk::getCommandStateById(QString id)
{
    // Stays 0 for an unknown id as well as for a failed statement, so the caller gets the same
    // state for both.
    int status = 0;
    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    const QString statement = QStringLiteral("SELECT status FROM commandQueue WHERE id=?");
    if (!execPrepared(query, statement, {id})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find command status by commandId=\"%1\" : \"%2\"")
                                      .arg(id, query.lastError().text()));
    } else if (query.next()) {
        status = query.value(0).toInt();
    }
    return EnumKeys::fromNumber<CommandState::StateId>(status);
}

// Renewing stateUpdate also restarts the two-minute wait in getCommand. True means that the
// statement ran: an unknown id changes no row and still gives true, only without the log entry.
bool SQLiteWrk::changeCommandState(QString id, CommandState::StateId state, RequestResultCode::CodeId resultCode,
                                   QString report)
{
    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    const QString statement = QStringLiteral("UPDATE commandQueue SET status=?, stateUpdate=DATETIME('now','localtime'), "
                                 "resultCode=?, report=? WHERE id=?");
    if (!execPrepared(query, statement, {int(state), EnumKeys::key(resultCode), report, id})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error change command state (id=%1): \"%2\"\n%3")
                                      .arg(id, query.lastError().text(), statement));
        return false;
    }
    if (query.numRowsAffected() > 0)
        sqlLog.info(Q_FUNC_INFO, QStringLiteral("Change command state:\n") + statement);
    return true;
}

bool SQLiteWrk::setOldCommandToError()
{
    // Commands the handler queued for itself in an earlier run: the provider
    // list, commissions, rates, the init request and the largest payment id.
    QStringList types;
    // Each key is put in quotes here because the list goes into the statement as text and not as
    // bound values.
    for (const CommandType::TypeId type : {CommandType::ProviderList, CommandType::Commissions, CommandType::Rates,
                                           CommandType::Init, CommandType::MaxId})
        types.append(QStringLiteral("'%1'").arg(EnumKeys::key(type)));

    // Only numbers and the enumerations' own keys go into the text.
    const QString statement =
        QStringLiteral("UPDATE commandQueue SET status=%1 WHERE (whom='vazoridivo'  AND type IN (%2)  AND "
                       "(status=%3 OR status=%4))")
            .arg(int(CommandState::Error))
            .arg(types.join(QLatin1Char(',')))
            .arg(int(CommandState::Waiting))
            .arg(int(CommandState::Sent));
    // Only waiting and sent commands are changed; those in any other state keep it.
    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    if (!query.exec(statement)) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error set old command to error: \"%1\"").arg(query.lastError().text()));
        return false;
    }
    return true;
}

// Age is counted from postDate alone, so commands still waiting are deleted too. With days 30 the
// modifier reads '-30 days', and rows posted before that local time go.
bool SQLiteWrk::deleteOldCommand(int days)
{
    const QString statement =
        QStringLiteral("DELETE FROM commandQueue WHERE postDate < datetime('now','localtime','-%1 days')").arg(days);
    QSqlQuery query(QSqlDatabase::database(m_commandConnection, false));
    if (!query.exec(statement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error delete command: \"%1\"\n%2")
                                      .arg(query.lastError().text(), statement));
        return false;
    }
    return true;
}
