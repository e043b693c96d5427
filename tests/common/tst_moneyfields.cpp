/*
 * Checks the register that says which fields of a payment scheme hold money. initTestCase()
 * declares one field for one scheme, and the other tests ask about it, first by scheme and field
 * name, then through whole providers that MoneyFields::mark() has gone over. The declarations are
 * shared state, so they have to be made before any of the questions.
 */
#include <common/moneyfields.h>
#include <common/provider.h>

#include <QtTest>

namespace {

// The fields always come in the same order, with "account" first; providerFieldsAreMarked() relies
// on that.
Provider providerWith(const QString &id, const QStringList &schemes)
{
    Provider provider;
    provider.providerId = id;
    provider.paySchemas = schemes;
    for (const char *name : {"account", "cs", "peni"}) {
        Field field;
        field.name = QString::fromLatin1(name);
        field.type = QStringLiteral("text");
        provider.fields.addField(field);
    }
    return provider;
}

} // namespace

// Which catalogue fields are money is said once, by the scheme that reads
// them, and every reader asks the same declaration.
class TestMoneyFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void schemeReadsFieldAsMoney_data();
    void schemeReadsFieldAsMoney();
    void providerFieldsAreMarked_data();
    void providerFieldsAreMarked();
};

void TestMoneyFields::initTestCase()
{
    // As the Ensp scheme declares its penalty; said twice, it is one field.
    MoneyFields::declare(QStringLiteral("ensp"), QStringLiteral("peni"));
    // The capitals show that scheme names are matched without regard to case. Field names are not:
    // "PENI" is expected to be no money field.
    MoneyFields::declare(QStringLiteral("ENSP"), QStringLiteral("peni"));
}

void TestMoneyFields::schemeReadsFieldAsMoney_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("money");

    QTest::newRow("the Ensp penalty") << "ensp" << "peni" << true;
    QTest::newRow("the scheme in capitals") << "ENSP" << "peni" << true;
    QTest::newRow("another field of Ensp") << "ensp" << "account" << false;
    QTest::newRow("the field name in capitals") << "ensp" << "PENI" << false;
    QTest::newRow("the same name in another scheme") << "default" << "peni" << false;
}

void TestMoneyFields::schemeReadsFieldAsMoney()
{
    QFETCH(QString, scheme);
    QFETCH(QString, field);
    QFETCH(bool, money);
    QCOMPARE(MoneyFields::isMoney(scheme, field), money);
}

void TestMoneyFields::providerFieldsAreMarked_data()
{
    QTest::addColumn<Provider>("provider");
    QTest::addColumn<QStringList>("money");

    QTest::newRow("paid by Ensp") << providerWith("203", {"ensp"}) << QStringList{"peni"};
    QTest::newRow("Ensp among its schemes") << providerWith("203", {"default", "ensp"}) << QStringList{"peni"};
    // A provider without schemes is matched by its own id, again regardless of case.
    QTest::newRow("its own scheme, by its id") << providerWith("Ensp", {}) << QStringList{"peni"};
    QTest::newRow("another scheme") << providerWith("202", {"default"}) << QStringList();
}

void TestMoneyFields::providerFieldsAreMarked()
{
    QFETCH(Provider, provider);
    QFETCH(QStringList, money);
    // A mark left from another provider goes too.
    provider.fields[0].money = true;
    MoneyFields::mark(provider);
    QStringList marked;
    for (const Field &field : qAsConst(provider.fields)) {
        if (field.money)
            marked << field.name;
        // Asking directly must agree with the mark on each field.
        QCOMPARE(MoneyFields::isMoney(provider, field.name), field.money);
    }
    QCOMPARE(marked, money);
}

QTEST_MAIN(TestMoneyFields)
#include "tst_moneyfields.moc"
