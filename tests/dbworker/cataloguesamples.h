/*
 * Supplies provider catalogue data in two forms and reads back what was stored. One route parses
 * gateway XML into a ProviderListResult; the other fills single values (fields, providers, groups,
 * commissions, rates, logos, accounts) from a few arguments. Names, captions and similar texts are
 * derived from the id passed in, so a test can work out the expected row without keeping the
 * object. The builders share no state and touch no database; the dump reads the static database
 * through the fixture, and comparing two of them shows whether an operation changed the catalogue.
 */
#pragma once

#include "dbfixture.h"

#include <dbworker/sqlitewrk.h>

#include <gatewire/providerlistresult.h>

#include <common/userinfo.h>

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Catalogues as the gateway library hands them over, and the rows they
// leave in static.dat.
namespace CatalogueSamples {

// A provider list reply: two groups (20 under 10), a provider with two
// groups, a list field, tags and schemes, and one with defaults only.
inline const char *providerListXml()
{
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // no attribute value may end in a parenthesis; the phone format gets by because a space
    // follows its one.
    return R"(<provlist>
  <group id="10" title="Mobile"><logo url="http://logos/g10.png" hash="h10"/></group>
  <group id="20" title="Prepaid" group="10"><logo url="http://logos/g20.png" hash="h20"/></group>
  <provider id="MTS" title="MTS Mobile" group="10 20" currency="643" min="10" max="15000"
            schema="default mts" tags="check mts:final">
    <number id="account" title="Phone" min="10" max="10" regex="^\d{10}$" format="(###) ###-##-##"/>
    <list id="region" title="Region" optional="true">
      <item key="77">Moscow</item>
      <item key="78">Saint Petersburg</item>
    </list>
    <logo url="http://logos/mts.png" hash="hmts"/>
  </provider>
  <provider id="water" title="Water" group="20" currency="643">
    <text id="contract" title="Contract"/>
  </provider>
</provlist>)";
}

// The parser is given the root element, not the document, so a test passing its own text needs the
// whole list element around its groups and providers.
inline ProviderListResult parsedProviderList(const QString &xml = QString::fromUtf8(providerListXml()))
{
    QDomDocument document;
    document.setContent(xml);
    ProviderListResult result;
    result.init(document.documentElement());
    return result;
}

inline Field field(const QString &name, int tabOrder, const AttributeList &variants = AttributeList())
{
    Field result;
    result.name = name;
    result.caption = name + QStringLiteral(" caption");
    // The type follows from the variants: a field with entries is a list, one without is plain
    // text.
    result.type = variants.isEmpty() ? QStringLiteral("text") : QStringLiteral("list");
    result.regexp = QStringLiteral("^.+$");
    result.format = QStringLiteral("###");
    result.defaultValue = QStringLiteral("def-") + name;
    // Parity and the sum below make neighbouring fields differ: tab order 0 gives a required field
    // of at most 20 characters, 1 an optional one of at most 21.
    result.required = tabOrder % 2 == 0;
    result.tabOrder = tabOrder;
    result.minLength = 1;
    result.maxLength = 20 + tabOrder;
    result.variants = variants;
    return result;
}

// A provider with `fieldCount` fields (the first a list of two entries), one
// group, two schemes and a tag.
inline Provider provider(const QString &id, int fieldCount = 2, int groupId = 10)
{
    Provider result;
    result.providerId = id;
    result.name = QStringLiteral("Provider ") + id;
    result.currencyId = 643;
    result.minAmount = 1;
    // The fraction shows up a store or read that keeps whole numbers only.
    result.maxAmount = 15000.5;
    // The index serves as both name suffix and tab order, so two fields are f0 and f1; a count of
    // 0 leaves the provider without fields.
    for (int i = 0; i < fieldCount; ++i) {
        AttributeList variants;
        if (i == 0)
            variants = {Attribute(QStringLiteral("1"), QStringLiteral("one")),
                        Attribute(QStringLiteral("2"), QStringLiteral("two"))};
        result.appendField(field(QStringLiteral("f%1").arg(i), i, variants));
    }
    // Only the id is filled in, as a reference to the group; a test that needs the group's name or
    // parents builds it separately.
    Group group;
    group.groupId = groupId;
    result.groups = {group};
    result.paySchemas = QStringList{QStringLiteral("default"), QStringLiteral("mts")};
    ProviderTag tag;
    tag.paySchema = QStringLiteral("default");
    tag.flag = QStringLiteral("check");
    result.tags = {tag};
    result.active = true;
    return result;
}

inline Group group(int id, const QString &name, const QList<int> &parents = QList<int>())
{
    Group result;
    result.groupId = id;
    result.name = name;
    result.parents = parents;
    return result;
}

inline Commission commission(const QString &providerId, double percent, double min = 0, double fix = 0)
{
    Commission result;
    result.providerId = providerId;
    result.percent = percent;
    result.min = min;
    result.fix = fix;
    return result;
}

// Both currencies are plain ints, so swapping them compiles: the dealer's comes first, and the
// second fills both provCurr and currForSend.
inline Rate rate(const QString &providerId, int dealerCurr, int currForSend, double dealerRate = 1.0)
{
    Rate result;
    result.providerId = providerId;
    result.provCurr = currForSend;
    result.provRate = 1.0;
    result.dealerCurr = dealerCurr;
    result.dealerRate = dealerRate;
    result.currForSend = currForSend;
    return result;
}

inline Logo logo(const QString &itemId, bool isProvider, const QString &hash = QStringLiteral("h"))
{
    Logo result;
    result.itemId = itemId;
    result.isProvider = isProvider;
    result.url = QStringLiteral("http://logos/") + itemId + QStringLiteral(".png");
    result.hash = hash;
    return result;
}

inline UserInfo account(int userId, int currencyId)
{
    UserInfo user;
    user.userId = userId;
    user.login = QStringLiteral("operator%1").arg(userId);
    user.hash = QStringLiteral("hash%1").arg(userId);
    user.currencyId = currencyId;
    return user;
}

// Every row of the twelve catalogue tables, each line led by its table, so
// that two dumps are equal exactly when the catalogue is.
inline QStringList dump(const DbFixture &db)
{
    QStringList statements;
    // The table name fills both places of %1, the quoted label and the FROM clause. Sorting by
    // rowid makes the order repeatable, so the same rows stored in another order give a different
    // dump.
    for (const char *table : {"provider", "payField", "payFieldVariant", "prvUser", "commission", "rates",
                              "providerGroup", "grouprel", "prvGrp", "providerTags", "providerPaySchemas", "logos"})
        statements.append(QStringLiteral("SELECT '%1', * FROM %1 ORDER BY rowid;").arg(QLatin1String(table)));
    // Each statement ends in its own semicolon, so the joined text runs as one script.
    return db.rows(QStringLiteral("static"), statements.join(QLatin1Char(' ')));
}

} // namespace CatalogueSamples
