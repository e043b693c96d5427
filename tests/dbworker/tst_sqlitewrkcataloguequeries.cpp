/*
 * Checks what SQLiteWrk reads back from the catalogue: providers with their fields, groups,
 * payment schemes, tags, rate and commission, and besides them logos and variant values. Tests
 * fill the tables through the worker's update calls, by plain SQL, or both, then compare the reads
 * with expected values and often with the log. Helpers turn structures into text so that a whole
 * object or list is compared at once. Order matters: rows are changed by SQL before the provider
 * concerned is first read, since the worker may answer a later read from what it has kept.
 */
#include "cataloguesamples.h"
#include "dbfixture.h"
#include "workerfixture.h"

#include <dbworker/sqlitewrk.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace CatalogueSamples;

namespace {

// Log entries are compared together with the signature of the function that wrote them, so these
// strings have to follow the worker's declarations to the letter, parameter types included. A
// changed declaration fails the log checks even when the reads still work.
const char *getProviderSignature = "virtual Provider SQLiteWrk::getProvider(const QString&, qint32)";
const char *getCommissionSignature = "virtual Commission SQLiteWrk::getCommissionById(QString, qint32)";

// Gives one text per group in the order received, for example "5 Five [1,2]" for group 5 with
// parents 1 and 2, and "6 Six []" for one without parents. Callers sort the result where the order
// is not part of the check.
QStringList groupTexts(const GroupList &groups)
{
    QStringList texts;
    for (const Group &group : groups) {
        QStringList parents;
        for (const int parent : group.parents)
            parents.append(QString::number(parent));
        // The id is made a string first so that one arg() call takes all three values: they are
        // put in together, and a percent sign in a group name is not taken for a marker.
        texts.append(QStringLiteral("%1 %2 [%3]").arg(QString::number(group.groupId), group.name,
                                                      parents.join(QLatin1Char(','))));
    }
    return texts;
}

// Keeps the order of the list, which providerLogosComeBeforeGroupLogos needs in order to tell the
// two kinds apart by position.
QStringList logoTexts(const LogoList &logos)
{
    QStringList texts;
    for (const Logo &logo : logos)
        texts.append(QStringLiteral("%1 %2 %3").arg(logo.itemId, logo.isProvider ? "provider" : "group", logo.hash));
    return texts;
}

// Every value of a provider, for comparing two reads of it whole.
QString providerText(const Provider &provider)
{
    QStringList lines;
    // The first arg() fills %1 and %2, and each later one fills the lowest marker left, so the
    // calls must stay in this order. Seventeen significant digits are enough to tell any two
    // different doubles apart; the default of six would let small differences in amounts pass.
    lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                 .arg(provider.providerId, provider.name)
                 .arg(provider.currencyId)
                 .arg(provider.active)
                 .arg(provider.minAmount, 0, 'g', 17)
                 .arg(provider.maxAmount, 0, 'g', 17)
                 .arg(provider.priority);
    lines << groupTexts(provider.groups).join(QLatin1Char(';'));
    lines << provider.paySchemas.join(QLatin1Char(','));
    for (const ProviderTag &tag : provider.tags)
        lines << QStringLiteral("tag %1:%2").arg(tag.paySchema, tag.flag);
    const Rate &rate = provider.rate;
    lines << QStringLiteral("rate %1 %2 %3 %4 %5 %6")
                 .arg(rate.providerId)
                 .arg(rate.currForSend)
                 .arg(rate.provCurr)
                 .arg(rate.dealerCurr)
                 .arg(rate.provRate, 0, 'g', 17)
                 .arg(rate.dealerRate, 0, 'g', 17);
    const Commission &commission = provider.commission;
    lines << QStringLiteral("commission %1 %2 %3 %4")
                 .arg(commission.providerId)
                 .arg(commission.min, 0, 'g', 17)
                 .arg(commission.percent, 0, 'g', 17)
                 .arg(commission.fix, 0, 'g', 17);
    for (const Field &field : provider.fields) {
        QStringList variants;
        for (const Attribute &variant : field.variants)
            variants << variant.name + QLatin1Char('=') + variant.value;
        // The four numbers are joined into one text for %8, which keeps the markers to nine and
        // leaves %9 for the variants. Variants are listed in the order read, so two reads that
        // order them differently do not compare equal.
        lines << QStringLiteral("field %1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(field.name, field.caption, field.type, field.format, field.regexp, field.defaultValue,
                          field.value)
                     .arg(QStringLiteral("%1 %2 %3 %4")
                              .arg(field.required)
                              .arg(field.minLength)
                              .arg(field.maxLength)
                              .arg(field.tabOrder))
                     .arg(variants.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, except init, cleanup and those
// ending in _data, which supply rows to the test of the same name. The helpers below stand outside
// the slots section so that they are not run as tests.
class TestSqliteWrkCatalogueQueries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void providerIsAssembledWhole();
    void providerThatCannotBeFoundIsDefault_data();
    void providerThatCannotBeFoundIsDefault();
    void inactiveProviderHasNoCommission();
    void rateFallsBackToTheOperatorsCurrency();
    void missingCommissionIsZeroAndNoted();
    void variantsJoinTheirFieldWhateverTheLetterCase();
    void fieldVariantValues();
    void paymentSchemesComeInTabOrder();
    void paymentSchemesOfAStoredPayment();
    void providerIdsByScheme();
    void groupsWithAndWithoutParents();
    void groupsOfTheOperatorsProviders();
    void providerListInIdOrder();
    void providerListIsWhatGetProviderGives_data();
    void providerListIsWhatGetProviderGives();
    void providerLogosComeBeforeGroupLogos();
    void failedReadsAreLogged_data();
    void failedReadsAreLogged();

private:
    // The reply's catalogue for operator 1 with a commission and a rate for
    // MTS, and the second operator with water alone.
    void storeReply()
    {
        ProviderListResult reply = parsedProviderList();
        QVERIFY(m_wrk->updateProvider(reply.providers, -1));
        QVERIFY(m_wrk->updateGroup(reply.groups));
        QVERIFY(m_wrk->updateLogos(reply.logos));
        // The sample helper takes percent, minimum and fixed part in that order, so this is 1.5
        // percent, at least 10, plus 2. The rate below gives dealer currency 643, provider and
        // sending currency 840, and dealer rate 92.5.
        CommissionList commissions = {commission("MTS", 1.5, 10, 2)};
        QVERIFY(m_wrk->updateCommission(commissions, -1));
        RateList rates = {rate("MTS", 643, 840, 92.5)};
        QVERIFY(m_wrk->updateRates(rates, -1));
        ProviderList forSecond = {reply.providers.at(1)};
        QVERIFY(m_wrk->updateProvider(forSecond, 2));
        // Storing may write to the log too; clearing it here leaves the tests with only what their
        // own steps add.
        m_db->clearLog();
    }

    // Looks for a whole entry equal to signature plus text, not for a part of one. A message that
    // is only partly known has to be searched for differently, as failedReadsAreLogged does.
    bool logged(Log4Qt::Level level, const char *signature, const QString &text) const
    {
        return m_db->messages(level).contains(DbFixture::message(signature, text));
    }

    // Members are destroyed in reverse order, so the worker goes before the fixture it was opened
    // with. Keep this order of declaration.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<SQLiteWrk> m_wrk;
};

// Runs before every test and every data row. Operator 1 is the active one, with account currency
// 643; operator 2 has 840, which lets the tests tell whose currency a rate was built from. The
// tests count on an empty catalogue here, since several compare complete lists.
void TestSqliteWrkCatalogueQueries::init()
{
    WorkerFixture::open(m_db, m_wrk, 1, {account(1, 643), account(2, 840)});
}

void TestSqliteWrkCatalogueQueries::cleanup()
{
    WorkerFixture::close(m_db, m_wrk);
}

// Reads one provider and checks each part that comes from a table of its own, so a part left out
// of the assembly shows up by name rather than as one failed comparison.
void TestSqliteWrkCatalogueQueries::providerIsAssembledWhole()
{
    storeReply();
    // The priority is set in the operator's link row, prvUser, and not in the provider's own data.
    // It has to be set before the first read below.
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET priority=5 WHERE providerId='MTS'"));

    const Provider provider = m_wrk->getProvider("MTS", -1);
    QCOMPARE(provider.providerId, QStringLiteral("MTS"));
    QCOMPARE(provider.name, QStringLiteral("MTS Mobile"));
    QCOMPARE(provider.currencyId, 643);
    QCOMPARE(provider.minAmount, 10.0);
    QCOMPARE(provider.maxAmount, 15000.0);
    QVERIFY(provider.active);
    QCOMPARE(provider.priority, 5);
    QCOMPARE(provider.paySchemas, QStringList({"default", "mts"}));
    // The provider's groups come with their names and parents: group 20 lies under group 10, while
    // group 10 has no parent.
    QCOMPARE(groupTexts(provider.groups), QStringList({"10 Mobile []", "20 Prepaid [10]"}));
    QCOMPARE(provider.tags.size(), 2);
    QCOMPARE(provider.tags.at(1).paySchema, QStringLiteral("mts"));
    QCOMPARE(provider.tags.at(1).flag, QStringLiteral("final"));
    QVERIFY(provider.isCheck(QStringLiteral("mts")));
    QVERIFY(provider.isWaitForFinal());
    QCOMPARE(provider.rate.providerId, QStringLiteral("MTS"));
    QCOMPARE(provider.rate.dealerCurr, 643);
    QCOMPARE(provider.rate.currForSend, 840);
    QCOMPARE(provider.rate.dealerRate, 92.5);
    QCOMPARE(provider.commission.providerId, QStringLiteral("MTS"));
    QCOMPARE(provider.commission.percent, 1.5);
    QCOMPARE(provider.commission.min, 10.0);
    QCOMPARE(provider.commission.fix, 2.0);

    QCOMPARE(provider.fields.size(), 2);
    const Field account = provider.fields.at(0);
    QCOMPARE(account.name, QStringLiteral("account"));
    QCOMPARE(account.caption, QStringLiteral("Phone"));
    QCOMPARE(account.type, QStringLiteral("number"));
    QCOMPARE(account.regexp, QStringLiteral("^\\d{10}$"));
    QCOMPARE(account.format, QStringLiteral("(###) ###-##-##"));
    QVERIFY(account.required);
    QCOMPARE(account.minLength, 10);
    QCOMPARE(account.maxLength, 10);
    QCOMPARE(account.tabOrder, 0);
    QVERIFY(account.value.isEmpty());
    const Field region = provider.fields.at(1);
    QVERIFY(!region.required);
    QCOMPARE(region.tabOrder, 1);
    QCOMPARE(region.variants.size(), 2);
    QCOMPARE(region.variants.at(1).name, QStringLiteral("78"));
    QCOMPARE(region.variants.at(1).value, QStringLiteral("Saint Petersburg"));
    // A complete provider must be read without any error entry, so a query that fails while the
    // values still look right is caught here.
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
}

// The rows cover two different failures: an operator who is unknown, where the message names the
// user, and a known operator without a link to that provider, where it does not.
void TestSqliteWrkCatalogueQueries::providerThatCannotBeFoundIsDefault_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("message");

    QTest::newRow("operator not stored") << "MTS" << 7 << "Provider 'MTS' not found: not found user '7'";
    // Only -1 stands for the active operator here.
    QTest::newRow("negative operator") << "MTS" << -5 << "Provider 'MTS' not found: not found user '-5'";
    // Operator 2 has an account, but storeReply links only water to it. MTS is in the catalogue
    // all the same, so the link decides, not the provider's own row.
    QTest::newRow("not the operator's") << "MTS" << 2 << "Provider 'MTS' not found";
    // Provider ids are matched with regard to letter case, unlike the payment schemes in
    // providerIdsByScheme and the field ids of variants.
    QTest::newRow("other letter case") << "mts" << 1 << "Provider 'mts' not found";
}

void TestSqliteWrkCatalogueQueries::providerThatCannotBeFoundIsDefault()
{
    QFETCH(QString, providerId);
    QFETCH(int, userId);
    QFETCH(QString, message);

    storeReply();
    const Provider provider = m_wrk->getProvider(providerId, userId);
    QVERIFY(provider.providerId.isEmpty());
    // 643 is what a default Provider holds, not the operator's currency: the row for operator 2,
    // whose account is in 840, expects 643 as well.
    QCOMPARE(provider.currencyId, 643);
    QVERIFY(!provider.active);
    QVERIFY(provider.fields.isEmpty());
    QVERIFY2(logged(Log4Qt::Level::ERROR_INT, getProviderSignature, message),
             qPrintable(m_db->lines().join('\n')));
}

// Switching a provider off for the operator removes just the commission from the result. The
// stored commission row is still there, yet provider.commission stays at its defaults, while rate,
// fields, schemes, groups and tags are read as usual.
void TestSqliteWrkCatalogueQueries::inactiveProviderHasNoCommission()
{
    storeReply();
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET active=0 WHERE providerId='MTS'"));

    const Provider provider = m_wrk->getProvider("MTS", 1);
    QCOMPARE(provider.providerId, QStringLiteral("MTS"));
    QVERIFY(!provider.active);
    QVERIFY(provider.commission.providerId.isEmpty());
    QCOMPARE(provider.commission.percent, 0.0);
    QCOMPARE(provider.rate.dealerRate, 92.5);
    QCOMPARE(provider.fields.size(), 2);
    QCOMPARE(provider.paySchemas.size(), 2);
    QCOMPARE(provider.groups.size(), 2);
    QCOMPARE(provider.tags.size(), 2);
}

void TestSqliteWrkCatalogueQueries::rateFallsBackToTheOperatorsCurrency()
{
    storeReply();

    // Any negative operator means the active one in getRate, so -3 finds the rate stored for
    // operator 1. getProvider differs: it accepts only -1 for this.
    const Rate stored = m_wrk->getRate("MTS", -3);
    QCOMPARE(stored.provCurr, 840);
    QCOMPARE(stored.dealerRate, 92.5);

    // No rate is stored for water, so all three currencies become 840, the account currency of
    // operator 2, and both rates become 1. The same fallback must reach the rate inside
    // getProvider.
    const Rate own = m_wrk->getRate("water", 2);
    QCOMPARE(own.providerId, QStringLiteral("water"));
    QCOMPARE(own.provCurr, 840);
    QCOMPARE(own.dealerCurr, 840);
    QCOMPARE(own.currForSend, 840);
    QCOMPARE(own.provRate, 1.0);
    QCOMPARE(own.dealerRate, 1.0);
    QCOMPARE(m_wrk->getProvider("water", 2).rate.currForSend, 840);

    // Operator 7 has no account to take a currency from, so the currencies are 0, but the dealer
    // rate is still 1 and not 0.
    const Rate unknown = m_wrk->getRate("water", 7);
    QCOMPARE(unknown.provCurr, 0);
    QCOMPARE(unknown.dealerCurr, 0);
    QCOMPARE(unknown.currForSend, 0);
    QCOMPARE(unknown.dealerRate, 1.0);
}

void TestSqliteWrkCatalogueQueries::missingCommissionIsZeroAndNoted()
{
    storeReply();

    // Any negative operator stands for the active one here.
    QCOMPARE(m_wrk->getCommissionById("MTS", -5).percent, 1.5);

    // Water is a valid provider that simply has no commission row. The result is a default
    // Commission with an empty provider id, which is how a caller can tell it from a stored
    // commission of zero.
    const Commission none = m_wrk->getCommissionById("water", 1);
    QVERIFY(none.providerId.isEmpty());
    QCOMPARE(none.min, 0.0);
    QCOMPARE(none.percent, 0.0);
    QCOMPARE(none.fix, 0.0);
    // The entry contains the query text, so rewording the SELECT in the worker means changing this
    // string too. The level is part of the check: a missing commission is information, and no
    // error may appear.
    QVERIFY(logged(Log4Qt::Level::INFO_INT, getCommissionSignature,
                   "Not found commission for provider 'water': SELECT providerId, [min], percent, fix "
                   "FROM commission WHERE providerId=? AND userId=? LIMIT 1"));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
}

// Variants are attached to fields by field id without regard to letter case. The sample provider
// gives its first field two variants and its second none; the row for 'F1' therefore becomes the
// only variant of the second field, and the row for 'nofield' is dropped since no field has that
// id.
void TestSqliteWrkCatalogueQueries::variantsJoinTheirFieldWhateverTheLetterCase()
{
    ProviderList providers = {provider("gas", 2)};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    QVERIFY(m_db->exec("static", "INSERT INTO payFieldVariant (pfId, providerId, key, value) VALUES "
                                 "('F1', 'gas', 'k', 'other case'), ('nofield', 'gas', 'x', 'dropped')"));

    const Provider provider = m_wrk->getProvider("gas", -1);
    QCOMPARE(provider.fields.size(), 2);
    QCOMPARE(provider.fields.at(0).variants.size(), 2);
    QCOMPARE(provider.fields.at(1).variants.size(), 1);
    QCOMPARE(provider.fields.at(1).variants.first().value, QStringLiteral("other case"));
}

// Covers the three forms of the lookup: by provider, field and key, by provider and key, and by
// key alone. None of them takes an operator, so gas can be stored for operator 2 and still be
// found. When nothing matches, the key itself is returned, so a caller has something to show.
void TestSqliteWrkCatalogueQueries::fieldVariantValues()
{
    storeReply();
    ProviderList more = {provider("gas", 2)};
    QVERIFY(m_wrk->updateProvider(more, 2));

    QCOMPARE(m_wrk->getFieldVariantValue("MTS", "region", "77"), QStringLiteral("Moscow"));
    // The key 77 exists for MTS, but under region. Once a field is named, variants of other fields
    // do not count, and the key comes back unchanged.
    QCOMPARE(m_wrk->getFieldVariantValue("MTS", "account", "77"), QStringLiteral("77"));
    QCOMPARE(m_wrk->getFieldVariantValue("MTS", "78"), QStringLiteral("Saint Petersburg"));
    // Nothing of that provider: any provider's value for the key.
    QCOMPARE(m_wrk->getFieldVariantValue("water", "2"), QStringLiteral("two"));
    QCOMPARE(m_wrk->getFieldVariantValue("1"), QStringLiteral("one"));
    QCOMPARE(m_wrk->getFieldVariantValue("no such key"), QStringLiteral("no such key"));
}

void TestSqliteWrkCatalogueQueries::paymentSchemesComeInTabOrder()
{
    // The rows go in out of order so that the order of insertion cannot pass for tabOrder. No
    // provider row is stored, so the schemes are found by provider id alone.
    QVERIFY(m_db->exec("static", "INSERT INTO providerPaySchemas (providerId, paySchema, tabOrder) VALUES "
                                 "('gas', 'third', 2), ('gas', 'first', 0), ('gas', 'second', 1)"));
    QCOMPARE(m_wrk->getProviderPaymentSchemas(QStringLiteral("gas")), QStringList({"first", "second", "third"}));
    QVERIFY(m_wrk->getProviderPaymentSchemas(QStringLiteral("GAS")).isEmpty());
}

// This overload takes a payment number: the payment in the base database gives the provider id,
// and the static database gives that provider's schemes. The two providers have different schemes,
// so the result shows which payment row was used.
void TestSqliteWrkCatalogueQueries::paymentSchemesOfAStoredPayment()
{
    QVERIFY(m_db->exec("static", "INSERT INTO providerPaySchemas (providerId, paySchema, tabOrder) VALUES "
                                 "('gas', 'default', 0), ('mts', 'mts', 0)"));
    // Payment 15 exists for both operators; the active operator's comes first.
    QVERIFY(m_db->exec("base", "INSERT INTO payTransaction (ptId, userId, providerId) VALUES "
                               "(15, 2, 'gas'), (15, 1, 'mts'), (16, 2, 'gas')"));

    QCOMPARE(m_wrk->getProviderPaymentSchemas(qlonglong(15)), QStringList({"mts"}));
    // Payment 16 belongs only to operator 2 and is still found: the active operator is preferred,
    // not required.
    QCOMPARE(m_wrk->getProviderPaymentSchemas(qlonglong(16)), QStringList({"default"}));
    QVERIFY(m_wrk->getProviderPaymentSchemas(qlonglong(99)).isEmpty());
}

// Stored as b, a, c to show that the result is ordered by id. Provider c is switched off and is
// still listed, so the activity of a provider plays no part here.
void TestSqliteWrkCatalogueQueries::providerIdsByScheme()
{
    ProviderList providers = {provider("b"), provider("a"), provider("c")};
    providers[1].paySchemas = QStringList{QStringLiteral("cardtransfer")};
    providers[2].paySchemas = QStringList{QStringLiteral("pin")};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET active=0 WHERE providerId='c'"));

    QCOMPARE(m_wrk->getProviderIdsByScheme({"CardTransfer"}, -1), QStringList({"a"}));
    // A provider with two matching schemes comes twice.
    QCOMPARE(m_wrk->getProviderIdsByScheme({"MTS", "default", "pin"}, -1), QStringList({"b", "b", "c"}));
    // An empty filter means every provider of the operator, each once, and not an empty result.
    // Operator 2 has no providers, so the same call gives nothing for it.
    QCOMPARE(m_wrk->getProviderIdsByScheme({}, -1), QStringList({"a", "b", "c"}));
    QVERIFY(m_wrk->getProviderIdsByScheme({}, 2).isEmpty());
}

void TestSqliteWrkCatalogueQueries::groupsWithAndWithoutParents()
{
    GroupList groups = {group(1, "One"), group(2, "Two"), group(5, "Five", {1, 2}), group(6, "Six")};
    QVERIFY(m_wrk->updateGroup(groups));
    ProviderList providers = {provider("gas", 1, 5)};
    // Group 6 is attached with an empty name, yet the read gives "Six": the name comes from what
    // updateGroup stored, not from the copy passed along with the provider.
    providers[0].groups.append(group(6, QString()));
    QVERIFY(m_wrk->updateProvider(providers, -1));

    QCOMPARE(groupTexts(m_wrk->getGroupsForProvider("gas")), QStringList({"5 Five [1,2]", "6 Six []"}));
    QVERIFY(m_wrk->getGroupsForProvider("water").isEmpty());

    // getGroupsById leaves the parents empty, so group 5 reads "5 Five []" here and "5 Five [1,2]"
    // above. The unknown id 42 is skipped. The result is sorted because its order is not part of
    // the check.
    QStringList byId = groupTexts(m_wrk->getGroupsById({6, 5, 42}));
    byId.sort();
    QCOMPARE(byId, QStringList({"5 Five []", "6 Six []"}));
    QVERIFY(m_wrk->getGroupsById({}).isEmpty());
}

// A group is returned if one of the operator's providers in it has a matching scheme. An empty
// filter accepts any scheme, but a provider must still have at least one, which is why bare does
// not bring in group 1. Parents are not filled in: group 3 reads "3 Three []" although it lies
// under group 1.
void TestSqliteWrkCatalogueQueries::groupsOfTheOperatorsProviders()
{
    GroupList groups = {group(1, "One"), group(2, "Two"), group(3, "Three", {1})};
    QVERIFY(m_wrk->updateGroup(groups));
    ProviderList providers = {provider("gas", 1, 3), provider("card", 1, 2), provider("bare", 1, 1)};
    providers[1].paySchemas = QStringList{QStringLiteral("cardtransfer")};
    providers[2].paySchemas.clear();
    QVERIFY(m_wrk->updateProvider(providers, -1));
    ProviderList forSecond = {provider("other", 1, 1)};
    QVERIFY(m_wrk->updateProvider(forSecond, 2));

    // Group 1 holds only a provider without schemes (and the other operator's).
    QStringList all = groupTexts(m_wrk->getGroup({}, -1));
    all.sort();
    QCOMPARE(all, QStringList({"2 Two []", "3 Three []"}));
    // The filter ignores letter case, and -7 stands for the active operator as any negative number
    // does here.
    QCOMPARE(groupTexts(m_wrk->getGroup({"CARDTRANSFER"}, -7)), QStringList({"2 Two []"}));
}

void TestSqliteWrkCatalogueQueries::providerListInIdOrder()
{
    ProviderList providers = {provider("water"), provider("gas")};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET active=0 WHERE providerId='water'; "
                                 "INSERT INTO prvUser (userId, providerId, active, priority) VALUES (1, 'ghost', 1, 0)"));

    // By id the links are gas, ghost, water. Each link keeps its place in the list, so callers
    // must expect entries with an empty provider id, and also inactive providers.
    const ProviderList list = m_wrk->getProviderList(-1);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).providerId, QStringLiteral("gas"));
    // The link without a provider gives a default entry in its place.
    QVERIFY(list.at(1).providerId.isEmpty());
    QCOMPARE(list.at(2).providerId, QStringLiteral("water"));
    QVERIFY(!list.at(2).active);
    QCOMPARE(list.at(2).fields.size(), 2);
    QVERIFY(m_wrk->getProviderList(2).isEmpty());
}

void TestSqliteWrkCatalogueQueries::providerListIsWhatGetProviderGives_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("cachedFirst");
    QTest::newRow("active operator") << 1 << false;
    QTest::newRow("active operator, some providers cached") << 1 << true;
    QTest::newRow("other operator") << 2 << false;
    // Operator 9 gets link rows below but has no account. The list must then hold what getProvider
    // gives for an unknown user, one entry for each link.
    QTest::newRow("operator not in the users database") << 9 << false;
}

// Holds the list read to the results of getProvider, entry by entry and note by note. Whoever
// changes how one of the two gathers its data has to keep the other in step, or this test fails.
void TestSqliteWrkCatalogueQueries::providerListIsWhatGetProviderGives()
{
    QFETCH(int, userId);
    QFETCH(bool, cachedFirst);
    // The sample reply and a generated catalogue around it, with the odd
    // rows a catalogue can hold: a link without a provider, a provider
    // linked twice, an active one without commission, an inactive one, a
    // group under two parents, variants in other letter cases and of no
    // field, schemes out of order.
    ProviderListResult reply = parsedProviderList();
    ProviderList providers = reply.providers;
    CommissionList commissions = {commission("MTS", 1.5, 10, 2), commission("water", 0, 0, 5)};
    RateList rates = {rate("MTS", 643, 840, 92.5)};
    // The remainders mix the cases so that they also meet in one provider. For i = 35: id p035, 1
    // + 3 = 4 fields, groups 12 and 21, the single scheme pin, tags kept, a commission of 3
    // percent with minimum 2 and fixed part 0.5, and no rate. Ids are padded to three digits so
    // that text order is number order.
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
        Provider generated = provider(id, 1 + i % 4, 10 + i % 3);
        if (i % 5 == 0)
            generated.groups.append(group(20 + i % 2, QString()));
        if (i % 7 == 0)
            generated.paySchemas = QStringList{QStringLiteral("pin")};
        if (i % 11 == 0)
            generated.tags.clear();
        providers.append(generated);
        // Leaves p001, p014, p027, p040 and p053 without a commission. These active providers make
        // getProvider write the notes that are compared at the end.
        if (i % 13 != 1)
            commissions.append(commission(id, i % 4, i % 3, 0.5 * (i % 2)));
        if (i % 3 == 0)
            rates.append(rate(id, 643, i % 2 ? 840 : 643, 1.0 + i / 100.0));
    }
    QVERIFY(m_wrk->updateProvider(providers, -1));
    GroupList groups = reply.groups;
    groups << group(11, QStringLiteral("Eleven"), {10, 20}) << group(12, QStringLiteral("Twelve"), {11})
           << group(21, QStringLiteral("Twenty-one"));
    QVERIFY(m_wrk->updateGroup(groups));
    QVERIFY(m_wrk->updateCommission(commissions, -1));
    QVERIFY(m_wrk->updateRates(rates, -1));
    ProviderList forSecond = {reply.providers.at(1), providers.at(5), providers.at(6)};
    QVERIFY(m_wrk->updateProvider(forSecond, 2));
    // p004 now has two link rows, so it appears twice in the expected ids, and both list entries
    // must equal the single getProvider result. p000 gets a second rate row, and p003 gets a
    // scheme before the first place and another at place 1, so both reads must also pick and order
    // rows alike.
    QVERIFY(m_db->exec("static",
                       "INSERT INTO prvUser (userId, providerId, active, priority) VALUES (1, 'ghost', 1, 0); "
                       "INSERT INTO prvUser (userId, providerId, active, priority) VALUES (1, 'p004', 0, 3); "
                       "UPDATE prvUser SET active=0, priority=2 WHERE providerId='p007'; "
                       "UPDATE prvUser SET priority=4 WHERE providerId='p008'; "
                       "INSERT INTO payFieldVariant (pfId, providerId, [key], [value]) VALUES "
                       "('F0', 'p002', 'x', 'upper'), ('nofield', 'p002', 'y', 'lost'); "
                       "INSERT INTO providerPaySchemas (providerId, paySchema, tabOrder) VALUES "
                       "('p003', 'first', -1), ('p003', 'tie', 1); "
                       "INSERT INTO rates (providerId, provCurr, provRate, dealerCurr, dealerRate, userId, "
                       "currForSend) VALUES ('p000', 1, 2, 3, 4, 1, 5); "
                       "INSERT INTO prvUser (userId, providerId, active, priority) VALUES (9, 'MTS', 1, 0), "
                       "(9, 'water', 1, 0)"));
    // Makes the list combine providers already read with fresh ones. Only providers that give no
    // notes will do: the log is cleared below, so a note written here would be missing from
    // listLog. Both of these have a commission.
    if (cachedFirst) {
        m_wrk->getProvider("MTS", -1);
        m_wrk->getProvider("p010", -1);
    }

    m_db->clearLog();
    const ProviderList list = m_wrk->getProviderList(userId);
    const QStringList listLog = m_db->messages(Log4Qt::Level::ERROR_INT) + m_db->messages(Log4Qt::Level::INFO_INT);
    QStringList ids;
    // The second argument, false, keeps this lookup from opening the connection. The expected ids
    // come straight from the table, with repeated and dangling links included.
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("static"), false));
    QVERIFY(query.exec(
        QStringLiteral("SELECT providerId FROM prvUser WHERE userId=%1 ORDER BY providerId").arg(userId)));
    while (query.next())
        ids << query.value(0).toString();
    QVERIFY(!ids.isEmpty());
    QCOMPARE(list.size(), ids.size());

    // One by one, for an operator who is not the active one: nothing cached.
    QVERIFY(m_wrk->setActiveUser(userId == 1 ? 2 : 1));
    m_db->clearLog();
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(providerText(list.at(i)), providerText(m_wrk->getProvider(ids.at(i), userId)));
    // What getProvider notes of odd providers is noted all the same.
    const QStringList singleLog = m_db->messages(Log4Qt::Level::ERROR_INT) + m_db->messages(Log4Qt::Level::INFO_INT);
    QVERIFY(!singleLog.isEmpty());
    // The check goes one way only: the list may note more than the single reads do, but nothing
    // that they note may be missing.
    for (const QString &line : singleLog)
        QVERIFY2(listLog.contains(line), qPrintable(line));
}

// Provider logos are taken from the operator's links and group logos from the groups of those
// providers, so a stored logo alone is not enough. The first two entries must be the providers;
// within each half the order is left open, hence the sorting.
void TestSqliteWrkCatalogueQueries::providerLogosComeBeforeGroupLogos()
{
    storeReply();
    LogoList more = {logo("water", true, "hw"), logo("gas", true, "hg"), logo("30", false, "h30")};
    QVERIFY(m_wrk->updateLogos(more));
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET active=0 WHERE providerId='water'"));

    // Inactive providers count; gas is nobody's provider; group 30 holds none.
    const QStringList logos = logoTexts(m_wrk->getProviderLogos(-1));
    QCOMPARE(logos.size(), 4);
    QStringList providerLogos = logos.mid(0, 2);
    providerLogos.sort();
    QCOMPARE(providerLogos, QStringList({"MTS provider hmts", "water provider hw"}));
    QStringList groupLogos = logos.mid(2);
    groupLogos.sort();
    QCOMPARE(groupLogos, QStringList({"10 group h10", "20 group h20"}));

    // getLogos takes group ids and does not ask whether a group holds providers, so 30 is found
    // here. The unknown 99 is skipped, and an empty list gives nothing, unlike the empty scheme
    // filter.
    QCOMPARE(logoTexts(m_wrk->getLogos({30, 99})), QStringList({"30 group h30"}));
    QVERIFY(m_wrk->getLogos({}).isEmpty());
}

// Each row names a table to take away and the beginning of the message its query then gives. The
// messages differ in their quoting, with some having a quote before SELECT and the rate's none
// around the provider id, so the texts have to be copied exactly.
void TestSqliteWrkCatalogueQueries::failedReadsAreLogged_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");

    QTest::newRow("fields") << "payField" << "Error find fields for provider 'MTS': error in query 'SELECT pfId";
    QTest::newRow("variants") << "payFieldVariant"
                              << "Error find fieldVariant for provider 'MTS': error in query 'SELECT pfId";
    QTest::newRow("schemes") << "providerPaySchemas"
                             << "Error find paySchemas for provider 'MTS': error in query SELECT paySchema";
    QTest::newRow("tags") << "providerTags" << "Error find providerTags for provider 'MTS': error in query SELECT";
    QTest::newRow("groups") << "providerGroup" << "Error get groups for provider 'MTS': error in query 'SELECT";
    QTest::newRow("rate") << "rates" << "Error find rate by provider MTS: \"no such table: rates";
    QTest::newRow("commission") << "commission" << "Error get commission for provider 'MTS': error in query 'SELECT";
}

void TestSqliteWrkCatalogueQueries::failedReadsAreLogged()
{
    QFETCH(QString, table);
    QFETCH(QString, message);

    storeReply();
    // One arg() replaces both markers, for example "ALTER TABLE payField RENAME TO payField_away".
    // Renaming makes the query fail while the rows are kept, so the table can be put back whole
    // further down.
    QVERIFY(m_db->exec("static", QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(table)));
    const Provider provider = m_wrk->getProvider("MTS", -1);
    // Losing one part does not lose the provider: its id is still filled in, and the failure shows
    // in the log.
    QCOMPARE(provider.providerId, QStringLiteral("MTS"));
    bool found = false;
    // The message text follows a line break in the entry, so searching with it pins the match to
    // the start of the text. The rest of the query is left uncompared.
    for (const QString &error : m_db->messages(Log4Qt::Level::ERROR_INT))
        found = found || error.contains(QLatin1Char('\n') + message);
    QVERIFY2(found, qPrintable(m_db->lines().join('\n')));

    // A provider without its fields or variants is not kept: read again once
    // the table is back, it is whole.
    QVERIFY(m_db->exec("static", QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(table)));
    const Provider again = m_wrk->getProvider("MTS", -1);
    // Without payField there are no fields at all; without payFieldVariant both fields are there
    // but have no variants. The second read is checked for these two tables only; the other rows
    // just require that it runs.
    if (table == QLatin1String("payField") || table == QLatin1String("payFieldVariant")) {
        QCOMPARE(provider.fields.size(), table == QLatin1String("payField") ? 0 : 2);
        QVERIFY(provider.fields.isEmpty() || provider.fields.at(1).variants.isEmpty());
        QCOMPARE(again.fields.size(), 2);
        QCOMPARE(again.fields.at(1).variants.size(), 2);
    }
}

// Starts the tests with a QCoreApplication, so no display is needed. The include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSqliteWrkCatalogueQueries)
#include "tst_sqlitewrkcataloguequeries.moc"
