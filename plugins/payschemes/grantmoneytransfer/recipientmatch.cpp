/*
 * Decides whether the client identified is the transfer's recipient, and describes that recipient
 * in text. First and last names must agree. Birthday and document number can only refuse: each
 * counts when both sides have a readable value and none of the client's equals the recipient's.
 * The client's dates and numbers are recognised by their form, not by their keys.
 */
#include "recipientmatch.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>
#include <QStringList>

namespace RecipientMatch {

namespace {

// Keys of the client's data that are no document: what the pay-out itself
// asked for, and the gateway's person id.
const QStringList notDocuments = {QStringLiteral("number"), QStringLiteral("phone"), QStringLiteral("code"),
                                  QStringLiteral("PersonId")};

// Both spellings give one date: "1980-05-01" and "01.05.1980" compare equal. Text in any other
// form gives an invalid date.
QDate dateOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy")}) {
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return QDate();
}

// The digits of a value written as a number (digits with blanks, dashes or
// a "№"); empty for anything else.
QString documentDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QChar(0x2116))
            return QString();
    }
    return digits;
}

} // namespace

bool matches(const MoneyTransferRecipient& recipient, const QVariantMap& client)
{
    // Letter case is ignored but blanks count. A name missing from the client's data is compared
    // as an empty string. The middle name is not compared.
    if (recipient.fname.compare(client.value(QStringLiteral("fname")).toString(), Qt::CaseInsensitive) != 0
        || recipient.lname.compare(client.value(QStringLiteral("lname")).toString(), Qt::CaseInsensitive) != 0)
        return false;

    QSet<QDate> dates;
    QSet<QString> documents;
    for (auto it = client.cbegin(); it != client.cend(); ++it) {
        const QString value = it.value().toString();
        // Dates are tried first, because "1980-05-01" would otherwise pass as the document number
        // 19800501.
        const QDate date = dateOf(value);
        if (date.isValid()) {
            dates.insert(date);
            continue;
        }
        const QString digits = documentDigits(value);
        // Without the exclusion, a phone number alone would make the set non-empty and refuse a
        // client who has no document number in the data. Numbers are kept as bare digits, so "45
        // 10 № 123456" and "4510123456" are equal.
        if (!digits.isEmpty() && !notDocuments.contains(it.key()))
            documents.insert(digits);
    }
    const QDate birthday = dateOf(recipient.birthday);
    // The client may carry several dates: with 1980-05-01 and 2010-03-15, a recipient born on
    // 1980-05-01 passes. An unreadable birthday, or a client without dates, decides nothing.
    if (birthday.isValid() && !dates.isEmpty() && !dates.contains(birthday))
        return false;
    const QString document = documentDigits(findAttributeByType(recipient, QStringLiteral("DocumentNumber")).value);
    if (!document.isEmpty() && !documents.isEmpty() && !documents.contains(document))
        return false;
    return true;
}

// The recipient line is always present; the birthday and document lines appear only when there is
// something to show. The simplified() call removes the gap a missing name would leave.
QString describe(const MoneyTransferRecipient& recipient)
{
    QStringList lines;
    lines << QCoreApplication::translate("GrantMoneyTransfer", "Recipient: %1")
                 .arg(QStringList{recipient.lname, recipient.fname, recipient.mname}.join(QLatin1Char(' ')).simplified());
    const QDate birthday = dateOf(recipient.birthday);
    if (birthday.isValid())
        lines << QCoreApplication::translate("GrantMoneyTransfer", "Born: %1")
                     .arg(birthday.toString(QStringLiteral("dd.MM.yyyy")));
    // Both values go in through one arg() call, so a "%2" inside the document type is not taken
    // for a placeholder.
    const QString document = QStringLiteral("%1 %2")
                                 .arg(findAttributeByType(recipient, QStringLiteral("DocumentType")).value,
                                      findAttributeByType(recipient, QStringLiteral("DocumentNumber")).value)
                                 .simplified();
    if (!document.isEmpty())
        lines << QCoreApplication::translate("GrantMoneyTransfer", "Document: %1").arg(document);
    return lines.join(QLatin1Char('\n'));
}

} // namespace RecipientMatch
