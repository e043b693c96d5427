#include <common/customervalues.h>

#include <common/answervalues.h>
#include <common/command.h>
#include <common/fieldlist.h>
#include <common/fieldmask.h>
#include <common/findedpayment.h>

#include <logging/personaldata.h>

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

struct Readers
{
    QMutex mutex;
    QHash<CommandType::TypeId, CustomerValues::Reader> byType;
    CustomerValues::Reader gateway = nullptr;
};

Readers &readers()
{
    static Readers *instance = new Readers;
    return *instance;
}

CustomerValues::Reader readerOf(CommandType::TypeId type)
{
    Readers &all = readers();
    QMutexLocker locker(&all.mutex);
    return all.byType.value(type, all.gateway);
}

// What the text exchanged for the command carries for a customer.
CustomerValues::Found read(const Command &command, const QString &text)
{
    CustomerValues::Found found;
    const CustomerValues::Reader reader = readerOf(command.type);
    if (reader && reader(text, &found))
        return found;
    found = CustomerValues::Found();
    // None of it can be told apart.
    if (command.carriesCustomerValues() && !text.isEmpty())
        found.values.append({0, text.size()});
    return found;
}

QString hidden(const QString &text, const CustomerValues::Found &found)
{
    QString masked = text;
    // The reader sees that there was a value, and its length, not the value.
    for (const CustomerValues::Span &span : found.values) {
        if (Log4Qt::PersonalData::isOwn(text.mid(span.start, span.length)))
            continue;
        for (int i = span.start; i < span.start + span.length; ++i)
            masked[i] = QLatin1Char('*');
    }
    // From the last: "*****" may change the places after it.
    for (int i = found.secrets.size() - 1; i >= 0; --i)
        masked.replace(found.secrets.at(i).start, found.secrets.at(i).length, QStringLiteral("*****"));
    return masked;
}

// A parameter, and each word of it when it has several (a person searched
// by name and birth date).
QStringList parameterValues(const QString &parameter)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = parameter.split(blanks, Qt::SkipEmptyParts);
    QStringList values{words.join(QLatin1Char(' '))};
    if (words.size() > 1)
        values << words;
    return values;
}

// A list field's entry is the catalogue's, its key and its text alike: the
// value of a field of its type is chosen from its list.
bool isListEntry(const QString &type)
{
    return type == QLatin1String("list");
}

// The values of the fields, as sent, as typed and as shown.
QStringList valuesOf(const FieldList &fields)
{
    QStringList values;
    for (const Field &field : fields) {
        if (field.value.isEmpty() || isListEntry(field.type))
            continue;
        values << field.value << field.shownValue();
        const FieldMask mask(field.format);
        if (!field.money && !mask.isEmpty())
            values << mask.typed(field.value) << mask.shown(field.value);
    }
    values.removeDuplicates();
    return values;
}

// The values of fields as a payment stores them; the provider's name
// stored among them by earlier releases is the catalogue's.
QStringList valuesOf(const FieldShortInfoList &fields)
{
    QStringList values;
    for (const FieldShortInfo &field : fields) {
        const bool providersName = field.name.trimmed() == QLatin1String("providerTitle");
        if (!field.value.isEmpty() && !isListEntry(field.type) && !providersName)
            values << field.value;
    }
    return values;
}

// What a stored payment carries of its customer.
QStringList valuesOf(const FindedPayment &payment)
{
    QStringList values = valuesOf(payment.fields) + valuesOf(payment.serviceFields);
    for (const Attribute &parameter : payment.attributes)
        values << AnswerValues::customersValues(parameter.name, parameter.value);
    values.removeDuplicates();
    return values;
}

// Whom values are held for.
const QString atTheCounter = QStringLiteral("the client at the counter");

QString paymentHolder(qlonglong ptId, qint32 userId)
{
    return QStringLiteral("payment %1 of operator %2").arg(ptId).arg(userId);
}

} // namespace

namespace CustomerValues {

void setReader(CommandType::TypeId type, Reader reader)
{
    Readers &all = readers();
    QMutexLocker locker(&all.mutex);
    all.byType.insert(type, reader);
}

void setGatewayReader(Reader reader)
{
    Readers &all = readers();
    QMutexLocker locker(&all.mutex);
    all.gateway = reader;
}

void remember(const QStringList &values)
{
    Log4Qt::PersonalData::remember(values);
}

void remember(const FieldList &fields)
{
    Log4Qt::PersonalData::hold(atTheCounter, valuesOf(fields));
}

void nextClient()
{
    Log4Qt::PersonalData::release(atTheCounter);
}

void remember(const FindedPayment &payment)
{
    Log4Qt::PersonalData::hold(atTheCounter, valuesOf(payment));
}

void holdPayment(qlonglong ptId, qint32 userId, const FieldList &fields, const FieldShortInfoList &serviceFields)
{
    Log4Qt::PersonalData::hold(paymentHolder(ptId, userId), valuesOf(fields) + valuesOf(serviceFields));
}

void holdPayment(const FindedPayment &payment)
{
    Log4Qt::PersonalData::hold(paymentHolder(payment.ptId, payment.userId), valuesOf(payment));
}

void settlePayment(qlonglong ptId, qint32 userId)
{
    Log4Qt::PersonalData::release(paymentHolder(ptId, userId));
}

void rememberRequest(const Command &command, const QString &body)
{
    QStringList values;
    if (command.carriesCustomerValues())
        values << parameterValues(command.params);
    if (!body.isEmpty())
        values << read(command, body).meant;
    remember(values);
}

void rememberReply(const Command &command, const QString &reply)
{
    Log4Qt::PersonalData::rememberAnswer(read(command, reply).meant);
}

QString requestLogCopy(const Command &command, const QString &body)
{
    return hidden(body, read(command, body));
}

QString replyLogCopy(const Command &command, const QString &reply)
{
    return hidden(reply, read(command, reply));
}

} // namespace CustomerValues
