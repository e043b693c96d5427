/*
 * Shows the groups as a scrolling column of checkable buttons, each carrying its id in a dynamic
 * property. Clicks and calls both pass through setActiveGroup, which stores the id, checks the
 * button and emits groupSelected. The layout holds the entries, then the filler if there is one,
 * then a stretch, and the insert positions rely on that order. clear resets the active id without
 * a signal, so a caller that refills the list must choose a group to have one emitted.
 */
#include "groupswidget.h"

#include "frontpanelstyle.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QScrollArea>
#include <QVariant>
#include <QVBoxLayout>

namespace {
const char groupIdProperty[] = "groupId";
}

GroupsWidget::GroupsWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("GroupsWidget"));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("groupsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("groupsContent"));
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 6, 0);
    m_list->setSpacing(4);
    // This stretch keeps the entries at the top; clear leaves it in place, so the layout is never
    // empty.
    m_list->addStretch(1);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    // buttonClicked comes from clicks, not from setChecked, so the setChecked call in
    // setActiveGroup does not lead back here.
    connect(m_buttons, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [this](QAbstractButton *clicked) { setActiveGroup(clicked->property(groupIdProperty).toInt()); });

    FrontPanelStyle::apply(this);
}

GroupsWidget::~GroupsWidget() = default;

void GroupsWidget::clear()
{
    // An entry may be in the middle of its own click when the list changes.
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    for (QAbstractButton *entry : buttons) {
        // Taken out of the button group at once, so button() and groupIds() no longer find an
        // entry that still waits for its deletion.
        m_buttons->removeButton(entry);
        m_list->removeWidget(entry);
        entry->hide();
        entry->deleteLater();
    }
    if (m_filler) {
        m_list->removeWidget(m_filler);
        m_filler->deleteLater();
        m_filler = nullptr;
    }
    m_active = -1;
}

void GroupsWidget::addGroup(int groupId, const QString &name)
{
    if (QPushButton *existing = button(groupId)) {
        existing->setText(name);
        return;
    }
    auto *entry = new QPushButton(name, m_list->parentWidget());
    entry->setObjectName(QStringLiteral("groupButton"));
    entry->setCheckable(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setToolTip(name);
    entry->setProperty(groupIdProperty, groupId);
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttons->addButton(entry);
    // Entries go above the closing stretch (and above the filler, if any).
    const int stretchAt = m_list->count() - (m_filler ? 2 : 1);
    // With three entries, a filler and the stretch, count is 5 and the new entry goes to index 3,
    // just before the filler; without the filler, count is 4 and the index is again 3.
    m_list->insertWidget(stretchAt, entry);
    // After clear the active id is -1, so an "All" entry is checked as soon as it is added, with
    // no signal.
    if (groupId == m_active)
        entry->setChecked(true);
}

void GroupsWidget::setActiveGroup(int groupId)
{
    QPushButton *entry = button(groupId);
    // Without an "All" entry the unknown id is kept and emitted as it is; addGroup checks its
    // button if it is added later.
    if (!entry && button(-1)) {
        groupId = -1;
        entry = button(-1);
    }
    m_active = groupId;
    if (entry)
        entry->setChecked(true);
    // Emitted even when the group was already active, so receivers must accept repeats.
    emit groupSelected(groupId);
}

int GroupsWidget::acitveGroup() const
{
    return m_active;
}

void GroupsWidget::colorize()
{
    int index = 0;
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    for (QAbstractButton *entry : buttons) {
        // Colours go by position, and the palette repeats after eight entries. Entries added later
        // stay uncoloured until the next call.
        const QColor accent = FrontPanelStyle::accentColor(index++);
        entry->setStyleSheet(QStringLiteral("QPushButton#groupButton { border-left: 5px solid %1; }")
                                 .arg(accent.name()));
    }
}

void GroupsWidget::addEmptyGroups()
{
    if (m_filler)
        return;
    m_filler = new QWidget(m_list->parentWidget());
    m_filler->setObjectName(QStringLiteral("emptyGroups"));
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // One place before the end, so the stretch stays last as addGroup expects.
    m_list->insertWidget(m_list->count() - 1, m_filler);
}

void GroupsWidget::showAllGroup()
{
    setActiveGroup(-1);
}

QList<int> GroupsWidget::groupIds() const
{
    QList<int> ids;
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    for (QAbstractButton *entry : buttons)
        ids << entry->property(groupIdProperty).toInt();
    return ids;
}

QPushButton *GroupsWidget::button(int groupId) const
{
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    // The cast below holds because addGroup is the one place that puts buttons into the group, and
    // it adds only QPushButtons.
    for (QAbstractButton *entry : buttons) {
        if (entry->property(groupIdProperty).toInt() == groupId)
            return static_cast<QPushButton *>(entry);
    }
    return nullptr;
}
