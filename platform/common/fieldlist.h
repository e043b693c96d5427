#pragma once

#include <common/common_global.h>
#include <common/field.h>

#include <QList>
#include <QMetaType>
#include <QString>

// The payment fields of a provider, in their order. Fields are found by name.
class COMMON_EXPORT FieldList : public QList<Field>
{
public:
    FieldList() = default;
    FieldList(const QList<Field> &fields);

    void addField(const Field &field);
    bool getFieldByName(const QString &name, Field &field) const;
    // Sets the value of the named field; an unknown name changes nothing.
    void setFieldValue(const QString &name, const QString &value);
    QString fieldValue(const QString &name) const;
    bool haveField(const QString &name) const;
};

Q_DECLARE_METATYPE(FieldList)
