#pragma once

#include <common/attribute.h>
#include <common/field.h>
#include <common/provider.h>

#include <QString>
#include <QStringList>

// The gateway's side of a pay-out: the catalogue's pay-out provider and the
// replies to the find and code reminder commands.
namespace PayOutReplies {

inline const QString transferNumber = QStringLiteral("771240001");
inline const QString smsCode = QStringLiteral("482913");

inline QString successResult()
{
    return QStringLiteral("<result code=\"Success\" fatal=\"false\"/>");
}

// A find reply with one transfer to that recipient, with an "amount"
// element for each text, whose document type is the catalogue's key "21",
// then another to Anna Sidorova.
inline QString findReplyWithAmounts(const QStringList& amounts, const QString& fname = QStringLiteral("Ivan"),
                                    const QString& lname = QStringLiteral("Petrov"),
                                    const QString& number = transferNumber)
{
    QString amountElements;
    for (const QString& amount : amounts)
        amountElements += QStringLiteral("<amount currency=\"643\">%1</amount>").arg(amount);
    return QStringLiteral("<response>%1<moneyTransfers>"
                          "<moneyTransfer id=\"%2\" code=\"created\">%3"
                          "<recipient Fname=\"%4\" Mname=\"Sergeevich\" Lname=\"%5\" Birthday=\"1980-02-01\">"
                          "<attribute type=\"DocumentType\" value=\"21\" title=\"Document\"/>"
                          "<attribute type=\"DocumentNumber\" value=\"4510 123456\" title=\"Number\"/>"
                          "</recipient></moneyTransfer>"
                          "<moneyTransfer id=\"second\" code=\"created\"><amount>1.00</amount>"
                          "<recipient Fname=\"Anna\" Lname=\"Sidorova\"><attribute type=\"DocumentType\" value=\"21\"/>"
                          "</recipient></moneyTransfer></moneyTransfers></response>")
        .arg(successResult(), number, amountElements, fname.toHtmlEscaped(), lname.toHtmlEscaped());
}

// The same with one amount.
inline QString findReply(const QString& amount = QStringLiteral("1500.05"),
                         const QString& fname = QStringLiteral("Ivan"), const QString& lname = QStringLiteral("Petrov"),
                         const QString& number = transferNumber)
{
    return findReplyWithAmounts({amount}, fname, lname, number);
}

inline QString codeReply()
{
    return QStringLiteral("<response>%1<moneyTransferCodeRemind/></response>").arg(successResult());
}

inline QString emptyReply()
{
    return QStringLiteral("<response>%1</response>").arg(successResult());
}

// The pay-out provider as the catalogue has it: the two fields the gateway
// reads and the display texts of document types.
inline Provider grantProvider()
{
    Provider provider;
    provider.providerId = QStringLiteral("mt_grant");
    provider.name = QStringLiteral("Transfer pay-out");
    provider.active = true;
    provider.paySchemas = QStringList{QStringLiteral("grantmoneytransfer")};
    for (const char* name : {"number", "code"}) {
        Field field;
        field.name = QLatin1String(name);
        field.caption = QLatin1String(name);
        field.type = QStringLiteral("text");
        provider.fields.addField(field);
    }
    Field document;
    document.name = QStringLiteral("doctype");
    document.type = QStringLiteral("list");
    document.variants << Attribute(QStringLiteral("21"), QStringLiteral("Passport <RF>"));
    provider.fields.addField(document);
    return provider;
}

} // namespace PayOutReplies
