#include <common/utillity.h>
#include <devicecore/abstractmanagerdevicesettings.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/fiscalprinterdevice.h>
#include <devicecore/printerdevice.h>
#include <plugincore/pluginsmanager.h>
#include <portcore/abstractport.h>
#include <portcore/portsmanager.h>
#include <settings/inisetting.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using DeviceCore::DevicesManager;
using DeviceCore::PrinterDevice;

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The simulated receipt printer as the demo run sets it up: found by its
// plug-in name in the device settings, loaded from its own folder, made the
// default printer, and every receipt in a text file of its own.
class TestReceiptPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void loadedFromTheDeviceSettings();
    void eachReceiptInAFileOfItsOwn();
    void fiscalDocumentsAreNumberedReceipts();
    void disabledPrinterPrintsNothing();
    void checkSettledFromItsFile_data();
    void checkSettledFromItsFile();

private:
    // Loads the devices from their settings and makes the one printer the
    // default, as the program's start does.
    void loadPrinter();
    QString receiptFile(int number) const;
    // The number the next receipt's file gets: one above the highest there.
    int nextReceipt() const;

    QTemporaryDir m_home;
    QScopedPointer<IniSetting> m_settings;
    QSharedPointer<PrinterDevice> m_printer;
};

void TestReceiptPrinter::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    // A receipt of an earlier run stays, and numbering goes on after it.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("receipts")));
    QFile earlier(m_home.filePath(QStringLiteral("receipts/receipt-7.txt")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier receipt\n");
    earlier.close();

    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setSearchDeep(1);
    plugins->setPluginPath(QStringLiteral(RECEIPT_PRINTER_FOLDER));
    plugins->loadPlugins();
    QCOMPARE(plugins->findWithType(QStringLiteral("printer")), QStringList{QStringLiteral("receiptprinter")});

    m_settings.reset(new IniSetting);
    const QString id = DevicesManager::deviceNameToId(QStringLiteral("Demo receipt printer"));
    QVERIFY(m_settings->getDeviceSettings()->saveDeviceSettings(
        {{"port", "ActiveXPort"}, {"plugin", "receiptprinter"}, {"title", "Demo receipt printer"}}, id));
    PortSystem::PortsManager::instance()->setManagerSettings(m_settings->getPortSettings());
    DevicesManager::instance()->setManagerSettings(m_settings->getDeviceSettings());
}

void TestReceiptPrinter::cleanupTestCase()
{
    DevicesManager::instance()->setDefaultPrinter(QSharedPointer<PrinterDevice>());
    DevicesManager::instance()->setManagerSettings(nullptr);
    PortSystem::PortsManager::instance()->setManagerSettings(nullptr);
    m_printer.reset();
}

void TestReceiptPrinter::init()
{
    // Each case after the loading starts with the printer loaded, also alone.
    if (!m_printer && QTest::currentTestFunction() != QLatin1String("loadedFromTheDeviceSettings"))
        loadPrinter();
}

QString TestReceiptPrinter::receiptFile(int number) const
{
    return m_home.filePath(QStringLiteral("receipts/receipt-%1.txt").arg(number));
}

int TestReceiptPrinter::nextReceipt() const
{
    int highest = 0;
    const QStringList files = QDir(m_home.filePath(QStringLiteral("receipts"))).entryList(QDir::Files);
    for (const QString& file : files)
        highest = qMax(highest, file.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt());
    return highest + 1;
}

void TestReceiptPrinter::loadedFromTheDeviceSettings()
{
    loadPrinter();
}

void TestReceiptPrinter::loadPrinter()
{
    DevicesManager* devices = DevicesManager::instance();
    QStringList failed;
    devices->loadDevices(failed);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral(", "))));

    const QList<QSharedPointer<PrinterDevice>> printers = devices->avaiblePrinters();
    QCOMPARE(printers.size(), 1);
    m_printer = printers.first();
    QCOMPARE(m_printer->deviceName(), QStringLiteral("Demo receipt printer"));
    QVERIFY(m_printer->isEnable());
    QCOMPARE(m_printer->port()->name(), QStringLiteral("ActiveXPort"));
    QCOMPARE(m_printer->queryPrinterState(), PrinterDevice::ConnectionYesState | PrinterDevice::PaperOkState);
    // It waits to be set up by hand: a port search never finds it.
    QVERIFY(!m_printer->scanOnCurrentPort());
    devices->setDefaultPrinter(m_printer);
}

void TestReceiptPrinter::eachReceiptInAFileOfItsOwn()
{
    QVERIFY(m_printer);
    // As the print service sends a receipt: the text, a feed and the cut.
    QVERIFY(m_printer->printString(QStringLiteral("[c][b]Платёж № 1[/b]\nПолучатель: Mobile One")));
    QVERIFY(m_printer->feed());
    QVERIFY(m_printer->cut());
    QVERIFY(m_printer->printString(QStringLiteral("Payment 2\n")));
    QVERIFY(m_printer->printString(QStringLiteral("Amount: 10.00")));
    QVERIFY(m_printer->cut());

    QCOMPARE(readFile(receiptFile(8)), QStringLiteral("Платёж № 1\nПолучатель: Mobile One\n\n"));
    QCOMPARE(readFile(receiptFile(9)), QStringLiteral("Payment 2\nAmount: 10.00\n"));
    QCOMPARE(readFile(receiptFile(7)), QStringLiteral("an earlier receipt\n"));
    QCOMPARE(QDir(m_home.filePath(QStringLiteral("receipts"))).entryList(QDir::Files).size(), 3);
}

void TestReceiptPrinter::fiscalDocumentsAreNumberedReceipts()
{
    // A fiscal register: the payment gets its fiscal record, so it can be
    // refunded later.
    auto* fiscal = qobject_cast<DeviceCore::FiscalPrinterDevice*>(m_printer.data());
    QVERIFY(fiscal);
    QVERIFY(!fiscal->supportCreateONLineReceipt());
    const int sale = nextReceipt();

    // As the print service sends a sale.
    QVERIFY(fiscal->tryOpenCheck(true));
    QVERIFY(!fiscal->openCheck(true));
    QCOMPARE(fiscal->lastPrinterError(), PrinterDevice::CheckOpenedError);
    QVERIFY(fiscal->printString(QStringLiteral("Платёж № 3")));
    QVERIFY(fiscal->registration(QStringLiteral("Альфа Мобайл"), QStringLiteral("151.50"), 1));
    QVERIFY(fiscal->setCustomerEmailOrPhone(QString()));
    QVERIFY(fiscal->payment(QStringLiteral("151.50")));
    int session = 0;
    int document = 0;
    QVERIFY(fiscal->getCheckInfo(session, document));
    QCOMPARE(session, 1);
    QCOMPARE(document, sale);
    QVERIFY(fiscal->closeCheck());
    QVERIFY(!fiscal->getCheckInfo(session, document));
    QCOMPARE(readFile(receiptFile(sale)),
             QStringLiteral("Платёж № 3\n--------------------------------\nКАССОВЫЙ ЧЕК. ПРИХОД\nАльфа Мобайл\n"
                            "1 x 151.50\nИТОГ =151.50\nНАЛИЧНЫМИ =151.50\nСМЕНА № 1   ФД № %1\n")
                 .arg(sale));

    // A return: the print service calls nothing after returnAmount().
    QVERIFY(fiscal->tryOpenCheck(false));
    QVERIFY(fiscal->printString(QStringLiteral("Возврат")));
    QVERIFY(fiscal->returnAmount(QStringLiteral("Альфа Мобайл"), QStringLiteral("151.50"), 1));
    QVERIFY(!fiscal->closeCheck());
    QCOMPARE(readFile(receiptFile(sale + 1)),
             QStringLiteral("Возврат\n--------------------------------\nКАССОВЫЙ ЧЕК. ВОЗВРАТ ПРИХОДА\n"
                            "Альфа Мобайл\n1 x 151.50\nИТОГ =151.50\nНАЛИЧНЫМИ =151.50\nСМЕНА № 1   ФД № %1\n")
                 .arg(sale + 1));
    // A return needs a return check.
    QVERIFY(fiscal->tryOpenCheck(true));
    QVERIFY(!fiscal->returnAmount(QStringLiteral("Альфа Мобайл"), QStringLiteral("1.00"), 1));
    QVERIFY(fiscal->cancelCheck());
}

void TestReceiptPrinter::disabledPrinterPrintsNothing()
{
    QVERIFY(m_printer);
    const int next = nextReceipt();
    m_printer->disable();
    QVERIFY(!m_printer->printString(QStringLiteral("lost")));
    QCOMPARE(m_printer->lastPrinterError(), PrinterDevice::ConnectionError);
    QVERIFY(!m_printer->queryPrinterState().testFlag(PrinterDevice::ConnectionYesState));
    QVERIFY(!QFileInfo::exists(receiptFile(next)));
    QVERIFY(m_printer->enable());
}

void TestReceiptPrinter::checkSettledFromItsFile_data()
{
    using Outcome = DeviceCore::FiscalPrinterDevice::CheckOutcome;
    // How far the check got: "closed", "cancelled", "cut short" (the program
    // killed before the close), "still open" (left in this run).
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("outcome");
    QTest::newRow("closed with its amount") << "closed" << "151.50" << int(Outcome::Issued);
    QTest::newRow("closed with another amount") << "closed" << "99.00" << int(Outcome::Unsettled);
    QTest::newRow("cancelled") << "cancelled" << "151.50" << int(Outcome::NotIssued);
    QTest::newRow("cut short") << "cut short" << "151.50" << int(Outcome::NotIssued);
    QTest::newRow("still open") << "still open" << "151.50" << int(Outcome::NotIssued);
}

void TestReceiptPrinter::checkSettledFromItsFile()
{
    QFETCH(QString, check);
    QFETCH(QString, amount);
    QFETCH(int, outcome);
    auto* fiscal = qobject_cast<DeviceCore::FiscalPrinterDevice*>(m_printer.data());
    QVERIFY(fiscal);
    QVERIFY(fiscal->tryOpenCheck(true));
    QVERIFY(fiscal->printString(QStringLiteral("Платёж № 4")));
    QVERIFY(fiscal->registration(QStringLiteral("Альфа Мобайл"), QStringLiteral("151.50"), 1));
    QVERIFY(fiscal->payment(QStringLiteral("151.50")));
    // What the print service keeps before the close.
    DeviceCore::FiscalPrinterDevice::SentCheck sent;
    sent.before = fiscal->counterBeforeClose();
    sent.amountCents = Utillity::toCents(amount.toDouble());
    QVERIFY(sent.before.isKnown());
    const int number = sent.before.lastReceipt + 1;
    if (check == QLatin1String("closed"))
        QVERIFY(fiscal->closeCheck());
    else if (check == QLatin1String("cancelled"))
        QVERIFY(fiscal->cancelCheck());
    else if (check == QLatin1String("cut short"))
        m_printer->disable();
    if (!m_printer->isEnable())
        QVERIFY(m_printer->enable());

    DeviceCore::FiscalPrinterDevice::ReceiptCounter now;
    QCOMPARE(int(fiscal->settleCheck(sent, now)), outcome);
    QCOMPARE(now.session, 1);
    QCOMPARE(now.lastReceipt, check == QLatin1String("closed") ? number : number - 1);
    // Nothing is left open: the next sale gets a document of its own.
    QVERIFY(fiscal->tryOpenCheck(true));
    QVERIFY(fiscal->cancelCheck());
    if (check == QLatin1String("still open"))
        QVERIFY(readFile(receiptFile(number)).endsWith(QStringLiteral("ЧЕК АННУЛИРОВАН\n")));
}

QTEST_MAIN(TestReceiptPrinter)
#include "tst_receiptprinter.moc"
