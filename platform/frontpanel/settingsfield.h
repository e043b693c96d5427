#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/settingkey.h>

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// One setting as the settings form edits it: which editor, on which page,
// and whether the short form of the sign-in shows it too.
class FRONTPANEL_EXPORT SettingsField
{
    Q_DECLARE_TR_FUNCTIONS(SettingsField)

public:
    enum Kind {
        Text,      // free text
        Number,    // whole number within minimum..maximum
        Flag,      // "1" or "0"
        Choice,    // one of the choices (text shown, value stored)
        OpenChoice, // a choice (text shown, value stored) or any text typed, stored as typed
        Secret,    // never read nor shown; replaced when a new value is typed
        WebAddress, // an http or https address with a host
        FolderAddress, // a web address that file names are appended to: it ends with "/"
        Host,      // a host name or an IP address
        Port       // a TCP port, 1..65535; "0" is no port, as the program reads it
    };
    enum Page { Connection, Point, Printing, Payments, Transfers, Services, Interface };

    SettingKey::Id id = SettingKey::DealerName;
    Kind kind = Text;
    Page page = Connection;
    bool inShortForm = false;
    QString caption;
    QList<QPair<QString, QString>> choices;
    int minimum = 0;
    int maximum = 0;
    // An address, host or port left empty is refused when needed, or while
    // the flag setting neededWhenOn is on.
    bool needed = false;
    std::optional<SettingKey::Id> neededWhenOn;

    // Whether the form checks what is typed in the field.
    bool isChecked() const;
    // What the form says under a field whose value does not fit, naming a
    // good value; empty when the value fits. `needed` tells whether an empty
    // value is refused now.
    QString problem(const QString &value, bool needed) const;

    // Every setting the form edits, page by page; secrets are those of
    // SettingKey::isSecret and only those.
    static QList<SettingsField> catalogue();
    static QString pageTitle(Page page);

private:
    bool fits(const QString &value) const;
    // What to type in a checked field, with an example.
    QString goodValue() const;
};
