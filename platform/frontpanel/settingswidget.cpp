/*
 * Builds the settings form from a catalogue of fields and writes edited values back to the
 * registry's settings object. The constructor makes one entry per shown field, holding its editor,
 * the value it was loaded with and, for a checked field, a label for its problem; the other steps
 * walk that list. Typing in a checked field or switching a flag checks the whole form again, and
 * save() repeats the check before it stores anything. The widget class of an editor follows from
 * the field's kind, and the casts throughout rely on that.
 */
#include "settingswidget.h"

#include "frontpanelstyle.h"

#include <common/abstractsetting.h>
#include <common/registry.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsWidget::SettingsWidget(bool fullSettings, QWidget *parent)
    : BaseWidget(parent)
    , m_full(fullSettings)
{
    setFixedWidth(780);
    auto *title = new QLabel(fullSettings ? tr("Settings") : tr("Connection settings"), this);
    title->setObjectName(QStringLiteral("tooltipTitle"));
    headerStartLayout()->addWidget(title, 1);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(content);
    m_pages->setObjectName(QStringLiteral("settingsPages"));
    layout->addWidget(m_pages);
    m_message = new QLabel(content);
    m_message->setObjectName(QStringLiteral("settingsMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    setContentWidget(content, false);

    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setButtonText(tr("Save"));
    setSecondButtonText(tr("Cancel"));
    setSecondButtonVisible(true);
    connect(this, &BaseWidget::buttonClicked, this, &SettingsWidget::save);
    // Signal to signal: cancelling and closing bypass save(), so nothing typed is stored. The
    // connections stand before the early return below, so the form can be closed even when there
    // are no settings.
    connect(this, &BaseWidget::secondButtonClicked, this, &SettingsWidget::closeSettings);
    connect(this, &BaseWidget::closeButtonClicked, this, &SettingsWidget::closeSettings);

    m_settings = Registry::settings();
    // Without a settings object the form stays empty: no entries, a message and a disabled Save
    // button. save() tests the pointer again because it is a public slot and can be called without
    // the button.
    if (!m_settings) {
        showMessage(tr("The settings are not available"));
        setButtonEnable(false);
        FrontPanelStyle::apply(this);
        return;
    }

    // The form layout of each page made so far, by page number. A page gets its tab with its first
    // shown field, so a page whose fields are all left out of the short form has no tab, and tabs
    // stand in the order in which the catalogue first uses them.
    QMap<int, QFormLayout *> forms;
    const QList<SettingsField> catalogue = SettingsField::catalogue();
    for (const SettingsField &field : catalogue) {
        if (!fullSettings && !field.inShortForm)
            continue;
        QFormLayout *form = forms.value(field.page);
        if (!form) {
            auto *scroll = new QScrollArea(m_pages);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            auto *page = new QWidget(scroll);
            page->setObjectName(QStringLiteral("settingsPage"));
            form = new QFormLayout(page);
            form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            form->setHorizontalSpacing(16);
            form->setVerticalSpacing(8);
            scroll->setWidget(page);
            scroll->setMinimumHeight(360);
            m_pages->addTab(scroll, SettingsField::pageTitle(field.page));
            forms.insert(field.page, form);
        }
        Entry entry;
        entry.field = field;
        entry.editor = createEditor(field, form->parentWidget());
        // Runs before the entry is copied into m_entries, because it also sets entry.loaded.
        load(entry);
        auto *caption = new QLabel(field.caption, form->parentWidget());
        form->addRow(caption, entry.editor);
        if (field.isChecked()) {
            // The label starts hidden and outside the form's rows; sayProblem() gives it a row
            // when there is something to say. Plain text shows a "<" as written instead of reading
            // it as markup.
            entry.problem = new QLabel(form->parentWidget());
            entry.problem->setObjectName(QStringLiteral("settingsFieldProblem"));
            entry.problem->setTextFormat(Qt::PlainText);
            entry.problem->setWordWrap(true);
            entry.problem->hide();
        }
        m_entries << entry;
    }
    // Connected only after every editor is loaded, so filling them does not start checks on a
    // half-built list. The first check is then run by hand, so stored values that do not fit are
    // reported as soon as the form opens.
    connectChecks();
    checkFields();
    FrontPanelStyle::apply(this);
}

SettingsWidget::~SettingsWidget() = default;

bool SettingsWidget::isFullSettings() const
{
    return m_full;
}

QList<SettingKey::Id> SettingsWidget::shownSettings() const
{
    QList<SettingKey::Id> ids;
    for (const Entry &entry : m_entries)
        ids << entry.field.id;
    return ids;
}

QWidget *SettingsWidget::editor(SettingKey::Id id) const
{
    for (const Entry &entry : m_entries) {
        if (entry.field.id == id)
            return entry.editor;
    }
    return nullptr;
}

QLabel *SettingsWidget::problemLine(SettingKey::Id id) const
{
    for (const Entry &entry : m_entries) {
        if (entry.field.id == id)
            return entry.problem;
    }
    return nullptr;
}

// Checks all fields, stores the changed ones, then closes or reports. A failed store does not stop
// the loop or undo earlier ones: if the second of three changed fields fails, the first and third
// are stored, the form stays open, and the next save tries only the second again.
bool SettingsWidget::save()
{
    if (!m_settings)
        return false;
    // What was stored stays until every field fits.
    if (const Entry *wrong = checkFields()) {
        showField(*wrong);
        return false;
    }
    QStringList failed;
    for (Entry &entry : m_entries) {
        const QString value = editorValue(entry);
        if (entry.field.kind == SettingsField::Secret) {
            // An empty secret field keeps the stored secret.
            if (value.isEmpty())
                continue;
        } else if (value == entry.loaded) {
            continue;
        }
        if (!m_settings->storeValue(entry.field.id, value)) {
            failed << entry.field.caption;
            continue;
        }
        // Only a successful store gets here. Clearing the secret or moving the loaded value on
        // makes the field count as unchanged, so another save does not store it twice.
        if (entry.field.kind == SettingsField::Secret)
            static_cast<QLineEdit *>(entry.editor)->clear();
        else
            entry.loaded = value;
    }
    if (!failed.isEmpty()) {
        showMessage(tr("These settings could not be stored: %1").arg(failed.join(QStringLiteral(", "))));
        return false;
    }
    emit closeSettings();
    return true;
}

// Makes the widget that load(), editorValue() and connectChecks() later cast to by kind; a kind
// that changes its widget here must change there too. The switch has no default, so a compiler can
// warn about a kind without a case.
QWidget *SettingsWidget::createEditor(const SettingsField &field, QWidget *parent)
{
    switch (field.kind) {
    case SettingsField::Number: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(field.minimum, field.maximum);
        spin->setMaximumWidth(160);
        return spin;
    }
    case SettingsField::Flag:
        return new QCheckBox(parent);
    case SettingsField::Choice:
    case SettingsField::OpenChoice: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(field.kind == SettingsField::OpenChoice);
        // The first part of a choice is the text shown, the second the value that is stored and
        // that load() searches for.
        for (const auto &choice : field.choices)
            combo->addItem(choice.first, choice.second);
        return combo;
    }
    case SettingsField::Secret: {
        auto *edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case SettingsField::Text:
    case SettingsField::WebAddress:
    case SettingsField::FolderAddress:
    case SettingsField::Host:
    case SettingsField::Port:
        break;
    }
    return new QLineEdit(parent);
}

void SettingsWidget::load(Entry &entry)
{
    // A secret is never put in the editor: the form could not show it by
    // mistake. The editor only tells whether one is stored.
    if (entry.field.kind == SettingsField::Secret) {
        const bool stored = m_settings->isStored(entry.field.id);
        static_cast<QLineEdit *>(entry.editor)
            ->setPlaceholderText(stored ? tr("Stored value hidden; type a new one to replace it") : QString());
        return;
    }
    const QString value = m_settings->getValue(entry.field.id);
    switch (entry.field.kind) {
    case SettingsField::Number:
        // Text that is no number becomes 0, and the spin box then moves a value outside its range
        // to the nearest limit.
        static_cast<QSpinBox *>(entry.editor)->setValue(value.toInt());
        break;
    case SettingsField::Flag:
        static_cast<QCheckBox *>(entry.editor)->setChecked(value.toInt() != 0);
        break;
    case SettingsField::Choice:
    case SettingsField::OpenChoice: {
        auto *combo = static_cast<QComboBox *>(entry.editor);
        // A stored value that matches no item goes into the edit text of an open choice; a closed
        // one keeps the item it already has.
        const int index = combo->findData(value);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(value);
        break;
    }
    case SettingsField::Text:
    case SettingsField::WebAddress:
    case SettingsField::FolderAddress:
    case SettingsField::Host:
    case SettingsField::Port:
        static_cast<QLineEdit *>(entry.editor)->setText(value);
        break;
    case SettingsField::Secret:
        break;
    }
    // Read back from the editor rather than taken from the stored text, so that a mere difference
    // in spelling is no change. A stored "007" in a number field whose range allows 7 is loaded as
    // "7", and save() leaves it alone unless the operator edits it.
    entry.loaded = editorValue(entry);
}

// Gives the text form in which a value is both compared with entry.loaded and stored, so the two
// can be compared directly. A flag is "1" or "0", which isNeeded() relies on.
QString SettingsWidget::editorValue(const Entry &entry) const
{
    switch (entry.field.kind) {
    case SettingsField::Number:
        return QString::number(static_cast<QSpinBox *>(entry.editor)->value());
    case SettingsField::Flag:
        return static_cast<QCheckBox *>(entry.editor)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case SettingsField::Choice: {
        auto *combo = static_cast<QComboBox *>(entry.editor);
        return combo->currentData().toString();
    }
    case SettingsField::OpenChoice: {
        // A choice stands for its value; any other text is the value itself.
        auto *combo = static_cast<QComboBox *>(entry.editor);
        // The current item's data would not do here, since typing alone can leave the index on the
        // item picked before. With an item shown as "A" for the value "1", the text "A" gives "1",
        // while "a" matches nothing and is stored as "a".
        const int chosen = combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        return chosen >= 0 ? combo->itemData(chosen).toString() : combo->currentText();
    }
    case SettingsField::Text:
    case SettingsField::Secret:
    case SettingsField::WebAddress:
    case SettingsField::FolderAddress:
    case SettingsField::Host:
    case SettingsField::Port:
        break;
    }
    return static_cast<QLineEdit *>(entry.editor)->text();
}

// Flags are watched although they have no problem line of their own, because switching one can
// make another field needed or free it. A checked field must have a line edit as its editor for
// the cast to hold.
void SettingsWidget::connectChecks()
{
    for (const Entry &entry : qAsConst(m_entries)) {
        if (entry.field.isChecked())
            connect(static_cast<QLineEdit *>(entry.editor), &QLineEdit::textChanged, this,
                    &SettingsWidget::checkFields);
        else if (entry.field.kind == SettingsField::Flag)
            connect(static_cast<QCheckBox *>(entry.editor), &QCheckBox::toggled, this, &SettingsWidget::checkFields);
    }
}

// Goes through all fields on each call, so the list of captions in the message is complete. The
// pointer returned leads into m_entries and holds as long as that list is not changed; only the
// constructor adds to it.
const SettingsWidget::Entry *SettingsWidget::checkFields()
{
    const Entry *first = nullptr;
    QStringList wrong;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (!entry.problem)
            continue;
        const QString problem = entry.field.problem(editorValue(entry), isNeeded(entry.field));
        sayProblem(entry, problem);
        if (problem.isEmpty())
            continue;
        wrong << entry.field.caption;
        if (!first)
            first = &entry;
    }
    if (!wrong.isEmpty()) {
        showMessage(tr("Nothing can be saved until these fields are corrected: %1")
                        .arg(wrong.join(QStringLiteral(", "))));
        // Must follow showMessage(), which resets the flag. The flag lets a later check without
        // problems hide this message only, so a report of failed stores is not wiped by the next
        // key press.
        m_messageNamesWrongFields = true;
    } else if (m_messageNamesWrongFields) {
        m_message->hide();
        m_messageNamesWrongFields = false;
    }
    return first;
}

void SettingsWidget::sayProblem(const Entry &entry, const QString &problem)
{
    // The line takes a row of the form only while it says something: a
    // hidden row would still take the row spacing.
    auto *form = qobject_cast<QFormLayout *>(entry.editor->parentWidget()->layout());
    // Asks the layout, not the label's visibility: a label on a page that is not in front is
    // invisible although it has its row.
    const bool shown = form->indexOf(entry.problem) >= 0;
    entry.problem->setText(problem);
    // Nothing to move when an empty problem has no row or a present one already has it; the new
    // text is enough. The other two cases take the row out or put it in.
    if (problem.isEmpty() != shown)
        return;
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    // Looked up each time, since problem lines of fields further up shift the rows. The problem
    // line is always the row right after its editor.
    form->getWidgetPosition(entry.editor, &row, &role);
    if (shown) {
        // takeRow() leaves the label alive for the next problem, where removeRow() would delete
        // it.
        form->takeRow(row + 1);
        entry.problem->hide();
    } else {
        form->insertRow(row + 1, static_cast<QWidget *>(nullptr), entry.problem);
        entry.problem->show();
    }
}

bool SettingsWidget::isNeeded(const SettingsField &field) const
{
    if (field.needed)
        return true;
    if (!field.neededWhenOn)
        return false;
    // A flag on the form counts as it stands now, even before it is saved. The stored value
    // decides only when the form does not show that flag, as can happen in the short form.
    for (const Entry &entry : m_entries) {
        if (entry.field.id == *field.neededWhenOn)
            return editorValue(entry) == QLatin1String("1");
    }
    return m_settings->getValue(*field.neededWhenOn).toInt() != 0;
}

void SettingsWidget::showField(const Entry &entry)
{
    for (int page = 0; page < m_pages->count(); ++page) {
        // The tab holds the scroll area and the editor lies deeper inside it, so ancestry is
        // tested. The page is turned before the focus is set, so that the editor is in view when
        // it gets the keyboard.
        if (m_pages->widget(page)->isAncestorOf(entry.editor))
            m_pages->setCurrentIndex(page);
    }
    entry.editor->setFocus(Qt::OtherFocusReason);
}

void SettingsWidget::showMessage(const QString &text)
{
    // Any new message replaces the one about wrong fields; checkFields() sets the flag again for
    // its own.
    m_messageNamesWrongFields = false;
    m_message->setText(text);
    m_message->show();
}
