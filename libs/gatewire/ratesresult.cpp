/*
 * Reads the currency rates of a reply into a list and prints them for debugging. Each provider
 * entry becomes one rate with defaults that its child elements override, and an incomplete entry
 * is left out. The event loop runs between entries, so the member list is replaced only after the
 * last one.
 */
#include "ratesresult.h"
#include "replyparsing_p.h"

#include <QCoreApplication>

using namespace ReplyParsing;

bool RatesResult::init(const QDomNode& node)
{
    // Checked before the list is cleared, so a node of another name keeps the rates read earlier.
    if (!isElementNamed(node, QStringLiteral("rates")))
        return false;
    rates.clear();

    // Slots run between entries may reach this object again; the list is
    // built aside and published whole.
    RateList parsed;
    // Matches the exact name "provider" at any depth, whereas the children of an entry are matched
    // lower-cased.
    for (const QDomElement& entry : descendantElements(node, QStringLiteral("provider"))) {
        if (entry.hasAttribute(QStringLiteral("id")) && entry.hasAttribute(QStringLiteral("currency_id"))) {
            Rate rate;  // rates 1.0, currencies 1, nothing to send
            rate.providerId = entry.attribute(QStringLiteral("id")).trimmed();
            rate.currForSend = toInteger(entry.attribute(QStringLiteral("currency_id")));
            // Once set it stays set for the entry: a second provider_rate with a currency replaces
            // the values of a first one without, but the entry is still dropped.
            bool bad = false;
            for (QDomNode child = entry.firstChild(); !child.isNull(); child = child.nextSibling()) {
                if (!child.isElement())
                    continue;
                const QString name = lowerName(child);
                const QDomElement element = child.toElement();
                if (name == QLatin1String("provider_rate")) {
                    rate.provRate = toNumber(element.text());
                    if (element.hasAttribute(QStringLiteral("currency_id")))
                        rate.provCurr = toInteger(element.attribute(QStringLiteral("currency_id")));
                    else
                        bad = true;
                } else if (name == QLatin1String("dealer_rate")) {
                    rate.dealerRate = toNumber(element.text());
                    if (element.hasAttribute(QStringLiteral("currency_id")))
                        rate.dealerCurr = toInteger(element.attribute(QStringLiteral("currency_id")));
                    else
                        bad = true;
                }
            }
            if (!bad)
                parsed.append(rate);
        }
        // Runs for dropped entries too. Slots called here see an empty list, never a half-filled
        // one.
        QCoreApplication::processEvents();
    }
    rates = parsed;
    return true;
}

QString RatesResult::print(QString prefix)
{
    QString text = prefix + QStringLiteral("<* RatesResult *>\n");
    for (const Rate& rate : rates)
        text += prefix
            + QStringLiteral("\tprovider='%1'  currId=%2  currForSend=%3  provRate=%4 dealerCurrId=%5 dealerRate=%6\n")
                  .arg(rate.providerId, QString::number(rate.currForSend), QString::number(rate.provCurr),
                       QString::number(rate.provRate, 'g'), QString::number(rate.dealerCurr),
                       QString::number(rate.dealerRate, 'g'));
    return text;
}
