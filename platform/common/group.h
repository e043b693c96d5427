#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// A catalogue group. parents holds the parent group ids; 0 stands for none.
class COMMON_EXPORT Group
{
public:
    QString getFields() const;   // debug text

    int groupId = 0;
    QString name;
    QList<int> parents;
};

typedef QList<Group> GroupList;

Q_DECLARE_METATYPE(Group)
