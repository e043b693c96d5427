/*
 * Builds an attribute-free rates element and a fixed sign text.
 */
#include "ratescommand.h"

QDomElement RatesCommand::getXML(QDomDocument& doc)
{
    return doc.createElement(QStringLiteral("rates"));
}

QString RatesCommand::getSign()
{
    return QStringLiteral("Rates");
}
