/*
 * Looks payment fields up by name with a linear search in list order. Names are compared exactly,
 * case included, and adding does not refuse a duplicate: the first field of a name is the one read
 * and changed.
 */
#include <common/fieldlist.h>

FieldList::FieldList(const QList<Field> &fields)
    : QList<Field>(fields)
{
}

void FieldList::addField(const Field &field)
{
    append(field);
}

// On false the caller's field keeps its former contents.
bool FieldList::getFieldByName(const QString &name, Field &field) const
{
    for (const Field &candidate : *this) {
        if (candidate.name == name) {
            field = candidate;
            return true;
        }
    }
    return false;
}

void FieldList::setFieldValue(const QString &name, const QString &value)
{
    for (Field &field : *this) {
        if (field.name == name) {
            field.value = value;
            return;
        }
    }
}

// An unknown name and an empty value both give an empty string; haveField tells them apart.
QString FieldList::fieldValue(const QString &name) const
{
    for (const Field &field : *this) {
        if (field.name == name)
            return field.value;
    }
    return QString();
}

bool FieldList::haveField(const QString &name) const
{
    for (const Field &field : *this) {
        if (field.name == name)
            return true;
    }
    return false;
}
