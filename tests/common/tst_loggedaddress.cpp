/*
 * Checks the two ways in which an address is made fit for a log. LoggedAddress::of() turns a QUrl
 * into text without its query, and LoggedAddress::scrub() takes the query out of a longer text,
 * given the address that was asked. Both tests are tables of input and exact expected output, so a
 * change to the surrounding words fails as well.
 */
#include <common/loggedaddress.h>

#include <QtTest>

// Addresses in logs and messages lose their query, however it is spelt.
class TestLoggedAddress : public QObject
{
    Q_OBJECT

private slots:
    void addressWithoutQuery_data();
    void addressWithoutQuery();
    void textLosesTheQuery_data();
    void textLosesTheQuery();
};

void TestLoggedAddress::addressWithoutQuery_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("logged");

    QTest::newRow("query") << "https://check.example/api/checkPassport?key=K&passportNumber=4510+123456"
                           << "https://check.example/api/checkPassport";
    QTest::newRow("no query") << "http://127.0.0.1:8080/gate/pay" << "http://127.0.0.1:8080/gate/pay";
    // The fragment comes after the query in an address, so cutting everything from the question
    // mark on would lose "#top".
    QTest::newRow("fragment stays") << "http://host/a?key=K#top" << "http://host/a#top";
}

void TestLoggedAddress::addressWithoutQuery()
{
    QFETCH(QString, address);
    QFETCH(QString, logged);
    QCOMPARE(LoggedAddress::of(QUrl(address)), logged);
}

void TestLoggedAddress::textLosesTheQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("scrubbed");

    // The query holds letters outside ASCII, so its readable and its percent-encoded form differ,
    // and scrub() has to recognise both.
    const QString address = QStringLiteral("http://127.0.0.1:81/ordalis/fizBankr?key=K3y&q=Иванов+Ivan++1980-02-01");
    const QString encoded = QUrl(address).toString(QUrl::FullyEncoded);
    QTest::newRow("Qt's error text") << "Error transferring " + address + " - server replied: Not Found" << address
                                     << "Error transferring http://127.0.0.1:81/ordalis/fizBankr - server replied: Not Found";
    QTest::newRow("encoded address") << "Error transferring " + encoded + " - server replied: Bad Gateway" << address
                                     << "Error transferring http://127.0.0.1:81/ordalis/fizBankr - server replied: Bad Gateway";
    // Here the text has neither scheme nor host, so the query can be found only by comparing with
    // the given address. The closing tag right after it must survive.
    QTest::newRow("a page naming the path and query")
        << "<p>No such page: /ordalis/fizBankr?" + QUrl(address).query(QUrl::FullyEncoded) + "</p>" << address
        << "<p>No such page: /ordalis/fizBankr</p>";
    // No address is given, yet a complete address in the text still loses its query.
    QTest::newRow("another absolute address") << "moved to https://mirror.example/x?key=K3y&q=a" << QString()
                                              << "moved to https://mirror.example/x";
    QTest::newRow("nothing to take out") << "Connection refused" << address << "Connection refused";
}

void TestLoggedAddress::textLosesTheQuery()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, scrubbed);
    QCOMPARE(LoggedAddress::scrub(text, QUrl(address)), scrubbed);
}

QTEST_MAIN(TestLoggedAddress)

#include "tst_loggedaddress.moc"
