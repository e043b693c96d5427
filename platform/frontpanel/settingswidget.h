#pragma once

#include <frontpanel/frontpanel_global.h>

#include <frontpanel/settingsfield.h>

#include <forms/basewidget.h>

#include <QList>
#include <QSharedPointer>

class AbstractSetting;
class QLabel;
class QTabWidget;

// The program settings form, on the registry's "settings" object. The full
// form (main window) has every page; the short one (sign-in) only what is
// needed to reach the gateway and the interface settings. Secrets are never
// read into the form: their fields start empty, and a value typed there
// replaces the stored one while an empty field keeps it. Addresses, hosts
// and ports are checked as they are typed: a field whose value cannot work
// says so under it, and while one does the form stores nothing. Save stores
// what was changed and closes; closing without saving stores nothing.
class FRONTPANEL_EXPORT SettingsWidget : public BaseWidget
{
    Q_OBJECT

public:
    SettingsWidget(bool fullSettings, QWidget *parent = nullptr);
    ~SettingsWidget() override;

    bool isFullSettings() const;
    // The settings the form shows, in page order.
    QList<SettingKey::Id> shownSettings() const;
    // The editor of a setting, null when the form does not show it.
    QWidget *editor(SettingKey::Id id) const;
    // The line under a checked field that says what does not fit in it;
    // null for a field the form does not check.
    QLabel *problemLine(SettingKey::Id id) const;

public slots:
    // Stores the changed settings; true when every store succeeded (then
    // closeSettings() follows). With a field that does not fit nothing is
    // stored and the keyboard goes to that field.
    bool save();

signals:
    void closeSettings();

private:
    struct Entry
    {
        SettingsField field;
        QWidget *editor = nullptr;
        QLabel *problem = nullptr;  // under a checked field
        QString loaded;
    };

    QWidget *createEditor(const SettingsField &field, QWidget *parent);
    void load(Entry &entry);
    QString editorValue(const Entry &entry) const;
    void connectChecks();
    // Says under every checked field what does not fit, and above the
    // buttons which fields keep the form from saving; returns the first of
    // them, null when every field fits.
    const Entry *checkFields();
    void sayProblem(const Entry &entry, const QString &problem);
    bool isNeeded(const SettingsField &field) const;
    void showField(const Entry &entry);
    void showMessage(const QString &text);

    bool m_full = false;
    QSharedPointer<AbstractSetting> m_settings;
    QTabWidget *m_pages = nullptr;
    QLabel *m_message = nullptr;
    bool m_messageNamesWrongFields = false;
    QList<Entry> m_entries;
};
