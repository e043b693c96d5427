/*
 * Reads one payment answer. init resets the numbers and parameters, lets read walk the children in
 * document order, and afterwards supplies a post date if none came. The "result" and "state"
 * children are read by their own classes, and a failure in either ends the walk.
 */
#include "paymentstatus.h"
#include "replyparsing_p.h"

#include <common/clock.h>

using namespace ReplyParsing;

PaymentStatus::PaymentStatus()
    : ptId(0)
    , serverPtId(0)
    , postDate(Clock::now())
{
}

bool PaymentStatus::init(const QDomNode& node)
{
    parameters.clear();
    ptId = 0;
    serverPtId = 0;
    // read has several early returns, so it reports the post date through this flag and the
    // fallback below covers all of them.
    bool dated = false;
    const bool complete = read(node, dated);
    // The current time only where the answer gives no post date: a batch
    // answer's hundreds of payments would read the clock for nothing.
    if (!dated)
        postDate = Clock::now();
    return complete;
}

bool PaymentStatus::read(const QDomNode& node, bool& dated)
{
    if (!isElementNamed(node, QStringLiteral("payment")))
        return false;
    const QDomElement element = node.toElement();
    // Checked before the children, so an answer without an id fails with none of them read.
    if (!element.hasAttribute(QStringLiteral("id")))
        return false;
    ptId = toLongInteger(element.attribute(QStringLiteral("id")));

    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QString name = lowerName(child);
        if (name == QLatin1String("result")) {
            // Whatever came earlier stays stored, and whatever follows is not read: if "pt_id"
            // comes after an incomplete "result", serverPtId remains 0.
            if (!result.init(child))
                return false;
        } else if (name == QLatin1String("pt_id")) {
            serverPtId = toLongInteger(child.toElement().text());
        } else if (name == QLatin1String("post_date")) {
            postDate = QDateTime::fromString(child.toElement().text(), Qt::ISODate);
            // Set once the element is present, even if its text is no ISO date; postDate is then
            // invalid and is not replaced by the current time.
            dated = true;
        } else if (name == QLatin1String("state")) {
            if (!state.init(child))
                return false;
        } else if (name == QLatin1String("parameters")) {
            // If the answer holds several "parameters" elements, only the last one's entries
            // remain.
            parameters.clear();
            for (const QDomElement& parameter : descendantElements(child, QStringLiteral("parameter"))) {
                // A parameter without a name is skipped and does not fail the answer.
                if (!parameter.hasAttribute(QStringLiteral("name")))
                    continue;
                Attribute attribute;
                attribute.name = parameter.attribute(QStringLiteral("name"));
                attribute.value = parameter.text();
                parameters.append(attribute);
            }
        }
    }
    // Reached with unknown children ignored and optional ones possibly absent, so true does not
    // mean that a result or state was sent.
    return true;
}

QString PaymentStatus::print(QString prefix)
{
    // The nested result and state get one more tab than this heading.
    QString text = prefix + QStringLiteral("<* PaymentStatus *>\n");
    text += result.print(prefix + QLatin1Char('\t'));
    text += state.print(prefix + QLatin1Char('\t'));
    text += prefix + QStringLiteral("\tptId=%1  serverPtId=%2  post_date=%3\n")
                         .arg(QString::number(ptId), QString::number(serverPtId),
                              postDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    for (const Attribute& parameter : parameters)
        text += prefix + QStringLiteral("\t\t param='%1'  value='%2'\n").arg(parameter.name, parameter.value);
    return text;
}
