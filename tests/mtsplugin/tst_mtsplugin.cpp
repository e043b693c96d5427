/*
 * Loads the built "mts" plug-in and checks which receipt template it picks, how payment attributes
 * become receipt lines, and what a filled-in form stores and prints. One plug-in object serves the
 * whole run, while init and cleanup give each test its own scheme, fixture and host around it. The
 * template and attribute tests call the scheme directly. The payment tests first set templates,
 * settings or the gateway's answer, then open a form through startFilled and drive it by emitting
 * its button signals. Results are read from the fixture's payments and log, the printed receipts
 * and the finished signal.
 */
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>

#include <common/printablepaymentreceipt.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;
using namespace TestSupport;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// Ends with a line break because the receipt template's next text follows the field list directly.
const QString notices = QStringLiteral("Платёж принят без акцептования МТС\n"
                                       "Платёж может быть зачислен на счёт с задержкой\n");

} // namespace

// The "mts" plug-in as the program loads it: the default payment with the
// receipt template of its own and the notices of a payment the gateway
// returned nothing for.
class TestMtsPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiptTemplate_data();
    void receiptTemplate();
    void attributeLines_data();
    void attributeLines();
    void storedPaymentWithoutAttributes();
    void precheckPrintsNoNotices();
    void checkedPaymentPrintsItsAttributes();

private:
    // Writes a template under the fixture's "templates" folder.
    bool writeTemplate(const QString& path, const QString& text) const;
    PaymentWidget* startFilled(const Provider& provider);
    QString receiptText(int index) const;

    // The plug-in's root object, loaded once as the program does.
    QSharedPointer<AbstractPaymentProcess> m_plugin;
    // Replaced for every test, so settings, templates and printed receipts don't carry over; the
    // plug-in object does.
    QScopedPointer<SchemeRun<AbstractPaymentProcess>> m_run;
};

void TestMtsPlugin::initTestCase()
{
    // The cast gives null if the root object is of another type, and a failure here makes Qt Test
    // skip all the test functions.
    m_plugin = loadBuiltPlugin(QStringLiteral("mts")).objectCast<AbstractPaymentProcess>();
    QVERIFY(m_plugin);
}

void TestMtsPlugin::init()
{
    // The factory hands out the shared plug-in object instead of making a new one.
    m_run.reset(new SchemeRun<AbstractPaymentProcess>([this] { return m_plugin; }));
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
}

void TestMtsPlugin::cleanup()
{
    // One object serves every payment: none may be left running.
    m_run->scheme->stop();
    // Must come after the stop, as the scheme is reached through m_run.
    m_run.reset();
}

// The path includes the language folder, such as "ru/mts_check_payment.tmp"; a missing folder is
// created first. Text goes out as UTF-8, and an empty text still counts as written.
bool TestMtsPlugin::writeTemplate(const QString& path, const QString& text) const
{
    const QString file = QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/") + path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0;
}

// Returns null if the scheme does not start, so callers check the form before using it. The 100
// entered here shows up as 95.00 and 5.00 in stored payments and as 100.00 on receipts.
PaymentWidget* TestMtsPlugin::startFilled(const Provider& provider)
{
    m_run->scheme->setProvider(provider);
    if (!m_run->scheme->start())
        return nullptr;
    PaymentWidget* form = m_run->host.current<PaymentWidget>();
    enter(form, QStringLiteral("account"), QStringLiteral("9161234567"));
    amountEditor(form)->amountSpinBox()->setValue(100);
    return form;
}

QString TestMtsPlugin::receiptText(int index) const
{
    // The index must exist, so tests compare the printed count first.
    return m_run->printed.at(index).first().value<PrintablePaymentReceipt>().text;
}

void TestMtsPlugin::receiptTemplate_data()
{
    QTest::addColumn<QString>("language");
    // Template files beside the fixture's "ru/check_payment.tmp", and whether it stays.
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("keepPlain");
    QTest::addColumn<QString>("expected");

    const QString plain = SchemeFixture::receiptTemplate();
    QTest::newRow("own template first") << "ru" << QStringList{"ru/mts_check_payment.tmp"} << true
                                        << "ru/mts_check_payment.tmp";
    QTest::newRow("plain template next") << "ru" << QStringList() << true << plain;
    QTest::newRow("own template alone") << "ru" << QStringList{"ru/mts_check_payment.tmp"} << false
                                        << "ru/mts_check_payment.tmp";
    // Even with the language set to "en" and three "en" files present, the text still comes from
    // "ru/check_payment.tmp".
    QTest::newRow("other languages play no part")
        << "en" << QStringList{"en/mts_check_payment.tmp", "en/check_payment.tmp", "en/p100_check_payment.tmp"}
        << true << plain;
    // With the plain "ru" file removed, the "en" files are no fallback and the result is empty.
    QTest::newRow("neither") << "en" << QStringList{"en/mts_check_payment.tmp", "en/check_payment.tmp"} << false
                             << QString();
}

void TestMtsPlugin::receiptTemplate()
{
    QFETCH(QString, language);
    QFETCH(QStringList, written);
    QFETCH(bool, keepPlain);
    QFETCH(QString, expected);
    m_run->fixture.settings()->values.insert(SettingKey::InterfaceLanguage, language);
    // Each file holds its own path, so the one read shows which it was.
    for (const QString& path : qAsConst(written))
        QVERIFY(writeTemplate(path, path));
    if (!keepPlain)
        QVERIFY(QFile::remove(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/check_payment.tmp"))));
    // The provider is set before loading because the log message names it.
    m_run->scheme->setProvider(plainProvider());

    QCOMPARE(m_run->scheme->loadReceiptTempate(), expected);
    const QString notFound = QStringLiteral("[virtual QString MtsPlugin::loadReceiptTempate()]\n"
                                            "Not found check template for provider 'p100'");
    // Checks both ways: the message must be logged when nothing was found, and must be absent when
    // a template was read.
    QCOMPARE(m_run->fixture.log().contains(notFound), expected.isEmpty());
}

void TestMtsPlugin::attributeLines_data()
{
    QTest::addColumn<AttributeList>("attributes");
    QTest::addColumn<QString>("lines");

    QTest::newRow("none") << AttributeList() << notices;
    // A list holding only "_session" gives an empty string, not the notices: those depend on the
    // list being empty, not on nothing being printable.
    QTest::newRow("none to print") << AttributeList{Attribute(QStringLiteral("_session"), QStringLiteral("77"))}
                                   << QString();
    // Order is kept, the underscore name is dropped, and " Balance " is trimmed to "Balance".
    QTest::newRow("printable")
        << AttributeList{Attribute(QStringLiteral("Customer"), QStringLiteral("Ivanov")),
                         Attribute(QStringLiteral("_session"), QStringLiteral("77")),
                         Attribute(QStringLiteral(" Balance "), QStringLiteral("12.40"))}
        << QStringLiteral("Customer: Ivanov\nBalance: 12.40\n");
}

void TestMtsPlugin::attributeLines()
{
    QFETCH(AttributeList, attributes);
    QFETCH(QString, lines);
    QCOMPARE(m_run->scheme->attributesToString(attributes), lines);
}

void TestMtsPlugin::storedPaymentWithoutAttributes()
{
    QVERIFY(writeTemplate(QStringLiteral("ru/mts_check_payment.tmp"),
                          QStringLiteral("MTS\n%%fieldList%%Итого: %%amount%%\n")));
    PaymentWidget* form = startFilled(plainProvider());
    QVERIFY(form);
    emit form->buttonClicked();

    // Checked without waiting, so the payment must be stored and the receipt printed by the time
    // the emit returns.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|95.00|5.00|")});
    QCOMPARE(m_run->printed.count(), 1);
    QCOMPARE(receiptText(0), QStringLiteral("MTS\nAccount: 9161234567\n") + notices
                                 + QStringLiteral("Итого: 100.00 RUB\n"));
    // The wait only notices a signal that arrives after it begins, so the finish must come later
    // than the emit.
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestMtsPlugin::precheckPrintsNoNotices()
{
    // Set before the form opens, since it decides the second button.
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    PaymentWidget* form = startFilled(plainProvider());
    QVERIFY(form);
    QCOMPARE(form->secondButtonText(), QStringLiteral("Print precheck"));
    emit form->secondButtonClicked();

    QVERIFY(m_run->fixture.payments().isEmpty());
    QCOMPARE(m_run->printed.count(), 1);
    // The payment has no attributes here either, yet the notices are left out, and nothing is
    // stored.
    QCOMPARE(receiptText(0), QStringLiteral("City water\nAccount: 9161234567\n\nAmount: 100.00 RUB\n"));
}

void TestMtsPlugin::checkedPaymentPrintsItsAttributes()
{
    // The answer must be ready before the button starts the check.
    m_run->fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    m_run->fixture.gateway()->checkAnswer.attributes = {Attribute(QStringLiteral("Customer"), QStringLiteral("Ivanov")),
                                                    Attribute(QStringLiteral("_session"), QStringLiteral("77"))};
    PaymentWidget* checking = startFilled(checkProvider());
    QVERIFY(checking);
    emit checking->buttonClicked();
    // The entry form is the first one shown; the second appears once the check is answered. The
    // current form is then fetched anew.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 2, outcomeWaitMs);
    PaymentWidget* checked = m_run->host.current<PaymentWidget>();
    QVERIFY(checked);
    QCOMPARE(checked->buttonText(), QStringLiteral("Pay"));
    emit checked->buttonClicked();

    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|95.00|5.00|")});
    QCOMPARE(m_run->printed.count(), 1);
    // "_session" stays off the receipt, and the notices are absent because the gateway returned
    // attributes.
    QCOMPARE(receiptText(0), QStringLiteral("Mobile top-up\nAccount: 9161234567\nCustomer: Ivanov\n\nAmount: 100.00 RUB\n"));
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

// The forms are widgets, so the tests need the application object this macro creates.
QTEST_MAIN(TestMtsPlugin)

#include "tst_mtsplugin.moc"
