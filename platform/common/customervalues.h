#pragma once

#include <common/commandtype.h>
#include <common/common_global.h>
#include <common/fieldshortinfo.h>

#include <QString>
#include <QStringList>
#include <QVector>

class Command;
class FieldList;
class FindedPayment;

// The values a customer typed, or a peer returned for one, and the forms the
// program knows them in. What is found is remembered as personal data
// (Log4Qt::PersonalData): every log masks it from then on, however a later
// text echoes it. Amounts and the program's own words never are
// (Log4Qt::PersonalData::isOwn).
//
// What of a text exchanged for a command is a customer's is told by who
// reads that kind of text: the gateway's library for the gateway's requests
// and replies (setGatewayReader), a scheme for the service it asks
// (setReader). Of a command that carries a customer's values
// (Command::carriesCustomerValues), the parameter is the customer's, and so
// is all of an answer that no reader knows (a page a server sent instead).
// The address a request goes to is the program's own, its query too: it
// comes from the settings (a service's address, its key, the point) and
// carries a customer's value only as the command's parameter. What an
// answer says of itself is never a customer's (AnswerValues).
//
// What a payment carries of its customer is declared here, for every road
// that holds it: the values of its fields and service fields, but a list
// field's entry, which is the catalogue's (a service field the program fills
// with the catalogue's or the gateway's own words is stored as a list field:
// a document's type), and the provider's name ("providerTitle"), and the
// parameters the gateway answered for it, but what the answer says of
// itself (AnswerValues::customersValues). Its receipts and orders are
// printed from these.
namespace CustomerValues {

// Where a customer's value stands in a text: its first character and length.
struct Span
{
    int start = 0;
    int length = 0;
};
using Spans = QVector<Span>;

// What a reader finds in a text: where the customer's values stand, the
// values as they were meant (escapes read), and where the secrets stand
// (passwords, one-time codes), which a log shows as "*****".
struct Found
{
    Spans values;
    QStringList meant;
    Spans secrets;
};

// Whether the text is one the reader knows; if so, what it carries.
using Reader = bool (*)(const QString &text, Found *found);

// The reader of the texts exchanged for commands of the type.
COMMON_EXPORT void setReader(CommandType::TypeId type, Reader reader);
// The reader of every command with no reader of its own: the gateway's.
COMMON_EXPORT void setGatewayReader(Reader reader);

// Values a customer typed or the program sent for one, met together; each
// is then masked in every form a peer echoes it in.
COMMON_EXPORT void remember(const QStringList &values);
// The values of fields a customer filled in, each as sent, as typed and as
// shown through its mask («(916) 123-45-67»). A list field's entry is the
// catalogue's, never a customer's value. They are the client's at the
// counter: kept whatever else is met until the next client comes.
COMMON_EXPORT void remember(const FieldList &fields);
// The next client comes to the counter: the values of the one before are
// kept as other values are, the latest within a bound.
COMMON_EXPORT void nextClient();

// The operator acts on a stored payment again, of any day (prints its
// receipt or a copy, returns it, hands its cash out): what it carries of its
// customer is the client's at the counter.
COMMON_EXPORT void remember(const FindedPayment &payment);

// What a payment stored carries of its customer, its fields as
// remember(fields) takes them, is kept whatever else is met until it is
// final (settlePayment).
COMMON_EXPORT void holdPayment(qlonglong ptId, qint32 userId, const FieldList &fields,
                               const FieldShortInfoList &serviceFields);
// The same of a payment stored before this run, as the database keeps it.
COMMON_EXPORT void holdPayment(const FindedPayment &payment);
// The payment is final: its values are kept as other values are.
COMMON_EXPORT void settlePayment(qlonglong ptId, qint32 userId);

// Remembers what a request carries for a customer: the command's parameter
// and the values of its body.
COMMON_EXPORT void rememberRequest(const Command &command, const QString &body);
// Remembers what the reply to the command carries for a customer, as an
// answer: however much it brings, it pushes out nothing a customer typed or
// the program sent.
COMMON_EXPORT void rememberReply(const Command &command, const QString &reply);

// A copy of a request body or a reply fit for a log: secrets read "*****",
// a customer's values as many "*" as they had characters. The logger masks
// the rest as it masks every message.
COMMON_EXPORT QString requestLogCopy(const Command &command, const QString &body);
COMMON_EXPORT QString replyLogCopy(const Command &command, const QString &reply);

} // namespace CustomerValues
