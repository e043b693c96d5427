#include <operationflow/abstractpaymentprocess.h>
#include <operationflow/receipttemplate.h>

#include <QtTest>

// The substitution rules of receipt templates, one replacement at a time and
// filled in one pass.
class TestReceiptTemplate : public QObject
{
    Q_OBJECT

private slots:
    void replaceOrRemoveTag_data();
    void replaceOrRemoveTag();
    void insertedTextIsNeverSearched();
    void removedLineTakesInsertedTextWithIt();
    void ignoringCase();
    void replaceAll();
    void replaceAllOrRemoveLines();
};

void TestReceiptTemplate::replaceOrRemoveTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("replaced") << "Sum: %%amount%%\nEnd\n" << "%%amount%%" << "10.00" << "Sum: 10.00\nEnd\n";
    QTest::newRow("first occurrence only")
        << "%%amount%%\n%%amount%%\n" << "%%amount%%" << "5" << "5\n%%amount%%\n";
    QTest::newRow("empty value removes the first line only")
        << "A\nx %%amount%% y\nB %%amount%%\n" << "%%amount%%" << "" << "A\nB %%amount%%\n";
    QTest::newRow("missing tag changes nothing") << "A\nB\n" << "%%amount%%" << "" << "A\nB\n";
    QTest::newRow("first line removed") << "%%INN%%\nrest\n" << "%%INN%%" << "" << "rest\n";
    QTest::newRow("last line without a break keeps the break before it")
        << "head\nmail %%supportEMail%%" << "%%supportEMail%%" << "" << "head\n";
    QTest::newRow("only line") << "%%supportEMail%%" << "%%supportEMail%%" << "" << "";
    QTest::newRow("carriage return belongs to the line")
        << "a\r\nmail %%supportEMail%%\r\nb\r\n" << "%%supportEMail%%" << "" << "a\r\nb\r\n";
    QTest::newRow("case counts") << "%%Amount%%\n" << "%%amount%%" << "1" << "%%Amount%%\n";
}

void TestReceiptTemplate::replaceOrRemoveTag()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    AbstractPaymentProcess::replaceOrRemoveTag(text, tag, value);
    QCOMPARE(text, expected);
}

void TestReceiptTemplate::insertedTextIsNeverSearched()
{
    ReceiptTemplate receipt(QStringLiteral("Provider: %%providerName%%\nSum: %%amount%%\n"));
    receipt.replaceOrRemoveTag(QStringLiteral("%%providerName%%"), QStringLiteral("Shop %%amount%% %%INN%%"));
    receipt.replaceOrRemoveTag(QStringLiteral("%%amount%%"), QStringLiteral("10.00"));
    // An empty value would remove the line of an occurrence inside the name.
    receipt.replaceOrRemoveTag(QStringLiteral("%%INN%%"), QString());
    QCOMPARE(receipt.text(), QStringLiteral("Provider: Shop %%amount%% %%INN%%\nSum: 10.00\n"));

    // Inserted text and template text never form a placeholder together.
    ReceiptTemplate joined(QStringLiteral("%%a%%amount%%\n"));
    joined.replaceOrRemoveTag(QStringLiteral("%%a%%"), QStringLiteral("%%"));
    joined.replaceOrRemoveTag(QStringLiteral("%%amount%%"), QStringLiteral("X"));
    QCOMPARE(joined.text(), QStringLiteral("%%amount%%\n"));
}

void TestReceiptTemplate::removedLineTakesInsertedTextWithIt()
{
    // Two placeholders on one line: the earlier empty one removes the line,
    // so the later one is no longer there.
    ReceiptTemplate receipt(QStringLiteral("%%supportPhone%% / %%supportEMail%%\nend\n"));
    receipt.replaceOrRemoveTag(QStringLiteral("%%supportPhone%%"), QString());
    receipt.replaceOrRemoveTag(QStringLiteral("%%supportEMail%%"), QStringLiteral("a@b.c"));
    QCOMPARE(receipt.text(), QStringLiteral("end\n"));

    // A multi-line value just before an empty placeholder keeps its lines:
    // only the placeholder's own line goes, and inserted text stays out of
    // every later search.
    ReceiptTemplate fields(QStringLiteral("%%fieldList%%%%INN%%\n%%amount%%\n"));
    fields.replaceOrRemoveTag(QStringLiteral("%%fieldList%%"), QStringLiteral("A: 1\nB: 2\n"));
    fields.replaceOrRemoveTag(QStringLiteral("%%INN%%"), QString());
    fields.replaceOrRemoveTag(QStringLiteral("%%amount%%"), QStringLiteral("%%INN%%"));
    QCOMPARE(fields.text(), QStringLiteral("A: 1\nB: 2\n%%INN%%\n"));
    fields.replaceOrRemoveTag(QStringLiteral("%%INN%%"), QStringLiteral("7"));
    QCOMPARE(fields.text(), QStringLiteral("A: 1\nB: 2\n%%INN%%\n"));
}

void TestReceiptTemplate::ignoringCase()
{
    ReceiptTemplate receipt(QStringLiteral("Sum %%AMOUNT%%\n"));
    receipt.replaceOrRemoveTag(QStringLiteral("%%amount%%"), QStringLiteral("3"), Qt::CaseInsensitive);
    QCOMPARE(receipt.text(), QStringLiteral("Sum 3\n"));
}

void TestReceiptTemplate::replaceAll()
{
    // Every occurrence in any letter case; an empty value keeps the lines;
    // a value holding the tag is not replaced again.
    ReceiptTemplate receipt(QStringLiteral("%%pin%% / %%PIN%%\n%%Pin%%\nend\n"));
    receipt.replaceAll(QStringLiteral("%%pin%%"), QStringLiteral("<%%pin%%>"), Qt::CaseInsensitive);
    QCOMPARE(receipt.text(), QStringLiteral("<%%pin%%> / <%%pin%%>\n<%%pin%%>\nend\n"));

    ReceiptTemplate emptied(QStringLiteral("a %%x%% b %%x%%\nend\n"));
    emptied.replaceAll(QStringLiteral("%%x%%"), QString());
    QCOMPARE(emptied.text(), QStringLiteral("a  b \nend\n"));
}

void TestReceiptTemplate::replaceAllOrRemoveLines()
{
    ReceiptTemplate filled(QStringLiteral("Head\nE-mail: %%supportEMail%%\nShop %%providerName%%\nMail %%SUPPORTEMAIL%%\nEnd"));
    filled.replaceAll(QStringLiteral("%%providerName%%"), QStringLiteral("says %%supportEMail%%"));
    filled.replaceAllOrRemoveLines(QStringLiteral("%%supportEMail%%"), QString(), Qt::CaseInsensitive);
    // Every line of the template that holds it goes; inserted text stays.
    QCOMPARE(filled.text(), QStringLiteral("Head\nShop says %%supportEMail%%\nEnd"));

    ReceiptTemplate given(QStringLiteral("E-mail: %%supportEMail%%\nMail %%supportEMail%%\n"));
    given.replaceAllOrRemoveLines(QStringLiteral("%%supportEMail%%"), QStringLiteral("help@example.com"));
    QCOMPARE(given.text(), QStringLiteral("E-mail: help@example.com\nMail help@example.com\n"));
}

QTEST_APPLESS_MAIN(TestReceiptTemplate)

#include "tst_receipttemplate.moc"
