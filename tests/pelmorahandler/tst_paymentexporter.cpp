// Payment export files: the template filled for each payment a reply
// registers, in Windows-1251, named by the gateway id; off without a folder
// or a template; and from the handler's own answers.
#include "handlerfixture.h"

#include <dbworker/sqlitewrk.h>
#include <pelmorahandler/paymentexporter.h>
#include <pelmorahandler/pelmorahandler.h>

#include <common/commonmetatypes.h>
#include <gatewire/paymentstatus.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// The account placeholder appears twice so that replacing only its first occurrence would show.
// The pointName placeholder is one the exporter does not fill, and the tests expect it to come out
// unchanged.
const QString Template = QStringLiteral(
    "Дата: %%paymentReceiptDate%%\n"
    "Транзакция: %%paymentTransactionNumber%%\n"
    "Получатель: %%providerShortName%%\n"
    "Счёт: %%paymentAccount%% (%%paymentAccount%%)\n"
    "Принято: %%paymentFromAmount%%\n"
    "Комиссия: %%paymentCommission%%\n"
    "К зачислению: %%paymentToAmount%%\n"
    "Прочее: %%pointName%%\n");

// Returns an empty array when the file cannot be opened, so a payment that was not exported shows
// up as a failed comparison of contents in the calling test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fromCp1251(const QByteArray &bytes)
{
    return QTextCodec::codecForName("Windows-1251")->toUnicode(bytes);
}

// Builds the gateway's reply for one payment: successful, complete and with a fixed date, so the
// exported text is predictable. Only the ids vary: ptId finds the stored payment, serverPtId is
// the number the gateway gave it.
PaymentStatus status(qlonglong ptId, qlonglong serverPtId)
{
    PaymentStatus result;
    result.ptId = ptId;
    result.serverPtId = serverPtId;
    result.postDate = QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12));
    result.result.code = PaymentResultCode::Success;
    result.state.code = PaymentStateCode::PsComplete;
    return result;
}

// The provider's name as stored with the payment itself, which the exporter prefers to the
// catalogue.
FieldShortInfoList titled(const QString &title)
{
    FieldShortInfo field;
    field.name = QStringLiteral("providerTitle");
    field.value = title;
    return {field};
}

} // namespace

// The tests share one temporary folder tree and the process's current folder, both set up once.
// What a test may change, the template and the export folder, is set anew by init() before each
// test function and each data row.
class TestPaymentExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fillsTheTemplateInWindows1251();
    // Qt Test pairs this slot with providerName() by the _data suffix and runs that test once for
    // each row added here.
    void providerName_data();
    void providerName();
    void switchedOffWithoutFolderOrTemplate();
    void missingFolderIsLoggedPerPayment();
    void onlyUnregisteredPaymentsAreWritten();
    void paymentsWithoutGatewayIdKeepFilesOfTheirOwn();
    void handlerExportsWhatItsAnswersRegister();

private:
    // Writes the template where the program reads it: "../templates/ru/"
    // from its current folder.
    void useTemplate(const QString &text);

    // Holds bin, templates/ru and the export folders; Qt deletes the whole tree when the test
    // object goes.
    QTemporaryDir m_layout;
    QString m_exportDir;
};

void TestPaymentExporter::initTestCase()
{
    registerCommonMetaTypes();
    QVERIFY(m_layout.isValid());
    // bin and templates are siblings, so with bin as the current folder "../templates/ru/" leads
    // into this temporary tree and not to templates elsewhere on the machine.
    QVERIFY(QDir(m_layout.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_layout.path()).mkpath(QStringLiteral("templates/ru")));
    QVERIFY(QDir::setCurrent(m_layout.filePath(QStringLiteral("bin"))));
}

void TestPaymentExporter::init()
{
    // An earlier test may have replaced the template or removed it, so the full one is put back
    // first.
    useTemplate(Template);
    // The data tag is part of the name because the rows of providerName() all write 5.txt. In a
    // common folder a row that exported nothing could pass or fail on the file of the row before.
    m_exportDir = m_layout.filePath(QStringLiteral("export-") + QString::fromLatin1(QTest::currentTestFunction())
                                    + QString::fromLatin1(QTest::currentDataTag()));
    // The folder has to exist beforehand, as the exporter does not create it;
    // missingFolderIsLoggedPerPayment() relies on that.
    QVERIFY(QDir().mkpath(m_exportDir));
}

void TestPaymentExporter::useTemplate(const QString &text)
{
    QFile file(m_layout.filePath(QStringLiteral("templates/ru/predprocessing.tmp")));
    // A null string, as from QString(), means no template file at all. An empty but non-null
    // string would leave an empty file instead.
    if (text.isNull()) {
        file.remove();
        return;
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The template is stored in UTF-8 while the export comes out in Windows-1251, so the exporter
    // has to convert between the two. The file is closed on return, before an exporter is built to
    // read it.
    file.write(text.toUtf8());
}

void TestPaymentExporter::fillsTheTemplateInWindows1251()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    // Must be set before the exporter is constructed, since isValid() already depends on it right
    // after construction.
    f.settings->values[SettingKey::PaymentExportDir] = m_exportDir;
    const qlonglong ptId = f.storePayment(11, 100.5, 1.0, false, PaymentStateCode::PsChecking, QStringLiteral("101"),
                                          QStringLiteral("9161234567"), titled(QStringLiteral("Связь+")));

    PaymentExporter exporter;
    QVERIFY(exporter.isValid());
    exporter.exportPayments({status(ptId, 7000123)}, 11);

    // Named by the gateway's number, not the local one.
    QCOMPARE(QDir(m_exportDir).entryList(QDir::Files), QStringList{QStringLiteral("7000123.txt")});
    const QByteArray bytes = readFile(m_exportDir + QStringLiteral("/7000123.txt"));
    // Checks the raw bytes before any decoding. Left in UTF-8, the file would start with D0 94,
    // the two bytes of the first letter alone.
    QCOMPARE(bytes.left(2), QByteArray("\xC4\xE0"));  // "Да" in Windows-1251
    // The date comes from the reply, in ISO form, and the amounts come from the stored payment
    // with two decimals. The amount to credit is the accepted sum less the commission: 100.50 -
    // 1.00 = 99.50.
    QCOMPARE(fromCp1251(bytes), QStringLiteral("Дата: 2024-03-05T10:11:12\n"
                                               "Транзакция: 7000123\n"
                                               "Получатель: Связь+\n"
                                               "Счёт: 9161234567 (9161234567)\n"
                                               "Принято: 100.50\n"
                                               "Комиссия: 1.00\n"
                                               "К зачислению: 99.50\n"
                                               "Прочее: %%pointName%%\n"));
}

void TestPaymentExporter::providerName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<QString>("expected");
    // Provider 101 is in the catalogue as well, so this row proves that the stored title wins. The
    // next one falls back to the catalogue name, and the last one, with neither, to the provider
    // id itself.
    QTest::newRow("stored title") << QStringLiteral("Stored title") << QStringLiteral("101")
                                  << QStringLiteral("Stored title");
    QTest::newRow("catalogue caption") << QString() << QStringLiteral("101") << QStringLiteral("Mobile One");
    QTest::newRow("not in the catalogue") << QString() << QStringLiteral("999") << QStringLiteral("999");
}

void TestPaymentExporter::providerName()
{
    QFETCH(QString, title);
    QFETCH(QString, providerId);
    QFETCH(QString, expected);
    // With the placeholder as the whole template, the file's contents are exactly the name under
    // test.
    useTemplate(QStringLiteral("%%providerShortName%%"));
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    Provider mobile;
    mobile.providerId = QStringLiteral("101");
    mobile.name = QStringLiteral("Mobile One");
    ProviderList catalogue{mobile};
    QVERIFY(f.db->updateProvider(catalogue, -1));
    f.settings->values[SettingKey::PaymentExportDir] = m_exportDir;
    // Without a title the payment gets no providerTitle field at all, rather than a field with an
    // empty value.
    const qlonglong ptId = f.storePayment(11, 50.0, 0.0, false, PaymentStateCode::PsChecking, providerId,
                                          QStringLiteral("1"), title.isEmpty() ? FieldShortInfoList() : titled(title));

    PaymentExporter exporter;
    exporter.exportPayments({status(ptId, 5)}, 11);
    QCOMPARE(fromCp1251(readFile(m_exportDir + QStringLiteral("/5.txt"))), expected);
}

void TestPaymentExporter::switchedOffWithoutFolderOrTemplate()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    const qlonglong ptId = f.storePayment(11, 50.0, 0.0, false, PaymentStateCode::PsChecking);

    {
        // The inner block ends this exporter's life before the folder is configured. Calling
        // exportPayments() on an invalid exporter is deliberate: it has to do nothing.
        PaymentExporter exporter;  // no folder setting
        QVERIFY(!exporter.isValid());
        exporter.exportPayments({status(ptId, 5)}, 11);
    }

    // Attached only now, so the messages compared below come from the missing template case alone.
    QSharedPointer<Log4Qt::MemoryAppender> log(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(log);
    f.settings->values[SettingKey::PaymentExportDir] = m_exportDir;
    useTemplate(QString());
    {
        PaymentExporter exporter;
        QVERIFY(!exporter.isValid());
        exporter.exportPayments({status(ptId, 5)}, 11);
    }
    // Detached before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the appender on the shared logger for later tests.
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(log);
    // The whole list is compared: the constructor reports the missing template once, and
    // exportPayments() adds no error of its own.
    QCOMPARE(log->messages(Log4Qt::Level::ERROR_INT),
             QStringList{QStringLiteral("[PaymentExporter::PaymentExporter()]\nnot found predprocessing template "
                                        "../templates/ru/predprocessing.tmp")});
    QVERIFY(QDir(m_exportDir).entryList(QDir::Files).isEmpty());
}

void TestPaymentExporter::missingFolderIsLoggedPerPayment()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    const QString missing = m_layout.filePath(QStringLiteral("no-such-folder"));
    f.settings->values[SettingKey::PaymentExportDir] = missing;
    const qlonglong first = f.storePayment(11, 50.0, 0.0, false, PaymentStateCode::PsChecking);
    const qlonglong second = f.storePayment(11, 60.0, 0.0, false, PaymentStateCode::PsChecking);

    QSharedPointer<Log4Qt::MemoryAppender> log(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(log);
    PaymentExporter exporter;
    // Two payments in one call show that a file that cannot be created does not stop the loop; the
    // second one is still tried and logged.
    exporter.exportPayments({status(first, 31), status(second, 32)}, 11);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(log);
    // The logged prefix spells out the return and parameter types of exportPayments(), so the
    // expected text has to follow if that signature changes.
    const QString signature = QStringLiteral("[void PaymentExporter::exportPayments(QList<PaymentStatus>, qint32)]\n");
    QCOMPARE(log->messages(Log4Qt::Level::ERROR_INT),
             (QStringList{signature + QStringLiteral("could not create file %1/31.txt").arg(missing),
                          signature + QStringLiteral("could not create file %1/32.txt").arg(missing)}));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestPaymentExporter::onlyUnregisteredPaymentsAreWritten()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    f.settings->values[SettingKey::PaymentExportDir] = m_exportDir;
    // Three payments, of which one qualifies: the first is already complete, the third is stored
    // with the flag argument true, and only the one still in PsPaying is written.
    const qlonglong done = f.storePayment(11, 50.0, 0.0, false, PaymentStateCode::PsComplete);
    const qlonglong paying = f.storePayment(11, 60.0, 0.0, false, PaymentStateCode::PsPaying);
    const qlonglong checkOnly = f.storePayment(11, 70.0, 0.0, true, PaymentStateCode::PsChecking);
    // Gives each stored payment a gateway number, 101 to 103 for ids 1 to 3, matching the replies
    // below. As 102 is still exported, having a number already does not keep a payment from being
    // written.
    QVERIFY(f.exec(QStringLiteral("base"), QStringLiteral("UPDATE payTransaction SET serverPtId=ptId+100")));

    PaymentExporter exporter;
    exporter.exportPayments({status(done, 101), status(paying, 102), status(checkOnly, 103)}, 11);
    QCOMPARE(QDir(m_exportDir).entryList(QDir::Files), QStringList{QStringLiteral("102.txt")});
}

void TestPaymentExporter::paymentsWithoutGatewayIdKeepFilesOfTheirOwn()
{
    useTemplate(QStringLiteral("%%paymentTransactionNumber%% %%paymentAccount%%"));
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    f.addOperator(12, QStringLiteral("boris"));
    f.settings->values[SettingKey::PaymentExportDir] = m_exportDir;
    const qlonglong first = f.storePayment(11, 50.0, 0.0, false, PaymentStateCode::PsChecking, QStringLiteral("101"),
                                           QStringLiteral("111"));
    const qlonglong second = f.storePayment(11, 50.0, 0.0, false, PaymentStateCode::PsChecking, QStringLiteral("101"),
                                            QStringLiteral("222"));
    const qlonglong boris = f.storePayment(12, 50.0, 0.0, false, PaymentStateCode::PsChecking, QStringLiteral("101"),
                                           QStringLiteral("333"));
    // Local ids are counted separately for each operator, so the two payments share one. The test
    // depends on this: a file named by the local id alone would let the payment of operator 12
    // overwrite the first of operator 11.
    QCOMPARE(boris, first);

    PaymentExporter exporter;
    // With a gateway number of 0 in every reply, naming by that number would put all three
    // payments into the same file.
    exporter.exportPayments({status(first, 0), status(second, 0)}, 11);
    exporter.exportPayments({status(boris, 0)}, 12);
    const QStringList files = QDir(m_exportDir).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    QStringList contents;
    for (const QString &name : files)
        contents << fromCp1251(readFile(m_exportDir + QLatin1Char('/') + name));
    // The file names are left open here, so the order of the listing says nothing about the order
    // of the payments; sorting the contents makes them comparable. The transaction number itself
    // is still printed as 0.
    contents.sort();
    QCOMPARE(contents, (QStringList{QStringLiteral("0 111"), QStringLiteral("0 222"), QStringLiteral("0 333")}));
}

void TestPaymentExporter::handlerExportsWhatItsAnswersRegister()
{
    // The template the program ships.
    const QString shipped = qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/templates/ru/predprocessing.tmp");
    QFile shippedFile(shipped);
    QVERIFY2(shippedFile.open(QIODevice::ReadOnly), qPrintable(shipped));
    useTemplate(QString::fromUtf8(shippedFile.readAll()));

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    f.settings->values[SettingKey::PaymentExportDir] = m_exportDir;
    // The exporter reads its setting when the handler is set up.
    delete f.handler;
    // The new handler takes the place of the old one in the fixture, and it must be initialised
    // and given its user again before the payment is processed.
    f.handler = new PelmoraHandler;
    f.handler->initHandler();
    f.handler->bindUser(&anna, true);
    const qlonglong single = f.storePayment(11, 100.5, 1.0, false, PaymentStateCode::PsPrepared, QStringLiteral("101"),
                                            QStringLiteral("9160000001"), titled(QStringLiteral("Мобильная связь")));
    QVERIFY(f.tick(1));
    // The number is assigned while the payment is processed, so it is read back from the base to
    // find the file.
    const QString gatewayId = f.paymentValue(single, 11, QStringLiteral("serverPtId"));
    QVERIFY(gatewayId.toLongLong() > 0);
    const QString text = fromCp1251(readFile(m_exportDir + QLatin1Char('/') + gatewayId + QStringLiteral(".txt")));
    // These labels belong to the shipped template, so rewording them there means changing them
    // here too.
    QVERIFY2(text.contains(QStringLiteral("Номер транзакции: ") + gatewayId), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Получатель: Мобильная связь")));
    QVERIFY(text.contains(QStringLiteral("Лицевой счёт: 9160000001")));
    QVERIFY(text.contains(QStringLiteral("Принято: 100.50")));

    // A batch: one file per payment; a payment already registered, none.
    const qlonglong a = f.storePayment(11, 20.0, 0.0);
    const qlonglong b = f.storePayment(11, 30.0, 0.0);
    QVERIFY(f.tick(1));
    // The folder still holds the file of the single payment, so one earlier file and two from the
    // batch make three.
    QCOMPARE(QDir(m_exportDir).entryList(QDir::Files).size(), 3);
    for (qlonglong ptId : {a, b})
        QVERIFY(QFileInfo::exists(m_exportDir + QLatin1Char('/') + f.paymentValue(ptId, 11, QStringLiteral("serverPtId"))
                                  + QStringLiteral(".txt")));
}

// Generates main() for the test class. The moc output is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPaymentExporter)
#include "tst_paymentexporter.moc"
