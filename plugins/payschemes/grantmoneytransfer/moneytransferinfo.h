#pragma once

#include <common/gatewayamount.h>

#include <QDomNode>
#include <QList>
#include <QString>

// The money transfers of the gateway's find reply, as the pay-out reads
// them: plain values, copied freely. Money is read as GatewayAmount reads
// it.

// One fact about the recipient, such as the type or number of an identity
// document.
class MoneyTransferAttribute
{
public:
    // Fills the attribute from an "attribute" element; anything else (a
    // null node, another element) leaves it unchanged.
    void parseTransferAttribute(const QDomNode& node);

    QString type;
    QString value;
    QString title;
};

typedef QList<MoneyTransferAttribute> MoneyTransferAttributeList;

class MoneyTransferRecipient
{
public:
    // Fills the recipient from a "recipient" element: its names and birthday,
    // and a new list of the "attribute" elements below it at any depth.
    // Anything else leaves it unchanged.
    void parseRecipient(const QDomNode& node);

    QString fname;
    QString mname;
    QString lname;
    QString birthday;
    MoneyTransferAttributeList attributes;
};

// A copy of the recipient's first attribute of that type (letter case
// ignored); an empty attribute when there is none.
MoneyTransferAttribute findAttributeByType(const MoneyTransferRecipient& recipient, QString type);

class MoneyTransferInfo
{
public:
    // What the gateway says of the transfer.
    enum Status { Blocked = 0, Created = 1, Error = 2, Processing = 3, Other = 4 };

    // Fills the transfer from a "moneyTransfer" element: its id and state,
    // then its direct "amount" and "recipient" children in order (the last
    // recipient and the last currency win; the amount is read from every
    // "amount" child at once). Anything else leaves it unchanged.
    void parseMoneyTransfer(const QDomNode& node);

    QString id;
    int status = Other;
    int currency = 643;
    // The "fee" attributes of the "amount" children; nothing shows or pays it.
    GatewayAmount fee;
    // The texts of the "amount" children: not read without one, or when
    // they do not all read as one amount. A transfer whose amount is not
    // read is never paid out.
    GatewayAmount amount;
    MoneyTransferRecipient recipient;
};

class MoneyTransferList : public QList<MoneyTransferInfo>
{
public:
    // Replaces the list by the transfers of a "moneyTransfers" document, in
    // document order; a text that is no such document leaves it empty.
    void parseMoneyTransferList(const QString& xml);
};
