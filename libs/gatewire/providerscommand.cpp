/*
 * Builds the request element for the provider list from the command's settings, and the fixed text
 * that stands for the command when a request is signed. The settings don't enter that text.
 */
#include "providerscommand.h"

QDomElement ProvidersCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("providers"));
    if (needRange)
        element.setAttribute(QStringLiteral("need_range"), QStringLiteral("true"));
    if (needCommission)
        element.setAttribute(QStringLiteral("need_commission"), QStringLiteral("true"));
    // Sent in both states, unlike the other settings, which are left out when unset.
    element.setAttribute(QStringLiteral("img_type"), imgType ? QStringLiteral("1") : QStringLiteral("0"));
    if (!country.isEmpty())
        element.setAttribute(QStringLiteral("country"), country);
    return element;
}

QString ProvidersCommand::getSign()
{
    return QStringLiteral("Providers");
}
