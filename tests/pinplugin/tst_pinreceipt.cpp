/*
 * Checks the receipt text PinScheme makes for a copy of a stored payment. storeSale() writes a
 * payment to the fixture's database and completes it with the given gateway attributes;
 * receiptOf() then asks the scheme for a copy by number and takes the text from the printReceipt
 * signal. The text also depends on the template file in the fixture's home folder, so a test that
 * needs its own wording calls writeTemplate() before receiptOf(). The run is built anew around
 * each test, which is why stored payments can be expected to start at number 1.
 */
#include "pintest.h"

#include <pin/pinscheme.h>

#include <common/abstractdb.h>
#include <common/printablepaymentreceipt.h>
#include <gatewire/paymentstatus.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;
using namespace PinTest;

namespace {

const QString secretPin = QStringLiteral("7314-0052-9981");

// The expected block opens with a line break, so a blank line parts it from what stands above.
// With "PIN:  2222\n" it gives a blank line, the heading and one PIN line; two vouchers repeat the
// heading.
QString block(const QString& lines)
{
    return QStringLiteral("\n   Voucher\n") + lines;
}

Attribute voucher(const QString& json)
{
    return Attribute(QStringLiteral("voucher"), json);
}

} // namespace

// The receipt of a voucher sale, read from the stored payment as a receipt
// copy does: a block per voucher the gateway returned, the placeholders in
// any letter case.
class TestPinReceipt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void voucherBlocks_data();
    void voucherBlocks();
    void placeholdersInAnyLetterCase();
    void noTemplateNoReceipt();
    void unsetContactLeavesNoEmptyLine();

private:
    // A completed sale of 100 and 5 of commission with these gateway
    // attributes; its number.
    qlonglong storeSale(const AttributeList& attributes);
    // The receipt text of a copy of the stored sale; empty when none came.
    QString receiptOf(qlonglong ptId);
    bool writeTemplate(const QString& text) const;

    // Replaced in init() and dropped in cleanup(), so settings, template and payments of one test
    // do not reach the next.
    QScopedPointer<SchemeRun<PinScheme>> m_run;
};

void TestPinReceipt::init()
{
    m_run.reset(new SchemeRun<PinScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    Provider provider = voucherProvider();
    // Without fields the receipt has no field lines, and voucherBlocks() can expect the voucher
    // blocks straight after the provider's name.
    provider.fields.clear();
    m_run->scheme->setProvider(provider);
}

void TestPinReceipt::cleanup()
{
    m_run.reset();
}

// Stores the payment as prepared first, then completes it the way a gateway status does, since the
// attributes arrive with that status. Either step failing gives -1, so callers check for a number
// above zero.
qlonglong TestPinReceipt::storeSale(const AttributeList& attributes)
{
    Payment payment;
    payment.userId = operatorId;
    payment.provider = m_run->scheme->provider();
    // The amount includes the commission: 105 with 5 of commission leaves 100 to pay, the three
    // sums placeholdersInAnyLetterCase() looks for.
    payment.amount = 105;
    payment.commission = 5;
    payment.stateId = PaymentStateCode::PsPrepared;
    const qlonglong ptId = m_run->fixture.db()->addPayment(payment);
    PaymentStatus status;
    status.ptId = ptId;
    status.state.code = PaymentStateCode::PsComplete;
    status.result.code = PaymentResultCode::Success;
    status.parameters = attributes;
    QList<PaymentStatus> statuses{status};
    if (ptId <= 0 || !m_run->fixture.db()->processPaymentStatuses(statuses, operatorId))
        return -1;
    return ptId;
}

QString TestPinReceipt::receiptOf(qlonglong ptId)
{
    // The spy must exist before copyRecipe() is called. Nothing waits afterwards, so a receipt
    // counts here if it is emitted during the call.
    QSignalSpy printed(m_run->scheme.data(), &AbstractPaymentProcess::printReceipt);
    Payment payment;
    // The payment handed over has a number, a user and the sums but no attributes, so a voucher in
    // the text must have been read from the database.
    payment.ptId = ptId;
    payment.userId = operatorId;
    payment.amount = 105;
    payment.commission = 5;
    m_run->scheme->copyRecipe(payment, true);
    return printed.isEmpty() ? QString() : printed.first().first().value<PrintablePaymentReceipt>().text;
}

// Replaces the whole template, as UTF-8. The file closes when the method returns, so the text is
// on disk before the scheme reads it.
bool TestPinReceipt::writeTemplate(const QString& text) const
{
    QFile file(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/check_payment.tmp")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

void TestPinReceipt::voucherBlocks_data()
{
    QTest::addColumn<AttributeList>("attributes");
    QTest::addColumn<QString>("blocks");

    // The JSON has the face value first and the PIN last. The block has its own order: airtime,
    // PIN, serial, expiry, then the instruction without a label. The face value is left out.
    QTest::newRow("order within a block")
        << AttributeList{voucher(QStringLiteral("{\"face\":\"100\",\"airtime\":\"100 min\",\"instruction\":\"Dial "
                                                "*100*PIN#\",\"expire\":\"31.12.2026\",\"serial\":\"S-77\","
                                                "\"PIN\":\"%1\"}")
                                     .arg(secretPin))}
        << block(QStringLiteral("airtime:  100 min\nPIN:  %1\nserial:  S-77\nexpire:  31.12.2026\nDial *100*PIN#\n")
                     .arg(secretPin));
    // Keys are matched without regard to case, but the label keeps the spelling of the reply:
    // "AIRTIME" stays in capitals and still comes first.
    QTest::newRow("keys known in any letter case, printed as they came")
        << AttributeList{voucher(QStringLiteral(
               "{\"Instruction\":\"Call 100\",\"Face\":\"50\",\"Expire\":\"01.01.2027\",\"AIRTIME\":\"60 min\"}"))}
        << block(QStringLiteral("AIRTIME:  60 min\nExpire:  01.01.2027\nCall 100\n"));
    // The attribute between the two is passed over and the name "VOUCHER" counts too. 2222 before
    // 1111 shows that the blocks are not sorted by content.
    QTest::newRow("two vouchers in attribute order")
        << AttributeList{voucher(QStringLiteral("{\"PIN\":\"2222\"}")),
                         Attribute(QStringLiteral("Customer"), QStringLiteral("Ivanov")),
                         Attribute(QStringLiteral("VOUCHER"), QStringLiteral("{\"PIN\":\"1111\"}"))}
        << block(QStringLiteral("PIN:  2222\n")) + block(QStringLiteral("PIN:  1111\n"));
    // Null, a number and a boolean keep their label with an empty value. The unfamiliar key "ok"
    // takes its place between PIN and serial.
    QTest::newRow("values that are no text")
        << AttributeList{voucher(QStringLiteral("{\"serial\":null,\"PIN\":1234,\"ok\":true}"))}
        << block(QStringLiteral("PIN:  \nok:  \nserial:  \n"));
    QTest::newRow("Cyrillic as written and escaped")
        << AttributeList{voucher(QStringLiteral("{\"instruction\":\"Наберите *100*ПИН# \\u0416\"}"))}
        << block(QStringLiteral("Наберите *100*ПИН# Ж\n"));
    // An array, an empty object and plain text give no block, and neither does valid JSON under
    // the name "vouchers": the attribute name has to match whole.
    QTest::newRow("no object with members")
        << AttributeList{voucher(QStringLiteral("[\"1234\"]")), voucher(QStringLiteral("{}")),
                         voucher(QStringLiteral("PIN 1234")), Attribute(QStringLiteral("vouchers"),
                                                                        QStringLiteral("{\"PIN\":\"1\"}"))}
        << QString();
}

void TestPinReceipt::voucherBlocks()
{
    QFETCH(AttributeList, attributes);
    QFETCH(QString, blocks);
    // Watching starts before the sale is stored, so messages from both storing and printing are
    // searched for the PIN.
    LogWatch logs;
    const qlonglong ptId = storeSale(attributes);
    QVERIFY(ptId > 0);

    QCOMPARE(receiptOf(ptId), QStringLiteral("Mobile vouchers\n") + blocks + QStringLiteral("\nAmount: 105.00 RUB\n"));
    QVERIFY(!logs.carries(secretPin));
}

void TestPinReceipt::placeholdersInAnyLetterCase()
{
    TestSupport::FakeSettings* settings = m_run->fixture.settings();
    settings->values.insert(SettingKey::DealerName, QStringLiteral("Dealer"));
    settings->values.insert(SettingKey::DealerInn, QStringLiteral("7701234567"));
    settings->values.insert(SettingKey::OfficeAddress, QStringLiteral("Office"));
    settings->values.insert(SettingKey::PointAddress, QStringLiteral("Point"));
    settings->values.insert(SettingKey::SupportEmail, QStringLiteral("help@example.com"));
    settings->values.insert(SettingKey::SupportPhone, QStringLiteral("8-800"));
    // An entered value is printed as it is, never taken for a placeholder.
    m_run->scheme->setProvider(withField(m_run->scheme->provider(), QStringLiteral("Code"), QStringLiteral("text"),
                                    QStringLiteral("%%amount%%")));
    // The bars keep neighbouring values apart, so an empty one still shows: the logo gives nothing
    // before the first bar. The amount appears in two spellings, and an unknown placeholder has to
    // stay as written.
    QVERIFY(writeTemplate(QStringLiteral(
        "%%PROVIDERLOGO%%|%%providername%%|%%FieldList%%|%%Amount%%|%%COMMISSION%%|%%topay%%|%%TransactionId%%|"
        "%%USERID%%|%%datetime%%|%%pointid%%|%%POINTNAME%%|%%username%%|%%DEALERNAME%%|%%inn%%|"
        "%%officeaddress%%|%%SUPPORTEMAIL%%|%%supportphone%%|%%POINTADDRESS%%|%%amount%%|%%unknown%%")));
    const qlonglong ptId = storeSale(AttributeList());
    QVERIFY(ptId > 0);
    // The post date is set when the payment is stored, so the expected text reads it back instead
    // of assuming a time.
    const QString date =
        m_run->fixture.db()->findPaymentById(ptId, operatorId).postDate.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    QVERIFY(!date.isEmpty());

    // The "1|5" in the middle is the payment number followed by the user's number. The field list
    // ends its line itself, hence the line break before the next bar.
    QCOMPARE(receiptOf(ptId), QStringLiteral("|Mobile vouchers|Code: %%amount%%\n|105.00 RUB|5.00 RUB|100.00 RUB|1|5|")
                                  + date
                                  + QStringLiteral("|31|Kiosk 31|Anna|Dealer|7701234567|Office|help@example.com|8-800|"
                                                   "Point|105.00 RUB|%%unknown%%"));

    // A payment the database does not know: no voucher, no date.
    QVERIFY(writeTemplate(QStringLiteral("%%dateTime%%|%%transactionID%%|%%fieldList%%")));
    // For payment 8, stored nowhere, the text is "|8|Code: %%amount%%": an empty date, the number
    // taken from the payment handed over, and the fields from the scheme's provider.
    QCOMPARE(receiptOf(ptId + 7), QStringLiteral("|%1|Code: %%amount%%\n").arg(ptId + 7));
}

void TestPinReceipt::unsetContactLeavesNoEmptyLine()
{
    TestSupport::FakeSettings* settings = m_run->fixture.settings();
    settings->values.insert(SettingKey::SupportEmail, QString());
    settings->values.insert(SettingKey::SupportPhone, QStringLiteral("8-800"));
    // A line whose contact is empty goes as a whole, label included. Both e-mail lines vanish, in
    // either spelling of the placeholder, while the phone line and the lines without a contact
    // remain.
    QVERIFY(writeTemplate(QStringLiteral("Thanks\nE-mail: %%supportEMail%%\nPhone: %%supportPhone%%\n"
                                         "Mail us: %%SUPPORTEMAIL%%\nNo. %%transactionID%%\n")));
    const qlonglong ptId = storeSale(AttributeList());
    QVERIFY(ptId > 0);
    QCOMPARE(receiptOf(ptId), QStringLiteral("Thanks\nPhone: 8-800\nNo. %1\n").arg(ptId));
}

void TestPinReceipt::noTemplateNoReceipt()
{
    QVERIFY(QFile::remove(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/check_payment.tmp"))));
    const qlonglong ptId = storeSale({voucher(QStringLiteral("{\"PIN\":\"%1\"}").arg(secretPin))});
    QVERIFY(ptId > 0);

    // A missing template gives a null text, and the copy below then emits no receipt at all. The
    // log entry names the provider by its id.
    QVERIFY(m_run->scheme->getReceiptText().isNull());
    QCOMPARE(receiptOf(ptId), QString());
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[virtual QString PinScheme::getReceiptText()]\n"
                                                     "Check template for provider 'p400' is empty")));
}

QTEST_MAIN(TestPinReceipt)

#include "tst_pinreceipt.moc"
