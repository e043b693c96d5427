#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/settingkey.h>

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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
        Secret     // never read nor shown; replaced when a new value is typed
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

    // Every setting the form edits, page by page; secrets are those of
    // SettingKey::isSecret and only those.
    static QList<SettingsField> catalogue();
    static QString pageTitle(Page page);
};
