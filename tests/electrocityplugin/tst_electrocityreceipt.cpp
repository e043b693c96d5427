#include <schemefixture/schemefixture.h>
#include <schemefixture/vendanswers.h>
#include <support/eventwaits.h>

#include <electrocity/electrocityscheme.h>

#include <common/abstractdb.h>
#include <common/printablepaymentreceipt.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Answers come on the event loop, late on a busy machine.
const int answerWaitMs = TestSupport::untilTheTestTimesOut;

// The list is taken by value, so the caller's own list keeps its utility. Every attribute named
// "Utility" gets the new value; a list without one comes back unchanged, because nothing is added.
AttributeList withUtility(AttributeList attributes, const QString& utility)
{
    for (Attribute& attribute : attributes) {
        if (attribute.name == QLatin1String("Utility"))
            attribute.value = utility;
    }
    return attributes;
}

} // namespace

// The receipt of a stored paid vend, as the scheme prints it and a copy
// prints it again: the template of the utility filled in one pass from the
// vend, the payment, the operator and the dealer.
class TestElectrocityReceipt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void receiptOfStoredVend();
    void insertedTextIsNotFilledAgain();
    void templateOfTheUtility_data();
    void templateOfTheUtility();
    void noTemplateNoReceipt_data();
    void noTemplateNoReceipt();
    void paymentNotFound();
    void shippedTemplates_data();
    void shippedTemplates();
    void everyTokenOnTheShippedTemplates_data();
    void everyTokenOnTheShippedTemplates();

private:
    // The program's own templates in the fixture's template folder.
    void useShippedTemplates();
    bool writeTemplate(const QString& type, const QString& text) const;
    QString templateFile(const QString& type) const;
    // Stores a payment of 100 with commission 5 and waits until the gateway
    // stand-in has answered it with the vend; 0 when it did not.
    qlonglong storePaid(const AttributeList& vend);
    // The receipt a copy of the stored payment prints; empty when none.
    QString copyText(qlonglong ptId);

    // Scheme and fixture of the running test, made by init() and destroyed by cleanup(). The
    // helpers use it without a null check, so they may be called only between the two.
    QScopedPointer<SchemeRun<ElectrocityScheme>> m_run;
};

// A fixture that is not valid fails the test here, and Qt Test then skips the test function
// itself. The provider is set at once because the tests go straight to copyRecipe() and never pass
// through a form that would set it.
void TestElectrocityReceipt::init()
{
    m_run.reset(new SchemeRun<ElectrocityScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_run->scheme->setProvider(plainProvider());
}

void TestElectrocityReceipt::cleanup()
{
    m_run.reset();
}

// The type is the part of the file name that tells the templates apart: "water" gives
// templates/en/electrocity_water_check_payment.tmp under the fixture's home. Writing and copying
// both build their target here, so the name has to match what the scheme looks for.
QString TestElectrocityReceipt::templateFile(const QString& type) const
{
    return QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/en/electrocity_%1_check_payment.tmp").arg(type));
}

// Makes the folder first, since opening a file for writing does not create it. The result of
// write() is a count of bytes, so it is compared with the size of the UTF-8 text and not with the
// number of characters. An empty text also succeeds and leaves an empty file, which
// noTemplateNoReceipt() uses.
bool TestElectrocityReceipt::writeTemplate(const QString& type, const QString& text) const
{
    const QString path = templateFile(type);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

qlonglong TestElectrocityReceipt::storePaid(const AttributeList& vend)
{
    m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), vend};
    Payment payment;
    payment.userId = operatorId;
    payment.provider = plainProvider();
    payment.amount = 100;
    payment.commission = 5;
    payment.stateId = PaymentStateCode::PsPrepared;
    const qlonglong ptId = m_run->fixture.db()->addPayment(payment);
    const bool paid = QTest::qWaitFor([&] {
        return m_run->fixture.db()->getPaymentState(ptId, operatorId) == PaymentStateCode::PsComplete;
    }, answerWaitMs);
    return paid ? ptId : 0;
}

// The spy is read right after copyRecipe() with no wait, so the receipt has to be printed within
// that call. A scheme that printed later would look here like one that printed nothing. Only the
// first receipt is returned.
QString TestElectrocityReceipt::copyText(qlonglong ptId)
{
    QSignalSpy printed(m_run->scheme.data(), &AbstractPaymentProcess::printReceipt);
    m_run->scheme->copyRecipe(m_run->fixture.db()->getPaymentById(ptId, operatorId), false);
    return printed.isEmpty() ? QString() : printed.first().first().value<PrintablePaymentReceipt>().text;
}

// Fills one template with values from each source and compares the whole text, so a stray blank
// line or space fails as well. The sums show the split of the payment: 100.00 was taken, 5.00 of
// it is commission and 95.00 is left to pay.
void TestElectrocityReceipt::receiptOfStoredVend()
{
    TestSupport::FakeSettings* settings = m_run->fixture.settings();
    settings->values.insert(SettingKey::DealerName, QStringLiteral("Sunrise Payments"));
    settings->values.insert(SettingKey::DealerInn, QStringLiteral("7701234567"));
    settings->values.insert(SettingKey::OfficeAddress, QStringLiteral("1 Office St"));
    settings->values.insert(SettingKey::PointAddress, QStringLiteral("5 Point Ave"));
    settings->values.insert(SettingKey::SupportPhone, QStringLiteral("+27 11 555 0100"));
    QVERIFY(writeTemplate(QStringLiteral("eskom"),
                          QStringLiteral("%%person%%|%%INN%%|%%officeAddress%%|%%address%%|%%supportPhone%%\n"
                                         "%%providerName%% No. %%transactionID%% point %%pointID%% cashier %%userID%%\n"
                                         "%%amount%%|%%commission%%|%%toPay%%\n"
                                         "%%at.Utility%% meter %%at.Meter.MeterNum%%\n"
                                         "%%at.Token1.Token%%\n"
                                         "%%at.Token1.Units%% %%at.Token1.Tariff%%\n"
                                         "%%at.Token1.AmtExcl%% %%at.Token1.TotalAmount%%\n"
                                         "%%at.Token1.TariffBlocksStr%%\n"
                                         "%%at.Token2.Token%%\n"
                                         "%%at.Debts1.Reason%% %%at.Debts1.Amount%%\n"
                                         "%%at.Notes%%%%payAttributes%%\n"
                                         "%%dateTime%%\n")));
    const qlonglong ptId = storePaid(vendAnswer(1));
    QVERIFY(ptId > 0);

    // The time is set when the payment is stored, so the expected text takes it from the database,
    // in the format the receipt prints.
    const QString date = m_run->fixture.db()->paymentPostDate(ptId, operatorId).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    QVERIFY(!date.isEmpty());
    // The twenty digits of the token are printed in groups of four, three on the first line and
    // two on an indented second one. The template's line for Token2 leaves no trace: the vend has
    // no second token, and its line goes together with the line break. "%%payAttributes%%" is
    // empty too, but shares its line with the notes, so that line stays.
    QCOMPARE(copyText(ptId), QStringLiteral("Sunrise Payments|7701234567|1 Office St|5 Point Ave|+27 11 555 0100\n"
                                            "City water No. %1 point 31 cashier 5\n"
                                            "100.00 RUB|5.00 RUB|95.00 RUB\n"
                                            "Eskom meter 04123456789\n"
                                            "1234 5678 9012\n     3456 7890\n"
                                            "13.3 Homelight\nBlock\n"
                                            "17.50 22.50\n"
                                            "Block 2\nR1.77/kWh R8.00\nBlock 1\nR1.48/kWh R12.00\n"
                                            "Arrears R 5.00\n"
                                            "Keep this receipt\nThank you\n"
                                            "%2\n")
                                 .arg(ptId)
                                 .arg(date));
}

// Text that comes with the vend may itself look like a placeholder and must be printed as it was
// sent. If the result were filled a second time, "%%amount%%" inside CustMsg would turn into
// "100.00 RUB". The utility "Eskom %%person%%" still finds the eskom template, so the choice does
// not need the bare name.
void TestElectrocityReceipt::insertedTextIsNotFilledAgain()
{
    QVERIFY(writeTemplate(QStringLiteral("eskom"), QStringLiteral("%%at.CustMsg%%|%%at.Utility%%|%%amount%%")));
    const qlonglong ptId = storePaid(AttributeList{Attribute("Utility", "Eskom %%person%%"),
                                                   Attribute("CustMsg", "%%amount%% and %%at.Utility%%")});
    QVERIFY(ptId > 0);
    QCOMPARE(copyText(ptId), QStringLiteral("%%amount%% and %%at.Utility%%|Eskom %%person%%|100.00 RUB"));
}

void TestElectrocityReceipt::templateOfTheUtility_data()
{
    QTest::addColumn<QString>("utility");
    QTest::addColumn<QString>("type");

    QTest::newRow("eskom") << "Eskom" << "eskom";
    // This name holds both "Ekurhuleni" and "Water", so it shows which of them decides: the
    // municipality has to win over the general water template.
    QTest::newRow("ekurhuleni") << "Ekurhuleni Metro Water" << "ekurhuleni";
    QTest::newRow("water") << "Rand Water" << "water";
}

void TestElectrocityReceipt::templateOfTheUtility()
{
    QFETCH(QString, utility);
    QFETCH(QString, type);
    // All three templates are present and each begins with its own type, so a wrong choice shows
    // up as a wrong first word instead of an empty receipt.
    for (const char* each : {"eskom", "ekurhuleni", "water"})
        QVERIFY(writeTemplate(QLatin1String(each), QLatin1String(each) + QStringLiteral(" %%at.Meter.MeterNum%%")));
    const qlonglong ptId = storePaid(vendAnswer(1, utility));
    QVERIFY(ptId > 0);
    QCOMPARE(copyText(ptId), type + QStringLiteral(" 04123456789"));
}

void TestElectrocityReceipt::noTemplateNoReceipt_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::addColumn<QStringList>("logged");

    // A missing file is logged twice, first by the loading and then by the receipt that got no
    // text from it; an empty file loads without complaint and gives only the second message. The
    // messages contain the full signatures of the methods, so renaming one of them changes the
    // expected text.
    const QString empty = QStringLiteral("[virtual QString ElectrocityScheme::getReceiptText()]\n"
                                         "Check template for provider 'p100' is empty");
    QTest::newRow("missing") << false
                             << QStringList{"[virtual QString ElectrocityScheme::loadReceiptTempate()]\n"
                                            "Not found check template for provider 'p100'",
                                            empty};
    QTest::newRow("empty") << true << QStringList{empty};
}

void TestElectrocityReceipt::noTemplateNoReceipt()
{
    QFETCH(bool, emptyFile);
    QFETCH(QStringList, logged);
    // A water template stands ready while the vend is for Eskom, which shows that the scheme does
    // not fall back on the template of another utility.
    QVERIFY(writeTemplate(QStringLiteral("water"), QStringLiteral("water")));
    if (emptyFile)
        QVERIFY(writeTemplate(QStringLiteral("eskom"), QString()));
    const qlonglong ptId = storePaid(vendAnswer(1));
    QVERIFY(ptId > 0);

    // QSignalSpy::wait() accepts only a signal that arrives while it waits. The check below
    // therefore also says that the copy finishes from the event loop, after copyRecipe() has
    // returned.
    QSignalSpy finished(m_run->scheme.data(), &OperationFlow::processFinished);
    QCOMPARE(copyText(ptId), QString());
    for (const QString& line : qAsConst(logged))
        QVERIFY2(m_run->fixture.log().contains(line), qPrintable(line));
    // The copy still finishes.
    QVERIFY(finished.wait(answerWaitMs));

    // Before any receipt there is no type to look for.
    ElectrocityScheme fresh;
    QCOMPARE(fresh.loadReceiptTempate(), QString());
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[virtual QString ElectrocityScheme::loadReceiptTempate()]\n"
                                                     "Receipt type is empty")));
}

// Copies a payment whose number 99 is not in the database. The amount and the number come from the
// Payment passed in and are still printed; the meter, the tariff blocks and the date are empty,
// while AmtExcl is a calculated sum and shows 0.00. With no utility known, the eskom template is
// the one used.
void TestElectrocityReceipt::paymentNotFound()
{
    QVERIFY(writeTemplate(QStringLiteral("eskom"),
                          QStringLiteral("%%at.Meter.MeterNum%%|%%at.Token1.AmtExcl%%|%%at.Token1.TariffBlocksStr%%|"
                                         "%%dateTime%%|%%amount%%|%%transactionID%%")));
    Payment missing;
    missing.ptId = 99;
    missing.userId = operatorId;
    missing.amount = 100;
    missing.commission = 5;
    QSignalSpy printed(m_run->scheme.data(), &AbstractPaymentProcess::printReceipt);
    m_run->scheme->copyRecipe(missing, false);
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printed.first().first().value<PrintablePaymentReceipt>().text,
             QStringLiteral("|0.00|||100.00 RUB|99"));
}

void TestElectrocityReceipt::shippedTemplates_data()
{
    QTest::addColumn<QString>("utility");
    QTest::addColumn<QString>("heading");

    QTest::newRow("eskom") << "Eskom" << "ESKOM PREPAID ELECTRICITY";
    QTest::newRow("ekurhuleni") << "City of Ekurhuleni" << "CITY OF EKURHULENI PREPAID";
    QTest::newRow("water") << "Rand Water" << "PREPAID WATER";
}

// Takes the templates from the build folder named by the environment variable, so the tests read
// what the build has put there. QFile::copy() does not overwrite, so this has to come before any
// writeTemplate() of the same type in a test.
void TestElectrocityReceipt::useShippedTemplates()
{
    const QDir shipped(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath(QStringLiteral("templates/en")));
    for (const char* type : {"eskom", "ekurhuleni", "water"}) {
        const QString name = QStringLiteral("electrocity_%1_check_payment.tmp").arg(QLatin1String(type));
        QVERIFY2(shipped.exists(name), qPrintable(shipped.filePath(name)));
        QDir().mkpath(QFileInfo(templateFile(QLatin1String(type))).absolutePath());
        QVERIFY(QFile::copy(shipped.filePath(name), templateFile(QLatin1String(type))));
    }
}

void TestElectrocityReceipt::shippedTemplates()
{
    QFETCH(QString, utility);
    QFETCH(QString, heading);
    useShippedTemplates();
    // One sample vend serves all three rows, and only its utility is exchanged to select the
    // template. The SMS text is an attribute of its own and is not touched, which is why it ends
    // in "Eskom" below even on the water receipt.
    const qlonglong ptId = storePaid(withUtility(ElectrocityScheme::testReceiptAttributes(), utility));
    QVERIFY(ptId > 0);

    const QString text = copyText(ptId);
    QVERIFY2(!text.contains(QStringLiteral("%%")), qPrintable(text));
    QVERIFY(text.contains(heading));
    QVERIFY(text.contains(QStringLiteral("5647 3829 1048\n     5736 2910")));
    QVERIFY(text.contains(QStringLiteral("Meter: 04123456789")));
    QVERIFY(text.contains(QStringLiteral("SMS: 5647 3829 1048 5736 2910 112.4kWh R180.00 Eskom")));
}

void TestElectrocityReceipt::everyTokenOnTheShippedTemplates_data()
{
    QTest::addColumn<QString>("utility");
    QTest::addColumn<QString>("paidTokenSums");

    // The sums follow from the Amount of 180.00 and the Tax of 23.48 of the paid token: 180.00 -
    // 23.48 = 156.52 and 180.00 + 23.48 = 203.48. The water template differs only in its wording,
    // "tax" in place of "VAT".
    QTest::newRow("eskom") << "Eskom" << "Amount excl. VAT: R 156.52\nVAT: R 23.48\nToken total: R 203.48\n";
    QTest::newRow("ekurhuleni") << "City of Ekurhuleni"
                                << "Amount excl. VAT: R 156.52\nVAT: R 23.48\nToken total: R 203.48\n";
    QTest::newRow("water") << "Rand Water" << "Amount excl. tax: R 156.52\nTax: R 23.48\nToken total: R 203.48\n";
}

// The vend repeats the names Token and TokenSMS, one pair for each token. They belong together by
// their order: the first TokenSMS has to be printed under the first Token and the second under the
// second, which the checks of the SMS lines prove.
void TestElectrocityReceipt::everyTokenOnTheShippedTemplates()
{
    QFETCH(QString, utility);
    QFETCH(QString, paidTokenSums);
    useShippedTemplates();
    // The free basic token first, then the one the customer paid for; the
    // vend names no account, debt or fixed charge.
    const AttributeList vend{
        Attribute(QStringLiteral("Utility"), utility),
        Attribute(QStringLiteral("Meter"), QStringLiteral("{\"MeterNum\":\"04123456789\"}")),
        Attribute(QStringLiteral("Token"),
                  QStringLiteral("{\"Token\":\"11112222333344445555\",\"Description\":\"Free basic\","
                                 "\"Units\":\"50.0\",\"UnitType\":\"kWh\",\"Amount\":\"R 0.00\",\"Tax\":\"R 0.00\"}")),
        Attribute(QStringLiteral("TokenSMS"), QStringLiteral("1111 2222 3333 4444 5555 50.0kWh R0.00")),
        Attribute(QStringLiteral("Token"),
                  QStringLiteral("{\"Token\":\"66667777888899990000\",\"Description\":\"Prepaid\","
                                 "\"Units\":\"112.4\",\"UnitType\":\"kWh\",\"Amount\":\"R 180.00\","
                                 "\"Tax\":\"R 23.48\",\"Tariff\":\"Homelight\"}")),
        Attribute(QStringLiteral("TokenSMS"), QStringLiteral("6666 7777 8888 9999 0000 112.4kWh R180.00")),
    };
    const qlonglong ptId = storePaid(vend);
    QVERIFY(ptId > 0);

    const QString text = copyText(ptId);
    QVERIFY2(!text.contains(QStringLiteral("%%")), qPrintable(text));
    // Each expected block is one unbroken piece of text, so it also fixes the order of the lines
    // and that nothing comes between them.
    const QString freeToken = QStringLiteral("TOKEN: Free basic\n1111 2222 3333\n     4444 5555\nUnits: 50.0 kWh\n");
    const QString paidToken = QStringLiteral("TOKEN: Prepaid\n6666 7777 8888\n     9999 0000\nUnits: 112.4 kWh\n"
                                             "Tariff: Homelight\n");
    QVERIFY2(text.contains(freeToken), qPrintable(text));
    QVERIFY2(text.contains(paidToken + paidTokenSums + QStringLiteral("SMS: 6666 7777 8888 9999 0000 112.4kWh R180.00\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Token total: R 0.00\nSMS: 1111 2222 3333 4444 5555 50.0kWh R0.00\n")),
             qPrintable(text));
    // In the vend's order.
    QVERIFY(text.indexOf(freeToken) < text.indexOf(paidToken));
    // What the vend lacks is left out, not printed as a placeholder.
    for (const char* absent : {"Account:", "Tendered:", "Receipt No.", "SGC ", "ALG "})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, below the class.
QTEST_MAIN(TestElectrocityReceipt)

#include "tst_electrocityreceipt.moc"
