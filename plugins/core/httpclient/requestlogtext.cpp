/*
 * Prepares a request body for the log by cutting long field values, then passes it through
 * CustomerValues.
 */
#include "requestlogtext.h"

#include <common/customervalues.h>

#include <QRegularExpression>

namespace RequestLogText {

QString shortened(const Command &command, const QString &body)
{
    static const QRegularExpression fieldStart(QStringLiteral("<field name=\"[a-zA-Z_0-9]+\">"),
                                               QRegularExpression::InvertedGreedinessOption);
    static const int longestValue = 100;

    QString text = body;
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = fieldStart.match(text, from);
        if (!match.hasMatch())
            break;
        const int valueStart = match.capturedEnd();
        const int valueEnd = text.indexOf(QLatin1String("</"), valueStart);
        // A value of 250 characters becomes its first 5 plus "...", one of exactly 100 stays
        // whole, and one with no closing tag is left alone.
        if (valueEnd >= 0 && valueEnd - valueStart > longestValue)
            text.replace(valueStart, valueEnd - valueStart, text.mid(valueStart, 5) + QLatin1String("..."));
        // Searching on from the value's start moves past this tag, so the loop ends.
        from = valueStart;
    }
    return CustomerValues::requestLogCopy(command, text);
}

} // namespace RequestLogText
