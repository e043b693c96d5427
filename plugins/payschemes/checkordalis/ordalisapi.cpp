/*
 * Asks an outside service over HTTP whether a passport is invalid and whether a person stands in a
 * bankruptcy register, and turns the reply into a signal. A check builds its address, and send()
 * notes the command's id and address under its type before the request is queued. parseResponse()
 * takes the HTTP client's replies, drops those whose id is not the one noted, sorts the rest into
 * a failure text or an array of records, and passes both to the answer method of that kind.
 * Failures, also those met before sending, end in answerFailure(), which emits the same signal
 * with success left false.
 */
#include "ordalisapi.h"

#include "ordalisvalues.h"

#include <common/abstracthttpclient.h>
#include <common/loggedaddress.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <operationflow/flowlog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrlQuery>

namespace {

// A page the service sent in place of its answer (a proxy's or a server's
// error page) reads as its words, not as markup.
QString readableText(const QString& reply)
{
    // Text that Qt does not take for markup is returned untouched. The rest loses its tags, and
    // simplified() folds line breaks and runs of spaces, so a whole error page becomes one line.
    if (!Qt::mightBeRichText(reply))
        return reply;
    return QTextDocumentFragment::fromHtml(reply).toPlainText().simplified();
}

} // namespace

OrdalisAPI::OrdalisAPI(QString url, QString key, QObject* parent)
    : QObject(parent)
    , url(std::move(url))
    , key(std::move(key))
{
    // Its answers are known before the HTTP client logs them.
    OrdalisValues::install();
    const QSharedPointer<AbstractHttpClient> http = Registry::httpClient();
    // This form of connect matches signal and slot by the text of their signatures at run time: a
    // changed parameter list still compiles and shows only as m_bound being false.
    m_bound = http
              && connect(http.data(), SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), this,
                         SLOT(parseResponse(Command&,QString,qlonglong,QString)));
    if (!m_bound)
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No HTTP client: the check service cannot be reached"));
}

bool OrdalisAPI::isBound() const
{
    return m_bound;
}

void OrdalisAPI::checkPassport(QString passportNumber)
{
    const QString address = buildUrl(QStringLiteral("checkPassport"),
                                     { qMakePair(QStringLiteral("passportNumber"), passportNumber) });
    send(Utillity::comOrdalis_CheckPassport(objectName(), passportNumber), address);
}

void OrdalisAPI::checkFizBankrot(QString lastName, QString firstName, QString middleName, QDate birthDate)
{
    // The four parts travel as one value, such as "Last First Middle 1980-02-01". An empty part
    // keeps its space, and an invalid date gives an empty text.
    const QString person = lastName + QLatin1Char(' ') + firstName + QLatin1Char(' ') + middleName + QLatin1Char(' ')
                           + birthDate.toString(QStringLiteral("yyyy-MM-dd"));
    const QString address = buildUrl(QStringLiteral("fizBankr"), { qMakePair(QStringLiteral("q"), person) });
    send(Utillity::comOrdalis_CheckFizBankrot(objectName(), person), address);
}

void OrdalisAPI::dropPendingChecks()
{
    // The requests themselves are not cancelled; with no entry left, parseResponse() finds no
    // match for their replies.
    m_pending.clear();
}

QString OrdalisAPI::buildUrl(const QString& method, const QueryItems& items) const
{
    // Item texts are taken as they are typed: "&", "=" and "#" in them are
    // encoded, so a value never adds an item of its own.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), key);
    for (const QPair<QString, QString>& item : items) {
        QString value = item.second;
        // QUrlQuery leaves "+" as it stands, so "A B" goes out as "A+B".
        query.addQueryItem(item.first, value.replace(QLatin1Char(' '), QLatin1Char('+')));
    }
    QString base = url;
    // The base address may be set with or without its closing slash: "host/api" and "host/api/"
    // both lead to "host/api/checkPassport".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl address(base + method, QUrl::TolerantMode);
    address.setQuery(query);
    return address.toString();
}

void OrdalisAPI::send(Command command, const QString& address)
{
    const QSharedPointer<AbstractHttpClient> http = Registry::httpClient();
    // The client is looked up anew for each request, but one registered after construction does
    // not help: m_bound stays false, since its replies would not reach parseResponse().
    if (!m_bound || !http) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No HTTP client: the check service cannot be reached"));
        // Over a direct connection the receiver gets this failure before the check call has
        // returned, so it must be connected and ready before it asks.
        answerFailure(command.type, tr("The check service cannot be reached"));
        return;
    }
    // A newer request of the same kind replaces the one in flight.
    m_pending.insert(command.type, qMakePair(command.id, QUrl(address)));
    // The check is noted before the request is handed over, so even a reply that came during this
    // call would find its id in m_pending.
    http->SendGetQuery(command, address);
    http->sendQueued();
}

void OrdalisAPI::parseResponse(Command& aCommand, QString aReply, qlonglong requestId, QString networkErrorMessage)
{
    Q_UNUSED(requestId)
    const CommandType::TypeId type = aCommand.type;
    // Past this test a type that is not the passport check can only be the bankruptcy check; the
    // two-way choices below and in answerFailure() rest on that.
    if (type != CommandType::OrdalisCheckPassport && type != CommandType::OrdalisCheckFizBankrot)
        return;
    const auto pending = m_pending.constFind(type);
    // If check A is followed by check B of the same kind before A is answered, the entry holds B's
    // id: A's reply is dropped here and the entry goes on waiting for B.
    if (pending == m_pending.constEnd() || pending->first != aCommand.id) {
        flowLog.info(Q_FUNC_INFO, QStringLiteral("Reply to command %1 dropped: no check waits for it").arg(aCommand.id));
        return;
    }
    // The address is copied first because remove() makes the iterator invalid. The entry is gone
    // before any signal is emitted, so a receiver may start a new check of the same kind from its
    // slot.
    const QUrl address = pending->second;
    m_pending.remove(type);

    QString failure;
    QJsonArray records;
    // A network error is looked at first, so a body that came along with it is not parsed.
    if (!networkErrorMessage.isEmpty()) {
        failure = tr("The check service cannot be used now: %1")
                      .arg(LoggedAddress::scrub(networkErrorMessage, address));
        flowLog.error(Q_FUNC_INFO, failure);
    } else if (aReply.isEmpty()) {
        failure = tr("Empty response");
        flowLog.error(Q_FUNC_INFO, failure);
    } else {
        QJsonParseError error;
        // Text that is not JSON is reported in its own words, while a valid answer of the wrong
        // shape, such as a single object, ends as "Data no found".
        const QJsonDocument document = QJsonDocument::fromJson(aReply.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            failure = LoggedAddress::scrub(readableText(aReply), address);
        else if (!document.isArray())
            failure = tr("Data no found");
        else
            records = document.array();
    }

    if (type == CommandType::OrdalisCheckPassport)
        answerPassport(failure, records);
    else
        answerFizBankrot(failure, records);
}

void OrdalisAPI::answerPassport(QString failure, const QJsonArray& records)
{
    // An empty array is a failure only for a passport; answerFizBankrot() takes it for a good
    // answer without records.
    if (failure.isEmpty() && records.isEmpty())
        failure = tr("Data no found");
    if (!failure.isEmpty()) {
        answerFailure(CommandType::OrdalisCheckPassport, failure);
        return;
    }
    // Only the first record counts. A validity that is not a plain boolean
    // is no answer: the check fails rather than pass the passport.
    const QJsonObject record = records.first().toObject();
    // An array entry that is not an object has become an empty one by now, so "isInvalid" is
    // undefined and the check fails below, as it does for null, 0 or "true" sent as text.
    const QJsonValue invalid = record.value(QStringLiteral("isInvalid"));
    if (!invalid.isBool()) {
        const QString unknown = tr("The service did not tell whether the passport is valid");
        flowLog.error(Q_FUNC_INFO, unknown);
        answerFailure(CommandType::OrdalisCheckPassport, unknown);
        return;
    }
    Reply<PassportInfo> reply;
    reply.data.passportNumber = record.value(QStringLiteral("passportNumber")).toString();
    reply.data.isInvalid = invalid.toBool();
    reply.success = true;
    emit passportChecked(reply);
}

void OrdalisAPI::answerFizBankrot(const QString& failure, const QJsonArray& records)
{
    if (!failure.isEmpty()) {
        answerFailure(CommandType::OrdalisCheckFizBankrot, failure);
        return;
    }
    Reply<FizBankrotInfoList> reply;
    // With no entries the list stays empty and the reply is still a success. A member that is
    // missing or not a text gives an empty string, and the record is kept all the same.
    for (const QJsonValue& entry : records) {
        const QJsonObject record = entry.toObject();
        FizBankrotInfo info;
        info.inn = record.value(QStringLiteral("inn")).toString();
        info.snils = record.value(QStringLiteral("snils")).toString();
        info.fio = record.value(QStringLiteral("fio")).toString();
        info.birthDate = record.value(QStringLiteral("birthDate")).toString();
        info.date = record.value(QStringLiteral("date")).toString();
        reply.data << info;
    }
    reply.success = true;
    emit fizBankrotChecked(reply);
}

void OrdalisAPI::answerFailure(CommandType::TypeId type, const QString& failure)
{
    if (type == CommandType::OrdalisCheckPassport) {
        // Only the message is filled in. isInvalid is false here as it is for a valid passport, so
        // a receiver must look at success before it reads the data.
        Reply<PassportInfo> reply;
        reply.errorMessage = failure;
        emit passportChecked(reply);
    } else {
        Reply<FizBankrotInfoList> reply;
        reply.errorMessage = failure;
        emit fizBankrotChecked(reply);
    }
}
