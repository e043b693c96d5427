/*
 * Checks how SQLiteWrk stores, replaces and reads back the provider catalogue, by running its
 * update calls and comparing the table rows, the logged errors and the provider objects that
 * result. Qt Test runs init before a test and cleanup after it, so the tests share the fixture and
 * worker pointers but no steps. The failure tests follow one path: store a catalogue, take a dump,
 * let a trigger refuse one kind of statement, expect the next update to return false, then compare
 * the dump and the log. Later tests cover the switching off of providers, the provider cache and a
 * catalogue large enough to strain the bound-parameter limit.
 */
#include "cataloguesamples.h"
#include "dbfixture.h"
#include "workerfixture.h"

#include <dbworker/sqlitewrk.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QtTest>

#include <sqlite3.h>

using namespace CatalogueSamples;

namespace {

// These texts open the expected log messages and are compared character for character, so a logged
// signature that differs by one space or one parameter type fails the test.
const char *updateProviderSignature = "virtual bool SQLiteWrk::updateProvider(ProviderList&, qint32)";
const char *updateGroupSignature = "virtual bool SQLiteWrk::updateGroup(GroupList&)";
const char *updateLogosSignature = "virtual bool SQLiteWrk::updateLogos(const LogoList&)";
const char *updateCommissionSignature = "virtual bool SQLiteWrk::updateCommission(CommissionList&, qint32)";
const char *updateRatesSignature = "virtual bool SQLiteWrk::updateRates(RateList&, qint32)";
const char *disableNoCommissionSignature = "virtual bool SQLiteWrk::disableNoCommissionProviders()";
const char *disableNoRateSignature = "virtual bool SQLiteWrk::disableNoRateProviders(bool)";

// The catalogue changes after which cached providers must be assembled again.
enum class Change { ProviderList, Commissions, Rates, Groups, Logos, NoCommission, NoRate };

} // namespace

// QTest::addColumn and QFETCH carry the value through the meta-type system, which has to know the
// enum. The macro must stand at global scope, outside the unnamed namespace, and before the first
// use.
Q_DECLARE_METATYPE(Change)

class TestSqliteWrkCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup by these exact names, around each test function and again
    // around each row of a data-driven one.
    void init();
    void cleanup();

    void gatewayListIsStoredRowByRow();
    void repeatedListChangesNothing();
    void priorityIsKeptWhateverTheLetterCase();
    void sharedRowsAreReplacedForEveryOperator();
    void providerLeftOutKeepsItsSharedRows();
    void emptyListLeavesTheOperatorWithoutProviders();
    // A slot ending in _data runs first and fills a table; the slot of the same name without the
    // ending then runs once per row. Both have to be private slots, as the runner finds them
    // through the meta-object, while helpers must stay out of this section or they would be run as
    // tests.
    void failedInsertKeepsTheOldCatalogue_data();
    void failedInsertKeepsTheOldCatalogue();
    void failedDeletesKeepTheOldCatalogue_data();
    void failedDeletesKeepTheOldCatalogue();

    void groupsReplaceTheirLinks();
    void failedGroupUpdateKeepsTheOldGroups_data();
    void failedGroupUpdateKeepsTheOldGroups();
    void logosAreReplacedByItemId();
    void failedLogoUpdateKeepsTheOldLogos_data();
    void failedLogoUpdateKeepsTheOldLogos();

    void commissionsReplaceTheOperatorsOwn();
    void failedCommissionUpdateKeepsTheOldOnes();
    void ratesReplaceTheOperatorsOwn();
    void failedRatesUpdateKeepsTheOldOnes_data();
    void failedRatesUpdateKeepsTheOldOnes();

    void providersWithoutCommissionAreSwitchedOff();
    void providersWithAnUnfitRateAreSwitchedOff_data();
    void providersWithAnUnfitRateAreSwitchedOff();
    void strictCheckNeedsTheOperatorsCurrency();
    void failedDisablingIsLogged_data();
    void failedDisablingIsLogged();

    void cachedProviderIsReadOnce();
    void cacheIsEmptiedAfterEveryChange_data();
    void cacheIsEmptiedAfterEveryChange();
    void failedUpdateKeepsTheCache();

    void catalogueOfTenThousandProviders();

private:
    // Makes every insert into (or delete from) the table fail from now on.
    void refuse(const QString &table, const QString &operation = QStringLiteral("INSERT"))
    {
        // The trigger fires once per affected row, so a refused DELETE fails only if there is a
        // matching row to delete; callers must store rows first. RAISE(ABORT) undoes the failing
        // statement but leaves an open transaction open, so bringing back the work of earlier
        // statements is left to the worker. Table and operation are part of the trigger name,
        // which lets one test refuse several tables. A failed QVERIFY here returns from this
        // helper alone, and the calling test runs on although it is marked as failed.
        QVERIFY(m_db->exec(QStringLiteral("static"),
                           QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                               .arg(table, operation)));
    }

    // The one error message that starts with "[signature]\nprefix\"" and, when
    // given, ends with "\"\nsuffix"; the driver's text lies between.
    void expectError(const char *signature, const QString &prefix, const QString &suffix = QString())
    {
        // The quotation mark belongs to the head, so a message with further words between the
        // prefix and the driver's text does not match.
        const QString head = DbFixture::message(signature, prefix + QLatin1Char('"'));
        const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
        QStringList matching;
        for (const QString &error : errors) {
            // A null suffix, which is the default, leaves the end of the message unchecked; an
            // empty but non-null one would still demand the closing quotation mark and line break.
            if (error.startsWith(head) && error.contains(QStringLiteral("refused by the test"))
                && (suffix.isNull() || error.endsWith(QStringLiteral("\"\n") + suffix)))
                matching.append(error);
        }
        // Other errors may be in the log as well; a test that allows none has to count the
        // messages itself. On failure the whole error log is printed, with a dashed line between
        // messages.
        QVERIFY2(matching.size() == 1, qPrintable(errors.join(QStringLiteral("\n---\n"))));
    }

    QStringList activeFlags(int userId) const
    {
        // Gives one string per provider, such as "gas|0" for a provider switched off. Sorting by
        // providerId makes the result independent of the order in which the rows were stored.
        return m_db->rows(QStringLiteral("static"),
                          QStringLiteral("SELECT providerId, active FROM prvUser WHERE userId=%1 ORDER BY providerId")
                              .arg(userId));
    }

    // Operator 1 (roubles, active) and operator 2 (dollars).
    QScopedPointer<DbFixture> m_db;
    // Members are destroyed in reverse order of declaration, so the worker goes before the
    // database fixture if both are still set at the end.
    QScopedPointer<SQLiteWrk> m_wrk;
};

void TestSqliteWrkCatalogue::init()
{
    // The third argument makes operator 1 the active one, and the tests reach it by passing -1 as
    // the operator: the rows then come out with userId 1. 643 and 840 are the currency codes for
    // roubles and dollars, which the rate tests rely on.
    WorkerFixture::open(m_db, m_wrk, 1, {account(1, 643), account(2, 840)});
}

void TestSqliteWrkCatalogue::cleanup()
{
    // Qt Test calls this after a failed test too, so a trigger set by refuse needs no removal at
    // the end of a test that may return early.
    WorkerFixture::close(m_db, m_wrk);
}

void TestSqliteWrkCatalogue::gatewayListIsStoredRowByRow()
{
    // One parsed reply feeds three separate calls: the provider list, the groups and the logos are
    // stored independently of one another.
    ProviderListResult reply = parsedProviderList();
    QVERIFY(m_wrk->updateProvider(reply.providers, -1));
    QVERIFY(m_wrk->updateGroup(reply.groups));
    QVERIFY(m_wrk->updateLogos(reply.logos));

    const QString db = QStringLiteral("static");
    // Sorting by rowid shows the order of insertion, so these comparisons also hold the worker to
    // the order of the reply.
    QCOMPARE(m_db->rows(db, "SELECT providerId, name, currencyId, minAmount, maxAmount FROM provider ORDER BY rowid"),
             QStringList({"MTS|MTS Mobile|643|10.0|15000.0", "water|Water|643|0.0|0.0"}));
    // tabOrder is the position of a field within its own provider and starts again at 0: account
    // and region of MTS get 0 and 1, contract of water gets 0. The two typeof columns are there
    // because the rows are compared as text, where a stored '1' and a stored 1 look alike.
    QCOMPARE(m_db->rows(db, "SELECT pfId, providerId, caption, required, tabOrder, \"default\", regexp, \"type\", "
                            "minLength, maxLength, \"format\", typeof(required), typeof(tabOrder) "
                            "FROM payField ORDER BY rowid"),
             QStringList({"account|MTS|Phone|1|0||^\\d{10}$|number|10|10|(###) ###-##-##|integer|integer",
                          "region|MTS|Region|0|1|||list|0|0||integer|integer",
                          "contract|water|Contract|1|0|||text|0|0||integer|integer"}));
    QCOMPARE(m_db->rows(db, "SELECT pfId, providerId, key, value FROM payFieldVariant ORDER BY rowid"),
             QStringList({"region|MTS|77|Moscow", "region|MTS|78|Saint Petersburg"}));
    QCOMPARE(m_db->rows(db, "SELECT providerId, groupId FROM prvGrp ORDER BY rowid"),
             QStringList({"MTS|10", "MTS|20", "water|20"}));
    // The list was stored for operator -1, yet the rows carry userId 1, the active operator. New
    // links start active and with priority 0.
    QCOMPARE(m_db->rows(db, "SELECT userId, providerId, active, priority FROM prvUser ORDER BY rowid"),
             QStringList({"1|MTS|1|0", "1|water|1|0"}));
    QCOMPARE(m_db->rows(db, "SELECT providerId, paySchema, flag FROM providerTags ORDER BY rowid"),
             QStringList({"MTS|default|check", "MTS|mts|final"}));
    // Here tabOrder is the place of the scheme in the provider's own list, so the order of schemes
    // survives storage: default is 0 and mts is 1 for MTS.
    QCOMPARE(m_db->rows(db, "SELECT providerId, paySchema, tabOrder FROM providerPaySchemas ORDER BY rowid"),
             QStringList({"MTS|default|0", "MTS|mts|1", "water|default|0"}));
    QCOMPARE(m_db->rows(db, "SELECT groupId, name FROM providerGroup ORDER BY rowid"),
             QStringList({"10|Mobile", "20|Prepaid"}));
    // A link row exists only for a group with a parent: group 20 lies under group 10, and group 10
    // itself gets no row.
    QCOMPARE(m_db->rows(db, "SELECT groupId, parentGroupId FROM grouprel ORDER BY rowid"), QStringList({"20|10"}));
    QCOMPARE(m_db->rows(db, "SELECT itemId, isProvider, url, hash FROM logos ORDER BY rowid"),
             QStringList({"10|0|http://logos/g10.png|h10", "20|0|http://logos/g20.png|h20",
                          "MTS|1|http://logos/mts.png|hmts"}));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
}

void TestSqliteWrkCatalogue::repeatedListChangesNothing()
{
    ProviderListResult reply = parsedProviderList();
    QVERIFY(m_wrk->updateProvider(reply.providers, -1));
    QVERIFY(m_wrk->updateGroup(reply.groups));
    QVERIFY(m_wrk->updateLogos(reply.logos));
    // Gives water a priority other than the starting 0, so the second pass has something to carry
    // over when it writes the operator's links anew.
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET priority=3 WHERE providerId='water'"));
    const QStringList before = dump(*m_db);

    QVERIFY(m_wrk->updateProvider(reply.providers, -1));
    QVERIFY(m_wrk->updateGroup(reply.groups));
    QVERIFY(m_wrk->updateLogos(reply.logos));
    QCOMPARE(dump(*m_db), before);
}

void TestSqliteWrkCatalogue::priorityIsKeptWhateverTheLetterCase()
{
    ProviderList first = {provider("MTS"), provider("beeline")};
    QVERIFY(m_wrk->updateProvider(first, 1));
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET priority=7, active=0 WHERE providerId='MTS'"));

    // The old priority is found without regard to letter case, so 7 passes from "MTS" to "mts".
    // The stored ID takes the spelling of the new list, and the row with the old spelling must be
    // gone, or four rows would come back instead of three.
    ProviderList second = {provider("mts"), provider("beeline"), provider("tele2")};
    QVERIFY(m_wrk->updateProvider(second, 1));
    // Every listed provider is active again; a new one starts at 0.
    QCOMPARE(m_db->rows("static", "SELECT providerId, active, priority FROM prvUser WHERE userId=1 ORDER BY rowid"),
             QStringList({"mts|1|7", "beeline|1|0", "tele2|1|0"}));
}

void TestSqliteWrkCatalogue::sharedRowsAreReplacedForEveryOperator()
{
    // The second argument of provider is the number of payment fields, the third its group.
    // Storing mts for operator 2 therefore has to cut its fields from 3 to 1 and leave group 30 as
    // its sole group; leftovers from the first list would show in the counts below.
    ProviderList forFirst = {provider("mts", 3), provider("water", 1)};
    QVERIFY(m_wrk->updateProvider(forFirst, 1));
    ProviderList forSecond = {provider("mts", 1, 30)};
    forSecond[0].name = QStringLiteral("MTS renamed");
    forSecond[0].paySchemas = QStringList{QStringLiteral("default")};
    QVERIFY(m_wrk->updateProvider(forSecond, 2));

    QCOMPARE(m_db->rows("static", "SELECT providerId, name FROM provider ORDER BY providerId"),
             QStringList({"mts|MTS renamed", "water|Provider water"}));
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM payField WHERE providerId='mts'"), QString("1"));
    QCOMPARE(m_db->rows("static", "SELECT groupId FROM prvGrp WHERE providerId='mts'"), QStringList({"30"}));
    QCOMPARE(m_db->rows("static", "SELECT paySchema FROM providerPaySchemas WHERE providerId='mts'"),
             QStringList({"default"}));
    // The links in prvUser belong to one operator each: the second list adds "2|mts" and leaves
    // both links of operator 1 in place, although it does not name water.
    QCOMPARE(m_db->rows("static", "SELECT userId, providerId FROM prvUser ORDER BY userId, providerId"),
             QStringList({"1|mts", "1|water", "2|mts"}));

    // The first operator sees the shared rows as the second one's list left them.
    const Provider seen = m_wrk->getProvider("mts", 1);
    QCOMPARE(seen.name, QStringLiteral("MTS renamed"));
    QCOMPARE(seen.fields.size(), 1);
}

void TestSqliteWrkCatalogue::providerLeftOutKeepsItsSharedRows()
{
    ProviderList first = {provider("mts"), provider("water")};
    QVERIFY(m_wrk->updateProvider(first, -1));
    ProviderList second = {provider("mts")};
    QVERIFY(m_wrk->updateProvider(second, -1));

    // Only the operator's link to water is removed. Its provider row and its 2 fields, the default
    // number in a sample provider, stay behind, so a provider row alone does not put a provider on
    // the list; getProviderList goes by the link.
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM provider WHERE providerId='water'"), QString("1"));
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM payField WHERE providerId='water'"), QString("2"));
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM prvUser WHERE providerId='water'"), QString("0"));
    const ProviderList list = m_wrk->getProviderList(-1);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().providerId, QStringLiteral("mts"));
}

void TestSqliteWrkCatalogue::emptyListLeavesTheOperatorWithoutProviders()
{
    ProviderList forFirst = {provider("mts")};
    QVERIFY(m_wrk->updateProvider(forFirst, 1));
    QVERIFY(m_wrk->updateProvider(forFirst, 2));

    // An empty provider list is a real answer and removes all links of that operator, as an empty
    // rate list removes its rates. Empty lists of commissions, groups or logos change nothing.
    ProviderList empty;
    QVERIFY(m_wrk->updateProvider(empty, 1));
    QCOMPARE(m_db->rows("static", "SELECT userId, providerId FROM prvUser"), QStringList({"2|mts"}));
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM provider"), QString("1"));
    QVERIFY(m_wrk->getProviderList(1).isEmpty());
}

void TestSqliteWrkCatalogue::failedInsertKeepsTheOldCatalogue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("prefix");
    // The statement as it was prepared, with its placeholders and not the bound values. It is
    // compared with the end of the message, so brackets, spaces and column order all count.
    QTest::addColumn<QString>("statement");

    QTest::newRow("provider") << "provider" << "Error insert provider: "
                              << "INSERT INTO provider (providerId, name, currencyId, minAmount, maxAmount) "
                                 "VALUES (?, ?, ?, ?, ?)";
    QTest::newRow("payField") << "payField" << "Error insert field: "
                              << "INSERT INTO payField (pfId, providerId, caption, required, tabOrder, [default], "
                                 "regexp, [type], minLength, maxLength, [format]) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    QTest::newRow("payFieldVariant") << "payFieldVariant" << "Error insert field variant: "
                                     << "INSERT INTO payFieldVariant (pfId, providerId, [key], [value]) "
                                        "VALUES (?, ?, ?, ?)";
    QTest::newRow("prvGrp") << "prvGrp" << "Error insert groups: "
                            << "INSERT INTO prvGrp (providerId, groupId) VALUES (?, ?)";
    // The active flag is a literal 1 in this statement, which is why a listed provider is switched
    // on again whatever its flag was before.
    QTest::newRow("prvUser") << "prvUser" << "Error insert prvUser: "
                             << "INSERT INTO prvUser (userId, providerId, active, priority) VALUES (?, ?, 1, ?)";
    QTest::newRow("providerTags") << "providerTags" << "Error insert providerTags: "
                                  << "INSERT INTO providerTags (providerId, paySchema, flag) VALUES (?, ?, ?)";
    QTest::newRow("providerPaySchemas") << "providerPaySchemas" << "Error insert providerPaySchemas: "
                                        << "INSERT INTO providerPaySchemas (providerId, paySchema, tabOrder) "
                                           "VALUES (?, ?, ?)";
}

void TestSqliteWrkCatalogue::failedInsertKeepsTheOldCatalogue()
{
    QFETCH(QString, table);
    QFETCH(QString, prefix);
    QFETCH(QString, statement);

    ProviderListResult reply = parsedProviderList();
    QVERIFY(m_wrk->updateProvider(reply.providers, -1));
    // A priority set by hand must also survive the failed update, in which the links of this
    // operator are to be replaced.
    QVERIFY(m_db->exec("static", "UPDATE prvUser SET priority=4 WHERE providerId='MTS'"));
    const QStringList before = dump(*m_db);

    refuse(table);
    // The sample providers must give every table named in the data rows at least one row to
    // insert. With no row for a table its trigger would stay silent, the update would succeed and
    // the next check would fail.
    ProviderList next = {provider("MTS", 3), provider("water"), provider("gas")};
    QVERIFY(!m_wrk->updateProvider(next, -1));

    QCOMPARE(dump(*m_db), before);
    expectError(updateProviderSignature, prefix, statement);
    // The reading side agrees with the dump: MTS and water are listed, while a stored gas would
    // make three.
    QCOMPARE(m_wrk->getProviderList(-1).size(), 2);
}

void TestSqliteWrkCatalogue::failedDeletesKeepTheOldCatalogue_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("prefixes");

    QTest::newRow("prvGrp") << QStringList{"prvGrp"} << QStringList{"Error delete provider groups: "};
    QTest::newRow("payFieldVariant") << QStringList{"payFieldVariant"} << QStringList{"Error delete field variant: "};
    QTest::newRow("payField") << QStringList{"payField"} << QStringList{"Error delete field: "};
    QTest::newRow("providerPaySchemas") << QStringList{"providerPaySchemas"}
                                        << QStringList{"Error delete providerPaySchemas: "};
    // Every delete runs: each failure has its own line.
    QTest::newRow("provider and tags") << QStringList{"provider", "providerTags"}
                                       << QStringList{"Error delete provider: ", "Error delete providerTags: "};
}

void TestSqliteWrkCatalogue::failedDeletesKeepTheOldCatalogue()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, prefixes);

    ProviderListResult reply = parsedProviderList();
    QVERIFY(m_wrk->updateProvider(reply.providers, -1));
    const QStringList before = dump(*m_db);

    for (const QString &table : tables)
        refuse(table, QStringLiteral("DELETE"));
    // The same list is sent again, so the rows to be replaced are there and the delete triggers
    // have something to fire on.
    QVERIFY(!m_wrk->updateProvider(reply.providers, -1));

    QCOMPARE(dump(*m_db), before);
    for (const QString &prefix : prefixes)
        expectError(updateProviderSignature, prefix);
    // Together with the loop above this allows no further error: two refused tables give two
    // messages, and a delete that failed merely as a consequence would make three.
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), prefixes.size());
}

void TestSqliteWrkCatalogue::groupsReplaceTheirLinks()
{
    GroupList first = {group(1, "One"), group(2, "Two"), group(5, "Five", {1}), group(7, "Seven", {5})};
    QVERIFY(m_wrk->updateGroup(first));
    // Unlike a provider list, an empty group list removes nothing; groups 1, 2 and 7 are still
    // there at the end although the later list does not name them.
    GroupList empty;
    QVERIFY(m_wrk->updateGroup(empty));

    // Replacing group 5 clears its links on both sides, those to its parents and those from its
    // children. Of the links 5-1 and 7-5 neither is kept as it was: 5-1 is written again from the
    // new list together with 5-2, and 7-5 does not return because group 7 is not listed.
    GroupList second = {group(5, "Five again", {1, 2})};
    QVERIFY(m_wrk->updateGroup(second));
    QCOMPARE(m_db->rows("static", "SELECT groupId, name FROM providerGroup ORDER BY groupId"),
             QStringList({"1|One", "2|Two", "5|Five again", "7|Seven"}));
    // Group 7 lost its link to the listed group 5.
    QCOMPARE(m_db->rows("static", "SELECT groupId, parentGroupId FROM grouprel ORDER BY groupId, parentGroupId"),
             QStringList({"5|1", "5|2"}));
}

void TestSqliteWrkCatalogue::failedGroupUpdateKeepsTheOldGroups_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation");
    // Tells whether the failure is logged as an error. Just the refused insert into providerGroup
    // is; the other three cases show in the return value alone.
    QTest::addColumn<bool>("logged");

    QTest::newRow("group insert") << "providerGroup" << "INSERT" << true;
    QTest::newRow("link insert") << "grouprel" << "INSERT" << false;
    QTest::newRow("group delete") << "providerGroup" << "DELETE" << false;
    QTest::newRow("link delete") << "grouprel" << "DELETE" << false;
}

void TestSqliteWrkCatalogue::failedGroupUpdateKeepsTheOldGroups()
{
    QFETCH(QString, table);
    QFETCH(QString, operation);
    QFETCH(bool, logged);

    GroupList first = {group(1, "One"), group(5, "Five", {1})};
    QVERIFY(m_wrk->updateGroup(first));
    const QStringList before = dump(*m_db);

    refuse(table, operation);
    // Group 5 and its link to group 1 are already stored, so both delete triggers have a row to
    // refuse, and group 6 adds a new row and a link for the insert triggers.
    GroupList second = {group(5, "Five again", {2}), group(6, "Six", {5})};
    QVERIFY(!m_wrk->updateGroup(second));

    QCOMPARE(dump(*m_db), before);
    if (logged) {
        expectError(updateGroupSignature, QStringLiteral("Error insert groups: "),
                    QStringLiteral("INSERT INTO providerGroup (groupId, name) VALUES (?, ?)"));
    } else {
        QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    }
}

void TestSqliteWrkCatalogue::logosAreReplacedByItemId()
{
    // Logos are matched by itemId alone: "10" is stored first as a group logo and then replaced by
    // a provider logo, so its isProvider goes from 0 to 1 and no second row appears. Items 11 and
    // mts are in neither of the later lists and keep their rows.
    LogoList first = {logo("10", false, "g"), logo("11", false, "g"), logo("mts", true, "p")};
    QVERIFY(m_wrk->updateLogos(first));
    LogoList second = {logo("10", true, "new"), logo("beeline", true, "b")};
    QVERIFY(m_wrk->updateLogos(second));
    LogoList empty;
    QVERIFY(m_wrk->updateLogos(empty));

    QCOMPARE(m_db->rows("static", "SELECT itemId, isProvider, url, hash FROM logos ORDER BY itemId"),
             QStringList({"10|1|http://logos/10.png|new", "11|0|http://logos/11.png|g",
                          "beeline|1|http://logos/beeline.png|b", "mts|1|http://logos/mts.png|p"}));
}

void TestSqliteWrkCatalogue::failedLogoUpdateKeepsTheOldLogos_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("statement");

    // The delete has one placeholder per listed logo, so the two in this text go with the two
    // logos of the second list in the test; adding a logo there means adding a placeholder here.
    QTest::newRow("delete") << "DELETE" << "Error delete logos: " << "DELETE FROM logos WHERE itemId IN (?,?)";
    QTest::newRow("insert") << "INSERT" << "Error insert logos: "
                            << "INSERT INTO logos (itemId, isProvider, url, hash) VALUES (?, ?, ?, ?)";
}

void TestSqliteWrkCatalogue::failedLogoUpdateKeepsTheOldLogos()
{
    QFETCH(QString, operation);
    QFETCH(QString, prefix);
    QFETCH(QString, statement);

    LogoList first = {logo("10", false), logo("mts", true)};
    QVERIFY(m_wrk->updateLogos(first));
    const QStringList before = dump(*m_db);

    refuse(QStringLiteral("logos"), operation);
    // Both items are already stored, so the delete has rows to refuse, and the new hashes would
    // show in the dump if any part of the update stayed.
    LogoList second = {logo("10", true, "new"), logo("mts", true, "new")};
    QVERIFY(!m_wrk->updateLogos(second));
    QCOMPARE(dump(*m_db), before);
    expectError(updateLogosSignature, prefix, statement);
}

void TestSqliteWrkCatalogue::commissionsReplaceTheOperatorsOwn()
{
    // After the ID the sample takes percent, minimum and fixed part, while the table has the
    // minimum first: commission("gas", 2.5, 5, 1) is read back as 5.0, 2.5, 1.0. The new list
    // replaces all rows of its operator, so mts and water go although gas alone is listed, and the
    // row of operator 2 stays.
    CommissionList forSecond = {commission("mts", 3)};
    QVERIFY(m_wrk->updateCommission(forSecond, 2));
    CommissionList first = {commission("mts", 1.5, 10, 2), commission("water", 0)};
    QVERIFY(m_wrk->updateCommission(first, -1));
    CommissionList second = {commission("gas", 2.5, 5, 1)};
    QVERIFY(m_wrk->updateCommission(second, -1));
    // An empty reply keeps what the operator has.
    CommissionList empty;
    QVERIFY(m_wrk->updateCommission(empty, -1));

    QCOMPARE(m_db->rows("static", "SELECT providerId, userId, \"min\", percent, fix FROM commission "
                                  "ORDER BY userId, providerId"),
             QStringList({"gas|1|5.0|2.5|1.0", "mts|2|0.0|3.0|0.0"}));
}

void TestSqliteWrkCatalogue::failedCommissionUpdateKeepsTheOldOnes()
{
    CommissionList first = {commission("mts", 1.5), commission("water", 2)};
    QVERIFY(m_wrk->updateCommission(first, -1));
    const QStringList before = dump(*m_db);

    refuse(QStringLiteral("commission"));
    // The new list has no provider in common with the old one, so a half-finished replacement
    // shows in the dump either as missing old rows or as a row for gas.
    CommissionList second = {commission("gas", 2.5)};
    QVERIFY(!m_wrk->updateCommission(second, -1));
    QCOMPARE(dump(*m_db), before);
    expectError(updateCommissionSignature, QStringLiteral("Error insert commission: "),
                QStringLiteral("INSERT INTO commission (providerId, userId, [min], percent, fix) "
                               "VALUES (?, ?, ?, ?, ?)"));
}

void TestSqliteWrkCatalogue::ratesReplaceTheOperatorsOwn()
{
    // The arguments of rate after the ID are the dealer currency, the provider currency and the
    // dealer rate, which is 1 if left out. The provider currency also becomes currForSend, so
    // rate("water", 643, 840, 90.5) is stored with provCurr 840, dealerCurr 643 and currForSend
    // 840.
    RateList forSecond = {rate("mts", 840, 643, 0.011)};
    QVERIFY(m_wrk->updateRates(forSecond, 2));
    RateList first = {rate("mts", 643, 643), rate("water", 643, 840, 90.5)};
    QVERIFY(m_wrk->updateRates(first, -1));
    QCOMPARE(m_db->rows("static", "SELECT providerId, provCurr, provRate, dealerCurr, dealerRate, userId, "
                                  "currForSend FROM rates ORDER BY userId, providerId"),
             QStringList({"mts|643|1.0|643|1.0|1|643", "water|840|1.0|643|90.5|1|840",
                          "mts|643|1.0|840|0.011|2|643"}));

    // Unlike commissions, an empty reply leaves the operator without rates.
    RateList empty;
    QVERIFY(m_wrk->updateRates(empty, -1));
    QCOMPARE(m_db->rows("static", "SELECT providerId, userId FROM rates"), QStringList({"mts|2"}));
}

void TestSqliteWrkCatalogue::failedRatesUpdateKeepsTheOldOnes_data()
{
    QTest::addColumn<QString>("operation");

    QTest::newRow("delete") << "DELETE";
    QTest::newRow("insert") << "INSERT";
}

void TestSqliteWrkCatalogue::failedRatesUpdateKeepsTheOldOnes()
{
    QFETCH(QString, operation);

    RateList first = {rate("mts", 643, 643), rate("water", 643, 840, 90.5)};
    QVERIFY(m_wrk->updateRates(first, -1));
    const QStringList before = dump(*m_db);

    refuse(QStringLiteral("rates"), operation);
    RateList second = {rate("gas", 643, 643)};
    QVERIFY(!m_wrk->updateRates(second, -1));
    QCOMPARE(dump(*m_db), before);
    // The message for a failed delete carries no statement and ends with the quotation mark after
    // the driver's text. expectError cannot demand that, since without a suffix it leaves the end
    // unchecked, so this case is checked by hand.
    if (operation == QLatin1String("DELETE")) {
        const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(
            DbFixture::message(updateRatesSignature, QStringLiteral("Error delete rates from active user: \""))));
        QVERIFY(errors.first().endsWith(QLatin1Char('"')));
    } else {
        expectError(updateRatesSignature, QStringLiteral("Error insert rates: "),
                    QStringLiteral("INSERT INTO rates (providerId, provCurr, provRate, dealerCurr, dealerRate, "
                                   "userId, currForSend) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    }
}

void TestSqliteWrkCatalogue::providersWithoutCommissionAreSwitchedOff()
{
    ProviderList providers = {provider("gas"), provider("mts"), provider("water")};
    QVERIFY(m_wrk->updateProvider(providers, 1));
    QVERIFY(m_wrk->updateProvider(providers, 2));
    CommissionList forFirst = {commission("mts", 1)};
    QVERIFY(m_wrk->updateCommission(forFirst, 1));
    // The second operator's commission for water does not count for the first.
    CommissionList forSecond = {commission("water", 1)};
    QVERIFY(m_wrk->updateCommission(forSecond, 2));

    // The call takes no operator and works on the active one. Operator 1 keeps only mts; operator
    // 2 has no commission for gas and mts either, yet none of its flags may change.
    QVERIFY(m_wrk->disableNoCommissionProviders());
    QCOMPARE(activeFlags(1), QStringList({"gas|0", "mts|1", "water|0"}));
    QCOMPARE(activeFlags(2), QStringList({"gas|1", "mts|1", "water|1"}));
}

void TestSqliteWrkCatalogue::providersWithAnUnfitRateAreSwitchedOff_data()
{
    QTest::addColumn<bool>("strict");
    // The expected flags follow from comparing the provider's currency with dealerCurr in the
    // plain check: p1 has 643 against 840 and goes off, p3 has 840 on both sides and stays. p5 has
    // no rate row to join with, so there is nothing that could rule it out.
    QTest::addColumn<QStringList>("flags");

    // p1: dealer currency 840 against a rouble provider; p2: sent in dollars;
    // p3: a dollar provider for a rouble operator; p4 fits; p5 has no rate.
    QTest::newRow("plain") << false << QStringList{"p1|0", "p2|1", "p3|1", "p4|1", "p5|1"};
    // The strict check also looks at the operator's own currency, 643. p2 matches it with its
    // dealer currency but is sent in 840, and p3 has 840 throughout, so both go off; p4 has 643
    // everywhere.
    QTest::newRow("strict") << true << QStringList{"p1|0", "p2|0", "p3|0", "p4|1", "p5|1"};
}

void TestSqliteWrkCatalogue::providersWithAnUnfitRateAreSwitchedOff()
{
    QFETCH(bool, strict);
    QFETCH(QStringList, flags);

    ProviderList providers = {provider("p1"), provider("p2"), provider("p3"), provider("p4"), provider("p5")};
    // This is p3, the one provider here that is not in roubles.
    providers[2].currencyId = 840;
    QVERIFY(m_wrk->updateProvider(providers, 1));
    QVERIFY(m_wrk->updateProvider(providers, 2));
    RateList rates = {rate("p1", 840, 643), rate("p2", 643, 840), rate("p3", 840, 840), rate("p4", 643, 643)};
    QVERIFY(m_wrk->updateRates(rates, 1));
    // The second operator's rates would switch off everything: they are not
    // the active operator's and decide nothing.
    RateList unfit = {rate("p4", 978, 978), rate("p5", 978, 978)};
    QVERIFY(m_wrk->updateRates(unfit, 2));

    QVERIFY(m_wrk->disableNoRateProviders(strict));
    QCOMPARE(activeFlags(1), flags);
    QCOMPARE(activeFlags(2), QStringList({"p1|1", "p2|1", "p3|1", "p4|1", "p5|1"}));
}

void TestSqliteWrkCatalogue::strictCheckNeedsTheOperatorsCurrency()
{
    // Operator 9 is not among the accounts given to the fixture, so its currency cannot be looked
    // up, though providers and rates can be stored for it and it can be made active.
    ProviderList providers = {provider("p1")};
    QVERIFY(m_wrk->updateProvider(providers, 9));
    RateList rates = {rate("p1", 643, 643)};
    QVERIFY(m_wrk->updateRates(rates, 9));
    QVERIFY(m_wrk->setActiveUser(9));
    // Drops what the preparation logged, so the message looked for below can only come from the
    // check itself.
    m_db->clearLog();

    // Without the operator's currency the strict check gives up before it changes a flag: p1 stays
    // active, and the call reports failure instead of treating the provider as unfit.
    QVERIFY(!m_wrk->disableNoRateProviders(true));
    QCOMPARE(activeFlags(9), QStringList({"p1|1"}));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT)
                .contains(DbFixture::message(disableNoRateSignature,
                                             QStringLiteral("Error update prvUser: not found user '9'"))));
    // The plain check does not need it.
    QVERIFY(m_wrk->disableNoRateProviders(false));
    QCOMPARE(activeFlags(9), QStringList({"p1|1"}));
}

void TestSqliteWrkCatalogue::failedDisablingIsLogged_data()
{
    QTest::addColumn<bool>("commission");

    QTest::newRow("no commission") << true;
    QTest::newRow("no rate") << false;
}

void TestSqliteWrkCatalogue::failedDisablingIsLogged()
{
    QFETCH(bool, commission);

    ProviderList providers = {provider("p1")};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    // Refuses updates only, and the links were inserted before it. p1 has no commission, and in
    // the other case gets a rate that does not fit, so the check has a row to update and the
    // trigger fires.
    refuse(QStringLiteral("prvUser"), QStringLiteral("UPDATE"));

    if (commission) {
        QVERIFY(!m_wrk->disableNoCommissionProviders());
        const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
        QCOMPARE(errors.size(), 1);
        // This message has "error in query: " before the driver's text and no quotation mark right
        // after its prefix, so expectError would not find it.
        QVERIFY(errors.first().startsWith(DbFixture::message(
            disableNoCommissionSignature, QStringLiteral("Error disableNoCommissionProviders: error in query: "
                                                         "refused by the test"))));
    } else {
        // A dealer currency of 840 against a provider in roubles; without this row the statement
        // would match no provider and succeed.
        RateList rates = {rate("p1", 840, 643)};
        QVERIFY(m_wrk->updateRates(rates, -1));
        QVERIFY(!m_wrk->disableNoRateProviders(false));
        expectError(disableNoRateSignature, QStringLiteral("Error update prvUser: "),
                    QStringLiteral("UPDATE prvUser SET active=0 WHERE userId=? AND providerId IN (SELECT "
                                   "provider.providerId FROM provider JOIN rates ON rates.providerId="
                                   "provider.providerId WHERE rates.userId=? AND provider.currencyId<>"
                                   "rates.dealerCurr)"));
    }
    QCOMPARE(activeFlags(1), QStringList({"p1|1"}));
}

void TestSqliteWrkCatalogue::cachedProviderIsReadOnce()
{
    ProviderList providers = {provider("mts")};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    QCOMPARE(m_wrk->getProvider("mts", -1).name, QStringLiteral("Provider mts"));

    // Written straight to the table, past the worker. The old name coming back next shows that the
    // second read did not reach the database.
    QVERIFY(m_db->exec("static", "UPDATE provider SET name='Changed behind the worker'"));
    QCOMPARE(m_wrk->getProvider("mts", -1).name, QStringLiteral("Provider mts"));
    // Another operator's view is never cached.
    QVERIFY(m_wrk->updateProvider(providers, 2));
    // Storing the list for operator 2 put the sample name back into the shared provider row, so
    // the change has to be made a second time.
    QVERIFY(m_db->exec("static", "UPDATE provider SET name='Changed behind the worker'"));
    QCOMPARE(m_wrk->getProvider("mts", 2).name, QStringLiteral("Changed behind the worker"));
}

void TestSqliteWrkCatalogue::cacheIsEmptiedAfterEveryChange_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("provider list") << Change::ProviderList;
    QTest::newRow("commissions") << Change::Commissions;
    QTest::newRow("rates") << Change::Rates;
    QTest::newRow("groups") << Change::Groups;
    QTest::newRow("logos") << Change::Logos;
    QTest::newRow("no commission") << Change::NoCommission;
    QTest::newRow("no rate") << Change::NoRate;
}

void TestSqliteWrkCatalogue::cacheIsEmptiedAfterEveryChange()
{
    QFETCH(Change, change);

    ProviderList providers = {provider("mts"), provider("water")};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    CommissionList commissions = {commission("mts", 1), commission("water", 2)};
    QVERIFY(m_wrk->updateCommission(commissions, -1));
    RateList rates = {rate("mts", 643, 643)};
    QVERIFY(m_wrk->updateRates(rates, -1));

    // This read fills the cache. Without it the later read would go to the database in any case
    // and the test would prove nothing.
    const Provider cached = m_wrk->getProvider("mts", -1);
    QVERIFY(cached.active);
    QCOMPARE(cached.commission.percent, 1.0);

    ProviderList relisted = {provider("mts")};
    relisted[0].name = QStringLiteral("Provider mts");
    CommissionList otherCommissions = {commission("mts", 4)};
    RateList otherRates = {rate("mts", 643, 643, 2.0)};
    // Group 10 is the group of a sample provider when none is given, so its new name has to appear
    // inside the provider that is read later.
    GroupList groups = {group(10, "Renamed group")};
    LogoList logos = {logo("mts", true)};
    bool done = false;
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // to a new one. A value without a case would leave done false and fail the check after the
    // switch.
    switch (change) {
    case Change::ProviderList:
        done = m_wrk->updateProvider(relisted, -1);
        break;
    case Change::Commissions:
        done = m_wrk->updateCommission(otherCommissions, -1);
        break;
    case Change::Rates:
        done = m_wrk->updateRates(otherRates, -1);
        break;
    case Change::Groups:
        done = m_wrk->updateGroup(groups);
        break;
    case Change::Logos:
        done = m_wrk->updateLogos(logos);
        break;
    case Change::NoCommission:
        // Removing the row by hand gives the check a provider to switch off; done through
        // updateCommission it would empty the cache by itself and hide whether the check does so.
        QVERIFY(m_db->exec("static", "DELETE FROM commission WHERE providerId='mts'"));
        done = m_wrk->disableNoCommissionProviders();
        break;
    case Change::NoRate:
        // Sets the dealer currency to 840 against the provider's 643, again past the worker, so
        // that the plain check switches mts off and is the one call that can empty the cache.
        QVERIFY(m_db->exec("static", "UPDATE rates SET dealerCurr=840 WHERE providerId='mts'"));
        done = m_wrk->disableNoRateProviders(false);
        break;
    }
    QVERIFY(done);
    // A change made beside the worker shows only when the provider is read again.
    QVERIFY(m_db->exec("static", "UPDATE provider SET name='Read again' WHERE providerId='mts'"));

    const Provider read = m_wrk->getProvider("mts", -1);
    QCOMPARE(read.name, QStringLiteral("Read again"));
    switch (change) {
    case Change::Commissions:
        QCOMPARE(read.commission.percent, 4.0);
        break;
    case Change::Rates:
        QCOMPARE(read.rate.dealerRate, 2.0);
        break;
    case Change::Groups:
        QCOMPARE(read.groups.size(), 1);
        QCOMPARE(read.groups.first().name, QStringLiteral("Renamed group"));
        break;
    case Change::NoCommission:
    case Change::NoRate:
        // Both checks leave mts inactive. In the rate case its commission of 1 percent is still in
        // the table, so the 0.0 expected there means that an inactive provider is read without its
        // commission.
        QVERIFY(!read.active);
        QCOMPARE(read.commission.percent, 0.0);
        break;
    // For a new provider list and for new logos, the name read above is the whole proof.
    default:
        break;
    }
}

void TestSqliteWrkCatalogue::failedUpdateKeepsTheCache()
{
    ProviderList providers = {provider("mts")};
    QVERIFY(m_wrk->updateProvider(providers, -1));
    // Puts the provider with its 2 fields into the cache before anything fails.
    QCOMPARE(m_wrk->getProvider("mts", -1).fields.size(), 2);

    // Nothing changed, so the cached provider is still the stored one.
    refuse(QStringLiteral("payField"));
    // Serves as a marker: if the failed update emptied the cache, the next read would return this
    // name. The refused list has 4 fields, so a count of 2 also rules out the new data.
    QVERIFY(m_db->exec("static", "UPDATE provider SET name='Changed behind the worker'"));
    ProviderList next = {provider("mts", 4)};
    QVERIFY(!m_wrk->updateProvider(next, -1));
    const Provider read = m_wrk->getProvider("mts", -1);
    QCOMPARE(read.name, QStringLiteral("Provider mts"));
    QCOMPARE(read.fields.size(), 2);
}

void TestSqliteWrkCatalogue::catalogueOfTenThousandProviders()
{
    // The smallest bound-parameter limit SQLite has been built with: a
    // statement that binds more fails to prepare.
    const QVariant handle = QSqlDatabase::database(QStringLiteral("static"), false).driver()->handle();
    // The handle is a QVariant holding a raw pointer, and the cast on the next line is valid only
    // for this type; another driver would fail here rather than be read as an SQLite connection.
    QCOMPARE(handle.typeName(), "sqlite3*");
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    // The limit applies to this one connection and to statements prepared from now on. A statement
    // with a placeholder per ID has to be split: 10000 IDs need at least 11 parts of 999, and the
    // 12000 logos at least 13.
    sqlite3_limit(connection, SQLITE_LIMIT_VARIABLE_NUMBER, 999);

    const int count = 10000;
    ProviderList providers;
    GroupList groups;
    LogoList logos;
    CommissionList commissions;
    RateList rates;
    providers.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Padding to five digits, as in prv00042, makes the order of the IDs as text the same as
        // their order as numbers. The comparison by index further down needs this if the list
        // comes back sorted by ID.
        const QString id = QStringLiteral("prv%1").arg(i, 5, 10, QLatin1Char('0'));
        // Five fields each, and groups from 100 to 2099, so five providers share a group: number
        // 2345 falls into group 445.
        providers.append(provider(id, 5, 100 + i % 2000));
        commissions.append(commission(id, 1 + i % 3));
        rates.append(rate(id, 643, 643, 1 + (i % 5) / 10.0));
        logos.append(logo(id, true));
    }
    for (int i = 0; i < 2000; ++i) {
        // The parents are groups 1 to 10, which are not in the list themselves, so links are
        // stored to groups that have no row of their own. Group 123 comes from i = 23 and gets
        // parent 4.
        groups.append(group(100 + i, QStringLiteral("Group %1").arg(i), {1 + i % 10}));
        logos.append(logo(QString::number(100 + i), false));
    }

    // Twice: the second run replaces a whole catalogue of the same size.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(m_wrk->updateProvider(providers, -1));
        QVERIFY(m_wrk->updateGroup(groups));
        QVERIFY(m_wrk->updateLogos(logos));
        QVERIFY(m_wrk->updateCommission(commissions, -1));
        QVERIFY(m_wrk->updateRates(rates, -1));
        // Neither check may switch anything off here: each provider has a commission, and its rate
        // is in 643 throughout. The active flags are read back below.
        QVERIFY(m_wrk->disableNoCommissionProviders());
        QVERIFY(m_wrk->disableNoRateProviders(true));
    }
    QVERIFY2(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty(),
             qPrintable(m_db->messages(Log4Qt::Level::ERROR_INT).join('\n')));
    // After two runs the counts are still those of one list, 10000 providers and 50000 fields;
    // rows left from the first run would raise them.
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM provider"), QString::number(count));
    QCOMPARE(m_db->value("static", "SELECT count(*) FROM payField"), QString::number(count * 5));

    const ProviderList read = m_wrk->getProviderList(-1);
    QCOMPARE(read.size(), count);
    for (int i = 0; i < count; ++i) {
        const Provider &expected = providers.at(i);
        // Compares by position, so the list must come back in the order of the IDs built above,
        // with nothing missing or repeated.
        const Provider &actual = read.at(i);
        QCOMPARE(actual.providerId, expected.providerId);
        QCOMPARE(actual.name, expected.name);
        QVERIFY(actual.active);
        QCOMPARE(actual.fields.size(), 5);
        for (int f = 0; f < 5; ++f) {
            QCOMPARE(actual.fields.at(f).name, expected.fields.at(f).name);
            QCOMPARE(actual.fields.at(f).maxLength, expected.fields.at(f).maxLength);
            QCOMPARE(actual.fields.at(f).variants.size(), expected.fields.at(f).variants.size());
        }
        QCOMPARE(actual.paySchemas, expected.paySchemas);
        QCOMPARE(actual.groups.size(), 1);
        QCOMPARE(actual.groups.first().groupId, expected.groups.first().groupId);
        // Works the parent out again from the group ID with the formula used when the group was
        // made: for group 123 it is 1 + 23 % 10 = 4.
        QCOMPARE(actual.groups.first().parents, QList<int>({1 + (actual.groups.first().groupId - 100) % 10}));
        QCOMPARE(actual.tags.size(), 1);
        QCOMPARE(actual.commission.percent, commissions.at(i).percent);
        QCOMPARE(actual.rate.dealerRate, rates.at(i).dealerRate);
    }

    // In spite of its name the call returns the group logos too, hence 10000 and 2000.
    QCOMPARE(m_wrk->getProviderLogos(-1).size(), count + 2000);
    // An empty list of IDs asks for all groups. The parents 1 to 10 are not counted, as they exist
    // only in links.
    QCOMPARE(m_wrk->getGroup(QStringList(), -1).size(), 2000);
    QCOMPARE(m_wrk->getProviderIdsByScheme({QStringLiteral("MTS")}, -1).size(), count);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included in this source because the class with Q_OBJECT is defined here and not in a header.
QTEST_GUILESS_MAIN(TestSqliteWrkCatalogue)
#include "tst_sqlitewrkcatalogue.moc"
