#pragma once

#include <checkordalis/ordalisreply.h>

#include <common/command.h>

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QJsonArray;

// Client of the outside check service: whether a passport is valid, and
// whether a person stands in the register of personal bankruptcies. Each
// check is one GET request through the program's HTTP client ("httpclient"
// in the registry), whose replies reach every listener; the client keeps
// only the reply to the latest request of each kind, matched by its
// command's id, and answers it with exactly one signal. Replies to other
// commands, to an earlier check of the same kind or to dropped checks give
// no signal. Texts it reports never carry the request's query, which holds
// the access key and the client's data.
class OrdalisAPI : public QObject
{
    Q_OBJECT

public:
    // url: the service's base address (setting 20); key: its access key
    // (setting 19).
    OrdalisAPI(QString url, QString key, QObject* parent = nullptr);

    // Whether the client listens to the HTTP client's replies; false when
    // the registry held no HTTP client at construction.
    bool isBound() const;

    // Both return at once; the answer comes by the signal of the check.
    void checkPassport(QString passportNumber);
    void checkFizBankrot(QString lastName, QString firstName, QString middleName, QDate birthDate);

    // The checks in flight are forgotten: their replies give no signal.
    void dropPendingChecks();

signals:
    void passportChecked(Reply<PassportInfo> passportReply);
    void fizBankrotChecked(Reply<FizBankrotInfoList> fizBankrotReply);

public slots:
    void parseResponse(Command& aCommand, QString aReply, qlonglong requestId, QString networkErrorMessage);

private:
    using QueryItems = QList<QPair<QString, QString>>;

    // The request for method with the key and then items as its query,
    // spaces in their values sent as "+".
    QString buildUrl(const QString& method, const QueryItems& items) const;
    void send(Command command, const QString& address);
    void answerPassport(QString failure, const QJsonArray& records);
    void answerFizBankrot(const QString& failure, const QJsonArray& records);
    void answerFailure(CommandType::TypeId type, const QString& failure);

    QString url;
    QString key;
    bool m_bound = false;
    // The request in flight of each kind of check: its command's id and its
    // address.
    QHash<CommandType::TypeId, QPair<QString, QUrl>> m_pending;
};
