#pragma once

#include <common/attribute.h>

#include <QMap>
#include <QString>
#include <QStringList>

// One bill: its attributes, in the order they were read.
typedef AttributeList BillInfo;

// The bills one search found, keyed by their number, and the answer's
// description. Filled anew from each answer's attributes: "charges" carries
// the bills as a JSON array of objects, "description" a text to show when
// there is no bill.
class BillList
{
public:
    // Reads an answer: the bills of every "charges" attribute and the
    // "description" (names in any case); what the answer lacks stays empty.
    void parse(const AttributeList& attributes);

    bool isEmpty() const;
    QString description() const;
    // The bill numbers in ascending character-code order.
    QStringList numbers() const;
    // The bill of that number; an empty list when there is none.
    BillInfo bill(const QString& number) const;

private:
    void addCharges(const QString& json);

    QMap<QString, BillInfo> m_bills;
    QString m_description;
};
