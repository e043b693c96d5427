/*
 * Reads one entry of the version file from XML and orders entries by their dotted version numbers.
 * parse() fills a fresh object and tells whether the entry is usable; operator< sorts through
 * compareVersions().
 */
#include "clientversioninfo.h"

#include <QDomElement>
#include <QVector>

namespace {

QVector<int> versionParts(const QString& version)
{
    QVector<int> parts;
    const QStringList texts = version.split(QLatin1Char('.'));
    parts.reserve(texts.size());
    // A part that is no number counts as 0.
    for (const QString& text : texts)
        parts.append(text.toInt(nullptr, 10));
    return parts;
}

} // namespace

bool ClientVersionInfo::parse(const QDomElement& element)
{
    if (element.isNull())
        return false;
    version = element.attribute(QStringLiteral("version"));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("required")) {
            // A number above 0 means required; a text such as "yes" converts to 0 and does not.
            required = child.text().toInt(nullptr, 10) > 0;
        } else if (tag == QLatin1String("update")) {
            updateUrl = child.text();
        } else if (tag == QLatin1String("url")) {
            links << child.text();
        } else if (tag == QLatin1String("link")) {
            const QString os = child.attribute(QStringLiteral("os"));
            const QString arch = child.attribute(QStringLiteral("arch"));
            // The architecture only has to be given; its value is not compared.
            if (!os.isEmpty() && !arch.isEmpty() && os == QLatin1String("win"))
                links << child.text();
        }
    }
    links.removeDuplicates();
    return !version.isEmpty() && !links.isEmpty();
}

bool ClientVersionInfo::operator<(const ClientVersionInfo& other) const
{
    return compareVersions(version, other.version) < 0;
}

// Parts are compared as numbers, left to right: 3.10 is newer than 3.9, since 10 is more than 9.
// When all common parts are equal, the longer version is newer, so 3.6 comes before 3.6.0.
int ClientVersionInfo::compareVersions(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return -1;
    if (b.isEmpty())
        return 1;
    if (a == b)
        return 0;
    const QVector<int> left = versionParts(a);
    const QVector<int> right = versionParts(b);
    const int common = qMin(left.size(), right.size());
    for (int i = 0; i < common; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}
