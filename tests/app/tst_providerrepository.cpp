/*
 * Checks ProviderRepository over a real SQLite worker: which providers it loads, how filters,
 * groups, ids and schemes select among them, and how a refresh replaces them. init() writes the
 * same five providers before each test, because one test stores a changed catalogue in the shared
 * database. Each test then builds its own repository, which has its providers as soon as it is
 * constructed. A refresh is a handshake: updateDataSource() emits a request carrying a callback, a
 * listener keeps it, and its later answer decides whether the providers are read again before
 * dataSourceUpdated is emitted.
 */
#include "catalogueids.h"
#include "providerrepository.h"
#include "servicesetup.h"

#include <logging/personaldata.h>

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// The database is opened for this operator and stored priorities are read back under the same id,
// so both uses must agree.
const int operatorId = 5;

using CatalogueIds::ids;
using ServiceSetup::provider;

// The water provider, with a list field of the periods paid for.
Provider waterProvider()
{
    // Groups 30 and 10 are the ones "beeline" lists as 10 and 30; the reversed order lets the
    // group test show that the first mention decides.
    Provider water = provider(QStringLiteral("water"), {QStringLiteral("default")}, {30, 10});
    Field period;
    period.name = QStringLiteral("period");
    period.caption = QStringLiteral("Period");
    period.type = QStringLiteral("list");
    period.variants = {Attribute(QStringLiteral("1"), QStringLiteral("Текущий месяц")),
                       Attribute(QStringLiteral("24"), QStringLiteral("Задолженность за два года"))};
    // The second entry's text is used again, word for word, by the masking test.
    water.appendField(period);
    return water;
}

// The signed-in operator's catalogue: groups 10 and 20 shared, a provider of
// no group, an inactive one, and ids and schemes in other letter case.
ProviderList catalogue()
{
    // The order counts: tests expect "beeline" at index 1, "closed" at 3 and "water" at 4, and the
    // refresh test removes index 1. "RSB" must also stay ahead of "card2", whose scheme differs
    // from its own in letter case alone.
    return {provider(QStringLiteral("RSB"), {QStringLiteral("CardTransfer")}, {20}),
            provider(QStringLiteral("beeline"), {QStringLiteral("mts")}, {10, 30}),
            provider(QStringLiteral("card2"), {QStringLiteral("cardtransfer")}, {20}),
            provider(QStringLiteral("closed"), {QStringLiteral("default")}, {40}),
            waterProvider()};
}

// Lets inactive providers through as well, so a test can tell a provider that is filtered out from
// one that is not there.
const ProviderFilter everyProvider = [](const Provider&) { return true; };
const ProviderFilter activeProvider = [](const Provider& p) { return p.active; };

// Plays the start-up's listener: keeps the callback, answers later.
class UpdateListener : public QObject
{
public:
    explicit UpdateListener(ProviderRepository* repository)
    {
        // The direct connection runs the lambda inside updateDataSource(), so the callback is set
        // by the time that call returns. A second request overwrites the first callback. With the
        // listener as context, the connection ends when the listener is destroyed.
        connect(repository, &ProviderRepository::dateSourceUpdateRequested, this,
                [this](std::function<void(bool)> received) { callback = received; }, Qt::DirectConnection);
    }

    std::function<void(bool)> callback;
};

} // namespace

// The provider repository over the program's database worker, with the test
// payment schemes registered.
class TestProviderRepository : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metaObject();
    void loadsOperatorProviders();
    void providerNamesAndIdsAreTheProgramsOwn();
    void installedSchemesIgnoreCase();
    void listsFollowTheFilter();
    void groupsOnceInFirstOrder();
    void providerByIdIgnoresCase();
    void providerBySchemeKeepsCase();
    void priorityRaisedInMemoryUntilRefresh();
    void failedRefreshKeepsProviders();
    void refreshWithoutListenerDoesNothing();
    void callbackOutlivingRepositoryIsHarmless();

private:
    // Declared before m_db and therefore destroyed after it, so the fixture's files outlast this
    // class's hold on the database worker.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
};

void TestProviderRepository::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
    // QSignalSpy stores signal arguments as QVariant, which needs the callback's type to be known
    // to the meta-object system.
    qRegisterMetaType<std::function<void(bool)>>();
}

void TestProviderRepository::init()
{
    // The last argument names the providers to be stored as inactive; "closed" is the one that
    // activeProvider drops.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), catalogue(), {QStringLiteral("closed")}));
}

void TestProviderRepository::metaObject()
{
    // The start-up connects the request by its signature.
    const QMetaObject& meta = ProviderRepository::staticMetaObject;
    // Skips the methods inherited from QObject. The indexes that follow depend on the order of
    // declaration in the class, so moving or inserting a signal there breaks these checks.
    const int offset = meta.methodOffset();
    QCOMPARE(meta.method(offset).methodSignature(), QByteArray("dataSourceUpdated(bool)"));
    QCOMPARE(meta.method(offset + 1).methodSignature(),
             QByteArray("dateSourceUpdateRequested(std::function<void(bool)>)"));
    QCOMPARE(meta.method(offset + 2).methodSignature(), QByteArray("updateDataSource()"));

    ProviderRepository repository(m_db.data());
    // The spy is given the signature as text, the way a string-based connection would, so a
    // different spelling of the argument type makes it invalid.
    QSignalSpy requested(&repository, SIGNAL(dateSourceUpdateRequested(std::function<void(bool)>)));
    QVERIFY(requested.isValid());
    repository.updateDataSource();
    QCOMPARE(requested.count(), 1);
    QVERIFY(requested.first().first().value<std::function<void(bool)>>());
}

void TestProviderRepository::loadsOperatorProviders()
{
    // No refresh is requested here: construction alone has to load the catalogue.
    ProviderRepository repository(m_db.data());
    const ProviderList providers = repository.getProviderList(everyProvider);
    QCOMPARE(ids(providers), (QStringList{QStringLiteral("RSB"), QStringLiteral("beeline"), QStringLiteral("card2"),
                                          QStringLiteral("closed"), QStringLiteral("water")}));
    QCOMPARE(providers.at(1).name, QStringLiteral("Provider beeline"));
    QCOMPARE(providers.at(1).paySchemas, QStringList{QStringLiteral("mts")});
    QVERIFY(!providers.at(3).active);
    QVERIFY(providers.at(4).active);
}

// A gateway that names a provider in an answer ("Utility=…", the provider
// a check leads to: "affiliation.provider=…") tells no customer's value, nor
// does a request that sends a list field's entry: the names, ids and the
// entries' texts are never remembered for masking.
void TestProviderRepository::providerNamesAndIdsAreTheProgramsOwn()
{
    // Nothing is called on this object; it is built because loading the providers is what marks
    // their names, ids and list entries as the program's own.
    ProviderRepository repository(m_db.data());
    QVERIFY(Log4Qt::PersonalData::isOwn(QStringLiteral("Provider beeline")));
    QVERIFY(Log4Qt::PersonalData::isOwn(QStringLiteral("beeline")));
    // The attempt to remember them must have no effect, even for a name in other letter case, so
    // mask() has to return the sentence unchanged.
    Log4Qt::PersonalData::remember(QStringList{QStringLiteral("PROVIDER WATER"), QStringLiteral("beeline"),
                                               QStringLiteral("Задолженность за два года")});
    QCOMPARE(Log4Qt::PersonalData::mask(QStringLiteral("Paid to Provider water; start paying for provider beeline; "
                                                       "period: Задолженность за два года, отчёт за 2 года")),
             QStringLiteral("Paid to Provider water; start paying for provider beeline; "
                            "period: Задолженность за два года, отчёт за 2 года"));
}

void TestProviderRepository::installedSchemesIgnoreCase()
{
    ProviderRepository repository(m_db.data());
    QVERIFY(repository.hasPayScheme(QStringLiteral("mts")));
    QVERIFY(repository.hasPayScheme(QStringLiteral("MTS")));
    QVERIFY(repository.hasPayScheme(QStringLiteral("Default")));
    // No provider in the catalogue uses this scheme, so the answer comes from the loaded schemes
    // and not from the stored providers.
    QVERIFY(repository.hasPayScheme(QStringLiteral("notaprocess")));
    QVERIFY(!repository.hasPayScheme(QStringLiteral("velmont")));
    QVERIFY(!repository.hasPayScheme(QStringLiteral("database")));
    QVERIFY(!repository.hasPayScheme(QString()));
}

void TestProviderRepository::listsFollowTheFilter()
{
    ProviderRepository repository(m_db.data());
    QCOMPARE(ids(repository.getProviderList(activeProvider)),
             (QStringList{QStringLiteral("RSB"), QStringLiteral("beeline"), QStringLiteral("card2"),
                          QStringLiteral("water")}));
    // Membership counts wherever the group stands in a provider's list: "beeline" has 10 first,
    // "water" has it second.
    QCOMPARE(ids(repository.getProviderList(10, activeProvider)),
             (QStringList{QStringLiteral("beeline"), QStringLiteral("water")}));
    // The only provider of its group passes no filter: the group is empty.
    QVERIFY(repository.getProviderList(40, activeProvider).isEmpty());
    QCOMPARE(ids(repository.getProviderList(40, everyProvider)), QStringList{QStringLiteral("closed")});
    QVERIFY(repository.getProviderList(99, everyProvider).isEmpty());

    // The group is tested first: the filter sees only the group's providers.
    QStringList asked;
    repository.getProviderList(20, [&asked](const Provider& p) {
        asked << p.providerId;
        return true;
    });
    QCOMPARE(asked, (QStringList{QStringLiteral("RSB"), QStringLiteral("card2")}));
}

void TestProviderRepository::groupsOnceInFirstOrder()
{
    ProviderRepository repository(m_db.data());
    // "RSB" brings 20, "beeline" 10 and then 30, "card2" repeats 20, "closed" adds 40, and "water"
    // repeats 30 and 10, which gives 20, 10, 30, 40. Without the inactive "closed", group 40
    // disappears.
    QCOMPARE(ids(repository.getGroupList(everyProvider)), (QList<int>{20, 10, 30, 40}));
    QCOMPARE(ids(repository.getGroupList(activeProvider)), (QList<int>{20, 10, 30}));
    const GroupList groups = repository.getGroupList(activeProvider);
    QCOMPARE(groups.first().name, QStringLiteral("Group 20"));
    QVERIFY(repository.getGroupList([](const Provider&) { return false; }).isEmpty());
}

// A lookup that finds nothing returns a provider with an empty providerId. One refused by the
// filter looks the same as an unknown one, so callers have to test the id. A match keeps the
// stored spelling: "rsb" yields "RSB".
void TestProviderRepository::providerByIdIgnoresCase()
{
    ProviderRepository repository(m_db.data());
    QCOMPARE(repository.getProviderById(QStringLiteral("rsb"), activeProvider).providerId, QStringLiteral("RSB"));
    QCOMPARE(repository.getProviderById(QStringLiteral("WATER"), activeProvider).name, QStringLiteral("Provider water"));
    QVERIFY(repository.getProviderById(QStringLiteral("closed"), activeProvider).providerId.isEmpty());
    QCOMPARE(repository.getProviderById(QStringLiteral("closed"), everyProvider).providerId, QStringLiteral("closed"));
    QVERIFY(repository.getProviderById(QStringLiteral("gone"), everyProvider).providerId.isEmpty());
}

void TestProviderRepository::providerBySchemeKeepsCase()
{
    ProviderRepository repository(m_db.data());
    // "RSB" comes first with "CardTransfer", so a lookup that ignored case would return it here in
    // place of "card2".
    QCOMPARE(repository.getProviderByScheme(QStringLiteral("cardtransfer"), everyProvider).providerId,
             QStringLiteral("card2"));
    QCOMPARE(repository.getProviderByScheme(QStringLiteral("CardTransfer"), everyProvider).providerId,
             QStringLiteral("RSB"));
    QVERIFY(repository.getProviderByScheme(QStringLiteral("banktransfer"), everyProvider).providerId.isEmpty());

    // The filter is asked only about providers that list the scheme.
    QStringList asked;
    // "closed" lists the scheme but is refused as inactive, and the search goes on to "water"; the
    // other three providers are not offered to the filter.
    const Provider found = repository.getProviderByScheme(QStringLiteral("default"), [&asked](const Provider& p) {
        asked << p.providerId;
        return p.active;
    });
    QCOMPARE(found.providerId, QStringLiteral("water"));
    QCOMPARE(asked, (QStringList{QStringLiteral("closed"), QStringLiteral("water")}));
}

void TestProviderRepository::priorityRaisedInMemoryUntilRefresh()
{
    ProviderRepository repository(m_db.data());
    UpdateListener listener(&repository);
    QSignalSpy updated(&repository, &ProviderRepository::dataSourceUpdated);
    // Taken from the database, so the checks hold whatever priority the catalogue helper stores.
    const int stored = m_db->getProvider(QStringLiteral("water"), operatorId).priority;

    // The id is enough to name the provider to raise; the other fields stay at their defaults.
    Provider water;
    water.providerId = QStringLiteral("water");
    QVERIFY(repository.increasePriority(water));
    QVERIFY(repository.increasePriority(water));
    QCOMPARE(repository.getProviderById(QStringLiteral("water"), everyProvider).priority, stored + 2);
    QCOMPARE(m_db->getProvider(QStringLiteral("water"), operatorId).priority, stored);
    // Ids compare with their letter case here.
    Provider other;
    other.providerId = QStringLiteral("WATER");
    QVERIFY(!repository.increasePriority(other));

    repository.updateDataSource();
    QVERIFY(listener.callback);
    // The request alone reports nothing: the signal waits for the listener's answer.
    QCOMPARE(updated.count(), 0);
    listener.callback(true);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().first().toBool(), true);
    // The reload takes the stored value again, so both raises are lost.
    QCOMPARE(repository.getProviderById(QStringLiteral("water"), everyProvider).priority, stored);
}

void TestProviderRepository::failedRefreshKeepsProviders()
{
    ProviderRepository repository(m_db.data());
    UpdateListener listener(&repository);
    QSignalSpy updated(&repository, &ProviderRepository::dataSourceUpdated);

    // The gateway's new catalogue no longer has "beeline".
    ProviderList changed = catalogue();
    changed.removeAt(1);
    // Stored without a list of inactive ids, unlike in init(), which is why "closed" turns active
    // after the reload.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), changed));

    repository.updateDataSource();
    // The database already lacks "beeline", so finding it below proves that a failed answer leaves
    // the loaded providers alone while still being reported.
    listener.callback(false);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().first().toBool(), false);
    QVERIFY(!repository.getProviderById(QStringLiteral("beeline"), everyProvider).providerId.isEmpty());

    repository.updateDataSource();
    listener.callback(true);
    QCOMPARE(updated.count(), 2);
    QVERIFY(repository.getProviderById(QStringLiteral("beeline"), everyProvider).providerId.isEmpty());
    // Group 10 held "beeline" and "water"; "water" is left.
    QCOMPARE(repository.getProviderList(10, everyProvider).size(), 1);
    // "closed" is active now that its commission came.
    QVERIFY(repository.getProviderById(QStringLiteral("closed"), everyProvider).active);
}

void TestProviderRepository::refreshWithoutListenerDoesNothing()
{
    ProviderRepository repository(m_db.data());
    QSignalSpy updated(&repository, &ProviderRepository::dataSourceUpdated);
    repository.updateDataSource();
    // Lets queued events run first, so a report posted for later would be counted too.
    QCoreApplication::processEvents();
    QCOMPARE(updated.count(), 0);
}

void TestProviderRepository::callbackOutlivingRepositoryIsHarmless()
{
    // Declared outside the block, so the callback is still held after the repository has been
    // destroyed at its end.
    std::function<void(bool)> kept;
    {
        ProviderRepository repository(m_db.data());
        QObject::connect(&repository, &ProviderRepository::dateSourceUpdateRequested,
                         [&kept](std::function<void(bool)> callback) { kept = callback; });
        repository.updateDataSource();
    }
    QVERIFY(kept);
    // Both answers are tried, since success and failure may take different paths. There is no
    // result to compare: the test passes when both calls return.
    kept(true);
    kept(false);
}

QTEST_MAIN(TestProviderRepository)

#include "tst_providerrepository.moc"
