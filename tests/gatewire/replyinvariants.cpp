/*
 * Parses a reply text with Response and then judges the outcome against the text itself, read a
 * second time through Qt's own XML classes. check() goes from the request result to the data
 * object, and stops at the first rule that does not hold. Codes are tested in two ways: they must
 * be members of their enumeration, and a success must appear word for word as an attribute value
 * in the reply. Numbers only have to be finite.
 */
#include "replyinvariants.h"

#include <gatewire/balanceresult.h>
#include <gatewire/batchresult.h>
#include <gatewire/commissionsresult.h>
#include <gatewire/disposablecoderesult.h>
#include <gatewire/initresult.h>
#include <gatewire/paymentstatus.h>
#include <gatewire/providerlistresult.h>
#include <gatewire/ratesresult.h>
#include <gatewire/response.h>

#include <QDomDocument>
#include <QMetaEnum>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace ReplyInvariants {

namespace {

// valueToKey() returns null for a number that no enumerator has, which is how a stray cast or an
// unset code shows up.
template<typename E>
bool known(E value)
{
    return QMetaEnum::fromType<E>().valueToKey(int(value)) != nullptr;
}

// Every attribute value below `root`: a key read from the reply must be one
// of them.
QSet<QString> attributeValues(const QDomNode& root)
{
    QSet<QString> values;
    // An explicit list of pending nodes takes the place of recursion, so nesting costs heap and
    // not stack. The visiting order does not matter, since the result is a set.
    QList<QDomNode> pending = {root};
    while (!pending.isEmpty()) {
        const QDomNode node = pending.takeLast();
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            values.insert(attributes.item(i).nodeValue());
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            pending.append(child);
    }
    return values;
}

// The comparison works one way only: a success needs its key in the reply, but a reply holding the
// key may still be read as something else. Keys must match in full and in case.
QString checkStatus(const PaymentStatus& status, const QSet<QString>& values)
{
    if (!known(status.result.code) || !known(status.state.code) || !known(status.state.type))
        return QStringLiteral("payment status with a code outside its enumeration");
    if (status.result.code == PaymentResultCode::Success && !values.contains(QStringLiteral("Success")))
        return QStringLiteral("payment read as a success the reply does not state");
    if (status.state.code == PaymentStateCode::PsComplete && !values.contains(QStringLiteral("PsComplete")))
        return QStringLiteral("payment read as complete the reply does not state");
    return QString();
}

// Whether the text nests deeper than the DOM can take without running out
// of stack (a streaming reader never recurses).
bool tooDeepForTheDom(const QString& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    // A parse error also makes atEnd() true, so malformed text is judged by the depth it reached
    // before the error.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Depth counts open elements: 1000 nested ones pass, and the 1001st start tag ends the
        // scan.
        if (token == QXmlStreamReader::StartElement && ++depth > 1000)
            return true;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
}

bool finite(double value)
{
    return std::isfinite(value);
}

// Picks the checks by the dynamic type of the object. A null pointer or a result class not listed
// here fails every cast and passes with an empty answer.
QString checkData(AbstractResponseResult* data, const QSet<QString>& values)
{
    if (auto* status = dynamic_cast<PaymentStatus*>(data))
        return checkStatus(*status, values);
    if (auto* batch = dynamic_cast<BatchResult*>(data)) {
        // The four lists share one set of values, so a key stated by one payment of the batch also
        // covers the others.
        for (const QList<PaymentStatus>* list : {&batch->check, &batch->cashin, &batch->pay, &batch->status}) {
            for (const PaymentStatus& status : *list) {
                const QString broken = checkStatus(status, values);
                if (!broken.isEmpty())
                    return QStringLiteral("batch: ") + broken;
            }
        }
    }
    if (auto* balance = dynamic_cast<BalanceResult*>(data)) {
        // Infinity and NaN can come out of number parsing, for example from a text such as 1e999,
        // and would spread through later sums.
        if (!finite(balance->balance) || !finite(balance->over))
            return QStringLiteral("balance not finite");
    }
    if (auto* init = dynamic_cast<InitResult*>(data)) {
        if (!finite(init->balance.balance) || !finite(init->balance.over))
            return QStringLiteral("init balance not finite");
    }
    if (auto* code = dynamic_cast<DisposableCodeResult*>(data)) {
        if (!known(code->code))
            return QStringLiteral("one-time code result outside its enumeration");
        if (code->code == DisposableCodeResultCode::CodeRequested && !values.contains(QStringLiteral("CodeRequested")))
            return QStringLiteral("one-time code asked for without the reply saying so");
    }
    if (auto* commissions = dynamic_cast<CommissionsResult*>(data)) {
        for (const Commission& commission : commissions->commissions) {
            if (!finite(commission.percent) || !finite(commission.min) || !finite(commission.fix))
                return QStringLiteral("commission not finite");
        }
    }
    if (auto* rates = dynamic_cast<RatesResult*>(data)) {
        for (const Rate& rate : rates->rates) {
            if (!finite(rate.provRate) || !finite(rate.dealerRate))
                return QStringLiteral("rate not finite");
        }
    }
    if (auto* catalogue = dynamic_cast<ProviderListResult*>(data)) {
        for (const Provider& provider : catalogue->providers) {
            if (!finite(provider.minAmount) || !finite(provider.maxAmount))
                return QStringLiteral("provider limits not finite");
        }
    }
    return QString();
}

} // namespace

QList<CommandType::TypeId> commandTypes()
{
    // The fuzzer takes its type by index, first byte modulo the list size: with 19 entries, byte
    // 20 gives index 1, Commissions. Inserting or reordering entries therefore changes what stored
    // inputs mean.
    return {CommandType::ProviderList, CommandType::Commissions, CommandType::MaxId,   CommandType::Logos,
            CommandType::Balance,      CommandType::Cashin,      CommandType::Pay,     CommandType::Status,
            CommandType::Check,        CommandType::Batch,       CommandType::Init,    CommandType::Rates,
            CommandType::DisposableCode, CommandType::FindMoneyTransfer, CommandType::MoneyTransferCodeRemind,
            CommandType::Identification, CommandType::FindPerson, CommandType::Vouchers, CommandType::Unknown};
}

QString check(CommandType::TypeId type, const QString& text)
{
    Response response;
    const bool parsed = response.init(type, text);
    // The printed text is dropped; the call is there so that printing runs on every input too,
    // including replies that failed to parse.
    response.print(QStringLiteral(">"));

    const RequestResult& request = response.requestResult;
    if (!known(request.code))
        return QStringLiteral("request result code outside its enumeration");

    // This has to come before setContent() below, which would itself run out of stack on such a
    // text. The parser must have refused it and made no data object.
    if (tooDeepForTheDom(text))
        return parsed || response.result ? QStringLiteral("a reply nested too deep parsed") : QString();

    QDomDocument document;
    // The second argument turns namespace processing off, so prefixes stay part of the names.
    if (!document.setContent(text, false)) {
        if (parsed)
            return QStringLiteral("a text that is no XML parsed");
        if (!response.guid.isEmpty() || !response.signature.isEmpty() || response.result)
            return QStringLiteral("a text that is no XML filled the reply");
        // For a text that is no XML, the request result has to read as a fatal NetworkError.
        if (request.code != RequestResultCode::NetworkError || !request.fatal)
            return QStringLiteral("a text that is no XML changed the request result");
        return QString();
    }
    if (request.code == RequestResultCode::Success
        && !attributeValues(document.documentElement()).contains(QStringLiteral("Success")))
        return QStringLiteral("request read as a success the reply does not state");

    // The data object comes from the last data element: its keys must be there.
    QDomNode data;
    // Each match overwrites the one before, so the last element that is neither signature nor
    // result wins, with names compared in lower case. If there is none, the node stays null and
    // the set of values is empty, so any success in the data object counts as broken.
    for (QDomNode child = document.documentElement().firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString name = child.nodeName().toLower();
        if (child.isElement() && name != QLatin1String("signature") && name != QLatin1String("result"))
            data = child;
    }
    return checkData(response.result, attributeValues(data));
}

} // namespace ReplyInvariants
