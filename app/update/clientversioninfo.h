#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

class QDomElement;

// One entry of the version file "versions.xml".
class ClientVersionInfo
{
public:
    // Fills the entry from one child element of the file; true when it is
    // usable: it has a version text and at least one download link.
    bool parse(const QDomElement& element);

    // Orders by version, oldest first.
    bool operator<(const ClientVersionInfo& other) const;

    // -1, 0 or 1 as version a is older than, equal to or newer than b:
    // the dot-separated parts compare as numbers (a part that is no number
    // counts 0); with equal common parts, more parts are newer.
    static int compareVersions(const QString& a, const QString& b);

    QString version;
    bool required = false;
    QString updateUrl;
    QStringList links;
};

Q_DECLARE_METATYPE(ClientVersionInfo)
