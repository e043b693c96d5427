#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QFrame>
#include <QList>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

// The column of provider groups. Exactly one group is active; choosing one,
// by a click or by setActiveGroup, emits groupSelected with its id. The id
// -1 is the "All" entry by convention of the callers.
class FRONTPANEL_EXPORT GroupsWidget : public QFrame
{
    Q_OBJECT

public:
    explicit GroupsWidget(QWidget *parent = nullptr);
    ~GroupsWidget() override;

    // Removes every group; the active group becomes -1.
    void clear();
    // Appends a group entry; an id already present only gets the new name.
    void addGroup(int groupId, const QString &name);
    // Makes the group active and emits groupSelected(groupId). An id that has
    // no entry falls back to -1 when there is an "All" entry.
    void setActiveGroup(int groupId);
    int acitveGroup() const;
    // Gives every entry its accent colour.
    void colorize();
    // Closes the list: the free space below the entries stays empty.
    void addEmptyGroups();
    // Makes the "All" entry (-1) active.
    void showAllGroup();

    QList<int> groupIds() const;

signals:
    void groupSelected(int groupId);

private:
    QPushButton *button(int groupId) const;

    QVBoxLayout *m_list = nullptr;
    QButtonGroup *m_buttons = nullptr;
    QWidget *m_filler = nullptr;
    int m_active = -1;
};
