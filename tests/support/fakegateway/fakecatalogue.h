#pragma once

#include <QSet>
#include <QString>

namespace TestSupport {

// The provider catalogue the fake gateway hands out: the "provlist",
// "comissions" and "rates" data elements. At first a small built-in
// catalogue; a test or a file may give another one. In the texts, "{base}"
// stands for the server's own address (logo URLs point back at it).
class FakeCatalogue
{
public:
    FakeCatalogue();

    // A document whose root (any name, "catalogue" by custom) holds a
    // "provlist" element and, optionally, "comissions" and "rates"; an
    // absent one leaves an empty list. False, and nothing changed, when the
    // text is not well-formed or has no "provlist".
    bool load(const QString &xml, QString *error = nullptr);
    static QString builtIn();

    QString providerList(const QString &baseUrl) const;
    QString commissions() const { return m_commissions; }
    QString rates() const { return m_rates; }
    bool hasProvider(const QString &id) const { return m_providerIds.contains(id); }

private:
    QString m_providerList;
    QString m_commissions;
    QString m_rates;
    QSet<QString> m_providerIds;
};

} // namespace TestSupport
