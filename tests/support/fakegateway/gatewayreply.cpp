/*
 * Writes the gateway's XML answers as text. The element builders return one element each, which
 * the desk hands to envelope() as its data; envelope() puts it into the response and makes UTF-8
 * of the whole. Free text given by callers goes through escaped() on its way in, while data is
 * finished XML and is inserted as it stands.
 */
#include "gatewayreply.h"

namespace TestSupport {

namespace GatewayReply {

namespace {

QString amount(double value)
{
    // Fixed notation with a decimal point whatever the locale: 100000 becomes 100000.00.
    return QString::number(value, 'f', 2);
}

// In the operator's language, as the program asks for it ("Accept-Language: ru").
QString stateDescription(PaymentStateCode::CodeId state)
{
    switch (state) {
    case PaymentStateCode::PsChecked: return QStringLiteral("Проверен");
    case PaymentStateCode::PsComplete: return QStringLiteral("Оплачен");
    case PaymentStateCode::PsStatus: return QStringLiteral("В обработке");
    case PaymentStateCode::PsCheckError:
    case PaymentStateCode::PsPayError: return QStringLiteral("Отклонён");
    // States not named here give an empty text; the code and type still tell them apart.
    default: return QString();
    }
}

} // namespace

QString escaped(const QString &text)
{
    // Double quotes are escaped too, so the result fits both element text and the double-quoted
    // attributes used here. Apply it once only: a second pass would escape the ampersands of the
    // first.
    return text.toHtmlEscaped();
}

QByteArray envelope(const QString &guid, RequestResultCode::CodeId code, bool fatal, const QString &description,
                    const QString &data)
{
    // One arg() call fills all places in a single pass, so a %1 inside a description or the data
    // stays as it is; chained calls would replace it.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<response guid=\"%1\">\n"
                                        " <signature></signature>\n"
                                        " <result code=\"%2\" fatal=\"%3\">%4</result>\n"
                                        "%5</response>\n")
                             .arg(escaped(guid), RequestResultCode::toKey(code),
                                  fatal ? QStringLiteral("true") : QStringLiteral("false"), escaped(description),
                                  data.isEmpty() ? QString() : data + QLatin1Char('\n'));
    return text.toUtf8();
}

QByteArray malformed()
{
    // Breaks off inside an attribute value, so no conforming XML parser can accept it.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response guid=\"x\">\n <result code=\"Succ";
}

QString payment(const PaymentLedger::Answer &answer)
{
    QString text = QStringLiteral("<payment id=\"%1\">\n <result code=\"%2\" fatal=\"%3\">%4</result>\n")
                       .arg(QString::number(answer.id), PaymentResultCode::toKey(answer.result),
                            answer.fatal ? QStringLiteral("true") : QStringLiteral("false"),
                            escaped(answer.description));
    // Without a record there is only the id and the result to tell.
    if (answer.found) {
        const FakePayment &record = answer.payment;
        // post_date comes from the record, but the state's date is the time of this reply, so two
        // replies for an unchanged payment can differ.
        text += QStringLiteral(" <pt_id>%1</pt_id>\n <post_date>%2</post_date>\n"
                               " <state code=\"%3\" type=\"%4\" date=\"%5\">%6</state>\n")
                    .arg(QString::number(record.serverPtId), record.postDate.toString(Qt::ISODate),
                         PaymentStateCode::toKey(record.state), PaymentStateType::toKey(record.stateType),
                         QDateTime::currentDateTime().toString(Qt::ISODate), stateDescription(record.state));
        if (!record.parameters.isEmpty()) {
            text += QStringLiteral(" <parameters>");
            for (const auto &parameter : record.parameters)
                text += QStringLiteral("<parameter name=\"%1\">%2</parameter>")
                            .arg(escaped(parameter.first), escaped(parameter.second));
            text += QStringLiteral("</parameters>\n");
        }
    }
    return text + QStringLiteral("</payment>");
}

QString balance(const FakeOperator &account)
{
    return QStringLiteral("<balance over=\"%1\" currency_id=\"%2\">%3</balance>")
        .arg(amount(account.over), QString::number(account.currencyId), amount(account.balance));
}

QString init(const FakeOperator &account, qlonglong maxId)
{
    // The balance element in the last place is already XML and must not be escaped. An operator
    // without a user name appears under the login.
    return QStringLiteral("<init>\n"
                          " <agent name=\"%1\"/>\n"
                          " <person name=\"%2\" id=\"%3\">\n"
                          "  <point>%4</point>\n"
                          "  <contacts phone=\"%5\" email=\"%6\"/>\n"
                          "  <maxid>%7</maxid>\n"
                          " </person>\n"
                          " %8\n"
                          "</init>")
        .arg(escaped(account.dealerName), escaped(account.userName.isEmpty() ? account.login : account.userName),
             QString::number(account.userId), escaped(account.pointName), escaped(account.phone),
             escaped(account.email), QString::number(maxId), balance(account));
}

QString maxId(qlonglong maxId)
{
    return QStringLiteral("<maxid>%1</maxid>").arg(maxId);
}

QString disposableCode(DisposableCodeResultCode::CodeId code)
{
    return QStringLiteral("<disposablecode code=\"%1\"/>").arg(DisposableCodeResultCode::toKey(code));
}

} // namespace GatewayReply

} // namespace TestSupport
