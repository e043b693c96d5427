/*
 * Writes receipt templates into a temporary folder, lets a TestScheme find and fill them, and
 * compares the whole resulting text. init() rebuilds the folder tree before each test and makes
 * its "bin" the current folder, because templates are looked up relative to that; cleanup() goes
 * back to the folder saved at the start. The values come from the scheme's own payment and
 * provider, and from the fake database and settings that init() puts into InstanceHolder. Expected
 * amounts are built with Utillity::currencyToString(), so the tests check which amount is printed
 * and leave the number format to that function.
 */
#include "testscheme.h"

#include <support/fakedatabase.h>
#include <support/fakesettings.h>
#include <support/testclock/testclock.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/utillity.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::FakeDatabase;
using TestSupport::FakeSettings;

namespace {

// Fills only the four members given. A list field also needs its variants, which the caller adds.
Field field(const QString& name, const QString& caption, const QString& type, const QString& value)
{
    Field result;
    result.name = name;
    result.caption = caption;
    result.type = type;
    result.value = value;
    return result;
}

} // namespace

// Receipt templates found under "../templates/<language>/" and filled with
// the payment's, operator's and dealer's values.
class TestReceiptText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lookUp_data();
    void lookUp();
    void notFound();
    void unsafeIdsRefused_data();
    void unsafeIdsRefused();
    void emptyTemplate();
    void storedPayment();
    void paymentNotStored();
    void emptyValuesRemoveLines();
    void providerAmounts();
    void valuesAreNotPlaceholders();
    void shippedTemplate();

private:
    void writeTemplate(const QString& fileName, const QString& text, const QString& language = QStringLiteral("ru"));
    QStringList errors() const;

    // Deleted together with the test object. Its content lasts for one test only, as init() clears
    // it.
    QTemporaryDir m_root;
    // The current folder belongs to the whole process, so it has to be given back; some platforms
    // also refuse to remove a folder that is still the current one.
    QString m_previousCurrent;
    QSharedPointer<FakeDatabase> m_db;
    QSharedPointer<FakeSettings> m_settings;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestReceiptText::initTestCase()
{
    registerCommonMetaTypes();
    // An invalid temporary folder has an empty path, and init() would then clear and create
    // folders in the wrong place. A failure here keeps the test functions from running.
    QVERIFY(m_root.isValid());
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
    m_previousCurrent = QDir::currentPath();
}

void TestReceiptText::init()
{
    // The program's folder is the current one; templates lie beside it.
    QDir(m_root.path()).removeRecursively();
    // removeRecursively() has taken the root itself as well; mkpath() creates it again along with
    // the missing parents.
    QVERIFY(QDir().mkpath(m_root.path() + QStringLiteral("/bin")));
    QVERIFY(QDir().mkpath(m_root.path() + QStringLiteral("/templates/ru")));
    // From here "../templates/ru" leads to the folder made just above.
    QVERIFY(QDir::setCurrent(m_root.path() + QStringLiteral("/bin")));

    m_db.reset(new FakeDatabase);
    m_settings.reset(new FakeSettings);
    // The language names the template folder, so "ru" has to match the default language of
    // writeTemplate().
    m_settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("ru"));
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
    m_log->clear();
}

void TestReceiptText::cleanup()
{
    // Qt Test calls this after a failed test too, so the next init() can remove the old "bin".
    QDir::setCurrent(m_previousCurrent);
}

void TestReceiptText::writeTemplate(const QString& fileName, const QString& text, const QString& language)
{
    // init() creates only the "ru" folder; any other language gets its folder here.
    QDir().mkpath(m_root.path() + QStringLiteral("/templates/") + language);
    QFile file(m_root.path() + QStringLiteral("/templates/") + language + QLatin1Char('/') + fileName);
    // QVERIFY returns from this helper only: the calling test is marked as failed but runs on. The
    // file is closed when the helper returns, so its text is written out before any lookup.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QStringList TestReceiptText::errors() const
{
    return m_log->messages(Log4Qt::Level::ERROR_INT);
}

void TestReceiptText::lookUp_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("used");

    // Every row writes all three files, so the rows test precedence: the provider's file first,
    // then that of the first scheme, then the standard one.
    const QStringList all{QStringLiteral("p7_check_payment.tmp"), QStringLiteral("mts_check_payment.tmp"),
                          QStringLiteral("check_payment.tmp")};
    QTest::newRow("provider's own") << "p7" << QStringList{"mts"} << all << "p7_check_payment.tmp";
    QTest::newRow("trimmed id") << "  p7 " << QStringList{"mts"} << all << "p7_check_payment.tmp";
    // No file exists for p8, so the first scheme decides, and "MTS" must become "mts" to match the
    // file name.
    QTest::newRow("first scheme, lower case") << "p8" << QStringList{"MTS", "default"} << all
                                              << "mts_check_payment.tmp";
    QTest::newRow("no scheme") << "p8" << QStringList() << all << "check_payment.tmp";
    // There is no default_check_payment.tmp, so the scheme "default" ends at the standard file.
    QTest::newRow("standard") << "p8" << QStringList{"default"} << all << "check_payment.tmp";
}

void TestReceiptText::lookUp()
{
    QFETCH(QString, providerId);
    QFETCH(QStringList, schemes);
    QFETCH(QStringList, files);
    QFETCH(QString, used);

    // Each file holds its own name, so the loaded text tells which one was chosen.
    for (const QString& file : files)
        writeTemplate(file, file + QLatin1Char('\n'));
    TestScheme scheme;
    Provider provider;
    provider.providerId = providerId;
    provider.paySchemas = schemes;
    scheme.setProvider(provider);

    QCOMPARE(scheme.loadReceiptTempate(), used + QLatin1Char('\n'));
    QVERIFY(errors().isEmpty());
}

void TestReceiptText::notFound()
{
    // The settings ask for "ru", so this file must not be found: the lookup does not fall back to
    // another language.
    writeTemplate(QStringLiteral("check_payment.tmp"), QStringLiteral("en only"), QStringLiteral("en"));
    TestScheme scheme;
    Provider provider;
    provider.providerId = QStringLiteral(" p9 ");
    scheme.setProvider(provider);

    QVERIFY(scheme.loadReceiptTempate().isEmpty());
    // The message shows the id as stored.
    QCOMPARE(errors(), QStringList{QStringLiteral("[virtual QString AbstractPaymentProcess::loadReceiptTempate()]\n"
                                                  "Not found check template for provider ' p9 '")});

    // No template: no text, and the reason is logged.
    m_log->clear();
    QVERIFY(scheme.getReceiptText().isEmpty());
    // Only the last message is compared, because the failed lookup inside getReceiptText() can log
    // its own message before this one.
    QCOMPARE(errors().last(), QStringLiteral("[virtual QString AbstractPaymentProcess::getReceiptText()]\n"
                                             "Check template for provider ' p9 ' is empty"));
}

void TestReceiptText::unsafeIdsRefused_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<QString>("scheme");
    // Put before "_check_payment.tmp" and taken from templates/ru, this leads to
    // templates/secret/x_check_payment.tmp, which the test creates.
    QTest::newRow("provider id climbing out") << "../secret/x" << "default";
    QTest::newRow("provider id with a slash") << "a/b" << "default";
    // ".." is refused although "_check_payment.tmp" follows it and the name holds no slash.
    QTest::newRow("dot-dot provider id") << ".." << "default";
    // Two steps up from templates/ru is the temporary root, where the second file lies. The plain
    // provider id p1 has no file, so the scheme's turn comes.
    QTest::newRow("scheme climbing out") << "p1" << "../../x";
}

void TestReceiptText::unsafeIdsRefused()
{
    QFETCH(QString, providerId);
    QFETCH(QString, scheme);

    // Files that an unchecked name would reach.
    QVERIFY(QDir().mkpath(m_root.path() + QStringLiteral("/templates/secret")));
    QFile outside(m_root.path() + QStringLiteral("/templates/secret/x_check_payment.tmp"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("outside\n");
    // Closed at once, because the object stays in scope and buffered text might otherwise not be
    // in the file when the lookup runs.
    outside.close();
    QFile climbing(m_root.path() + QStringLiteral("/x_check_payment.tmp"));
    QVERIFY(climbing.open(QIODevice::WriteOnly));
    climbing.write("outside\n");
    climbing.close();
    writeTemplate(QStringLiteral("check_payment.tmp"), QStringLiteral("standard\n"));

    TestScheme process;
    Provider provider;
    provider.providerId = providerId;
    provider.paySchemas = QStringList{scheme};
    process.setProvider(provider);

    QCOMPARE(process.loadReceiptTempate(), QStringLiteral("standard\n"));
    // A refused name is logged once and skipped; going on to the standard template adds no further
    // error.
    QCOMPARE(errors().size(), 1);
    QVERIFY(errors().first().contains(QStringLiteral("Refused template name")));
}

void TestReceiptText::emptyTemplate()
{
    // The file exists but is empty, which getReceiptText() reports just like a template not found.
    // No provider is set, hence the empty id in the message.
    writeTemplate(QStringLiteral("check_payment.tmp"), QString());
    TestScheme scheme;
    QVERIFY(scheme.getReceiptText().isEmpty());
    QVERIFY(errors().last().endsWith(QStringLiteral("Check template for provider '' is empty")));
}

void TestReceiptText::storedPayment()
{
    // %%fieldList%% has no line break after it because its value ends each field line with one.
    // The "\r\n" near the end must come through unchanged.
    writeTemplate(QStringLiteral("check_payment.tmp"),
                  QStringLiteral("%%dealerName%% INN %%INN%%\n%%officeAddress%%\n"
                                 "Point %%pointName%% (%%pointID%%) %%pointAddress%%\n"
                                 "Cashier %%userName%% (%%userID%%)\n"
                                 "%%dateTime%% No. %%transactionID%%\n"
                                 "%%providerName%%\n%%fieldList%%"
                                 "Sum %%amount%%\nFee %%commission%%\nTo pay %%toPay%%\n"
                                 "%%supportPhone%% %%supportEMail%%\r\nend"));
    m_settings->values.insert(SettingKey::DealerName, QStringLiteral("Dealer"));
    m_settings->values.insert(SettingKey::DealerInn, QStringLiteral("7701"));
    m_settings->values.insert(SettingKey::OfficeAddress, QStringLiteral("Office st."));
    m_settings->values.insert(SettingKey::PointAddress, QStringLiteral("Point st."));
    m_settings->values.insert(SettingKey::SupportEmail, QStringLiteral("help@dealer"));
    m_settings->values.insert(SettingKey::SupportPhone, QStringLiteral("8800"));
    UserInfo user;
    user.userId = 5;
    user.pointId = 12;
    user.pointName = QStringLiteral("Kiosk");
    user.userName = QStringLiteral("Anna");
    // The key has to equal the payment's userId set below; the point and cashier values are found
    // through it.
    m_db->users.insert(5, user);
    FindedPayment stored;
    stored.ptId = 77;
    // The receipt shows the stored time, not the current one, and drops the seconds: 14:07:31 is
    // printed as 14:07.
    stored.postDate = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 31));
    // Stored attributes are printed after the provider's fields. The one whose name starts with an
    // underscore is left out.
    stored.attributes = AttributeList{Attribute(QStringLiteral("Receipt no"), QStringLiteral("R-1")),
                                      Attribute(QStringLiteral("_hidden"), QStringLiteral("x"))};
    m_db->storedPayments.insert(77, stored);

    TestScheme scheme;
    scheme.setUserCurrencyId(643);
    Provider provider;
    provider.providerId = QStringLiteral("p1");
    provider.name = QStringLiteral("Water");
    // A list prints its entry's text (the entry's value; its name is the key).
    Field list = field(QStringLiteral("tariff"), QStringLiteral("Tariff"), QStringLiteral("list"),
                       QStringLiteral("Night"));
    list.variants = AttributeList{Attribute(QStringLiteral("1"), QStringLiteral("Day")),
                                  Attribute(QStringLiteral("2"), QStringLiteral("Night"))};
    provider.fields.addField(field(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("number"),
                                   QStringLiteral("123")));
    provider.fields.addField(list);
    // This image field and the memo with an empty value below leave no line, so only two of the
    // four fields are printed.
    provider.fields.addField(field(QStringLiteral("scan"), QStringLiteral("Scan"), QStringLiteral("image"),
                                   QStringLiteral("/tmp/a.png")));
    provider.fields.addField(field(QStringLiteral("memo"), QStringLiteral("Memo"), QStringLiteral("text"), QString()));
    scheme.setProvider(provider);
    scheme.payment().ptId = 77;
    scheme.payment().userId = 5;
    scheme.payment().amount = 110;
    scheme.payment().commission = 10.5;

    const QString amount = Utillity::currencyToString(643, 110, false, true);
    const QString fee = Utillity::currencyToString(643, 10.5, false, true);
    // The sum to pay is the amount less the commission: 110 - 10.5 = 99.5. No rate is set, so the
    // amounts appear in the user's currency alone.
    const QString toPay = Utillity::currencyToString(643, 99.5, false, true);
    QCOMPARE(scheme.getReceiptText(),
             QStringLiteral("Dealer INN 7701\nOffice st.\nPoint Kiosk (12) Point st.\nCashier Anna (5)\n"
                            "05.03.2026 14:07 No. 77\nWater\n"
                            "Account: 123\nTariff: Night\nReceipt no: R-1\n")
                 + QStringLiteral("Sum %1\nFee %2\nTo pay %3\n8800 help@dealer\r\nend").arg(amount, fee, toPay));
}

void TestReceiptText::paymentNotStored()
{
    writeTemplate(QStringLiteral("check_payment.tmp"),
                  QStringLiteral("No. %%transactionID%%\n%%dateTime%%\nPoint %%pointID%%\n%%fieldList%%\nend\n"));
    // The highest stored number is 500, so the receipt gets 501.
    m_db->maxPaymentId = 500;
    TestScheme scheme;
    // The fake database holds no user 6. The point id is then printed as 0, which is not an empty
    // value, so its line stays.
    scheme.payment().userId = 6;

    // One second before midnight shows that the time is cut and not rounded: 23:59:59 becomes
    // 23:59.
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    // A failing QCOMPARE returns from the test at once; the guard releases the clock on that path
    // too, so later tests do not run with the fixed time.
    const auto release = qScopeGuard([] { TestClock::release(); });
    const QString text = scheme.getReceiptText();

    // The next free number of its operator, the program's time now, an
    // unknown operator's zero point, and no field lines.
    QCOMPARE(text, QStringLiteral("No. 501\n05.03.2026 23:59\nPoint 0\nend\n"));
}

void TestReceiptText::emptyValuesRemoveLines()
{
    writeTemplate(QStringLiteral("check_payment.tmp"),
                  QStringLiteral("Head\nINN %%INN%%\n%%supportPhone%% / %%supportEMail%%\nPoint %%pointName%%\n"
                                 "Mail %%supportEMail%%\nTail %%pointAddress%%"));
    // The expected text depends on the e-mail being filled in before the phone. With the phone
    // first, its line would already be gone and the address would land in the "Mail" line.
    m_settings->values.insert(SettingKey::SupportEmail, QStringLiteral("help@dealer"));
    TestScheme scheme;
    // No INN; the e-mail fills its first occurrence only, whose line then
    // goes with the empty phone; no point name; no point address on the
    // last line, which goes up to the end.
    QCOMPARE(scheme.getReceiptText(), QStringLiteral("Head\nMail %%supportEMail%%\n"));
}

void TestReceiptText::providerAmounts()
{
    writeTemplate(QStringLiteral("check_payment.tmp"), QStringLiteral("%%amount%%|%%commission%%|%%toPay%%"));
    TestScheme scheme;
    scheme.setUserCurrencyId(643);
    Provider provider;
    Rate rate;
    rate.dealerCurr = 643;
    rate.provCurr = 840;
    // Each amount is multiplied by both rates: 10 gives 20 and 30, the commission 1 gives 2 and 3,
    // and the 9 left to pay gives 18 and 27.
    rate.dealerRate = 2.0;
    rate.provRate = 3.0;
    provider.rate = rate;
    scheme.setProvider(provider);
    scheme.payment().amount = 10;
    scheme.payment().commission = 1;

    // With a rate set, the dealer's amount comes first and the provider's follows in brackets,
    // each in its own currency.
    const auto both = [](double dealer, double provider) {
        return Utillity::currencyToString(643, dealer, false, true) + QStringLiteral(" (")
               + Utillity::currencyToString(840, provider, false, true) + QLatin1Char(')');
    };
    QCOMPARE(scheme.getReceiptText(),
             both(20, 30) + QLatin1Char('|') + both(2, 3) + QLatin1Char('|') + both(18, 27));
}

void TestReceiptText::valuesAreNotPlaceholders()
{
    writeTemplate(QStringLiteral("check_payment.tmp"),
                  QStringLiteral("%%providerName%%\n%%fieldList%%Sum %%amount%%\nINN %%INN%%\n"));
    TestScheme scheme;
    scheme.setUserCurrencyId(643);
    Provider provider;
    provider.name = QStringLiteral("Shop %%amount%%");
    // INN is empty in this test, so a search through inserted text would remove this note's line.
    // Only the template's own INN line may go.
    provider.fields.addField(field(QStringLiteral("a"), QStringLiteral("Note"), QStringLiteral("text"),
                                   QStringLiteral("%%INN%% and %%userName%%")));
    scheme.setProvider(provider);
    scheme.payment().amount = 5;

    // arg() replaces "%1" and leaves the doubled percent signs alone, as no digit follows them.
    QCOMPARE(scheme.getReceiptText(),
             QStringLiteral("Shop %%amount%%\nNote: %%INN%% and %%userName%%\nSum %1\n")
                 .arg(Utillity::currencyToString(643, 5, false, true)));
}

void TestReceiptText::shippedTemplate()
{
    // The templates the program ships carry every standard placeholder.
    const QString shipped = qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/templates");
    const QStringList placeholders{"%%providerName%%", "%%fieldList%%", "%%amount%%", "%%commission%%",
                                   "%%toPay%%", "%%transactionID%%", "%%dateTime%%", "%%pointID%%",
                                   "%%pointName%%", "%%userID%%", "%%userName%%", "%%dealerName%%",
                                   "%%INN%%", "%%officeAddress%%", "%%supportEMail%%", "%%supportPhone%%",
                                   "%%pointAddress%%"};
    for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
        QFile file(shipped + QLatin1Char('/') + language + QStringLiteral("/check_payment.tmp"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        // Exactly one: with none the value would not be printed, and a second occurrence would
        // stay on the receipt as it is, since a single replacement fills only the first. The
        // comparison is case-sensitive, so "%%supportEMail%%" must be spelled this way.
        for (const QString& placeholder : placeholders)
            QVERIFY2(text.count(placeholder) == 1, qPrintable(language + QLatin1Char(' ') + placeholder));
    }
}

QTEST_MAIN(TestReceiptText)

#include "tst_receipttext.moc"
