/*
 * Formats a group as one line of text, its parent ids parted by blanks: parents=[3 7].
 */
#include <common/group.h>

#include <QStringList>

QString Group::getFields() const
{
    QStringList parentIds;
    for (int parent : parents)
        parentIds << QString::number(parent);
    return QStringLiteral("groupId=%1 name='%2' parents=[%3]")
        .arg(groupId)
        .arg(name, parentIds.join(QLatin1Char(' ')));
}
