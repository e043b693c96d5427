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
// replaces the stored one while an empty field keeps it. Save stores what
// was changed and closes; closing without saving stores nothing.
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

public slots:
    // Stores the changed settings; true when every store succeeded (then
    // closeSettings() follows).
    bool save();

signals:
    void closeSettings();

private:
    struct Entry
    {
        SettingsField field;
        QWidget *editor = nullptr;
        QString loaded;
    };

    QWidget *createEditor(const SettingsField &field, QWidget *parent);
    void load(Entry &entry);
    QString editorValue(const Entry &entry) const;
    void showMessage(const QString &text);

    bool m_full = false;
    QSharedPointer<AbstractSetting> m_settings;
    QTabWidget *m_pages = nullptr;
    QLabel *m_message = nullptr;
    QList<Entry> m_entries;
};
