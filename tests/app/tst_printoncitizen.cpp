#include "printservice.h"
#include "serialprintersetup.h"

#include <support/ptypair.h>
#include <support/recordingserialport.h>
#include <support/simulatedcitizenprinter.h>

#include <common/instanceholder.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using Simulated = SimulatedCitizenPrinter;

namespace {

const QString receiptText = QStringLiteral("Оплата услуг\nПункт приёма: Касса 31\nПоставщик: Городской водоканал\n"
                                           "Лицевой счёт: 123456\n"
                                           "Сумма: 19.99\nКомиссия: 0.00\nИтого: 19.99\nСпасибо!");

PrintablePaymentReceipt fiscalReceipt(bool isSale)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("Городской водоканал");
    receipt.amount = QStringLiteral("19.99");
    receipt.text = receiptText;
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isSale = isSale;
    return receipt;
}

} // namespace

// Receipts printed by the print service on the program's own Citizen printer
// plug-in, loaded by the devices manager on a serial port at a
// pseudo-terminal where a simulated printer answers. The printer is no fiscal
// register: fiscal receipts come out as text.
class PrintOnCitizenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void receiptPrintsAsText_data();
    void receiptPrintsAsText();
    void paperOutReported_data();
    void paperOutReported();

private:
    QTemporaryDir m_home;
    QSharedPointer<IniSetting> m_settings;
    PtyPair m_pty;
    QScopedPointer<SimulatedCitizenPrinter> m_simulated;
    QSharedPointer<RecordingSerialPort> m_port;
    QSharedPointer<DeviceCore::PrinterDevice> m_printer;
};

void PrintOnCitizenTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toLocal8Bit());
    m_settings.reset(new IniSetting);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);

    QVERIFY(m_pty.isValid());
    m_simulated.reset(new SimulatedCitizenPrinter(m_pty));
    m_port.reset(new RecordingSerialPort(QStringLiteral("ttyCITIZEN"), m_pty.slavePath()));
    m_printer = SerialPrinterSetup::loadDefaultPrinter(*m_settings, QStringLiteral("CitizenPrinter"), m_port,
                                                       PortSystem::Baud19200, PortSystem::HardwareControl);
    QVERIFY(m_printer);
    QCOMPARE(m_printer->deviceName(), QStringLiteral("Citizen_PPU_700"));
    QCOMPARE(PrintService().defaultPrinterKind(), 0);
}

void PrintOnCitizenTest::init()
{
    m_simulated->changeState([](Simulated::State& s) {
        s.paper = QByteArray(1, 0x12);
        s.paperLeft = -1;
    });
    m_simulated->clearLog();
    m_port->sent.clear();
}

void PrintOnCitizenTest::cleanupTestCase()
{
    DeviceCore::DevicesManager::instance()->setDefaultPrinter({});
    DeviceCore::DevicesManager::instance()->disableAll();
}

void PrintOnCitizenTest::receiptPrintsAsText_data()
{
    QTest::addColumn<bool>("isSale");
    QTest::newRow("sale") << true;
    QTest::newRow("return") << false;
}

void PrintOnCitizenTest::receiptPrintsAsText()
{
    QFETCH(bool, isSale);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(isSale));
    QCOMPARE(notPrinted.count(), 0);

    const QByteArray ready[] = {Simulated::onlineQuery, Simulated::paperQuery};
    const QByteArray text = QTextCodec::codecForName("IBM 866")->fromUnicode(receiptText) + "\n\r";
    QVERIFY(text.size() > 128);
    QList<QByteArray> expected;
    // The print service's state query, then the text with its own check.
    expected << ready[0] << ready[1] << ready[0] << ready[1];
    expected << Simulated::textSetUp;
    for (int at = 0; at < text.size(); at += 128)
        expected << text.mid(at, 128);
    // Three feeds of the printer, the print service's feed and its cut.
    for (int feed = 0; feed < 4; ++feed)
        expected << ready[0] << ready[1] << Simulated::lineFeed;
    expected << ready[0] << ready[1] << Simulated::cut;
    QCOMPARE(m_port->sent, expected);
    QTRY_COMPARE(m_simulated->printed().toHex(' '),
                 (Simulated::textSetUp.join() + text + Simulated::lineFeed.repeated(4) + Simulated::cut).toHex(' '));
}

void PrintOnCitizenTest::paperOutReported_data()
{
    QTest::addColumn<int>("paperLeft");
    QTest::newRow("out before the receipt") << 0;
    // The text went out; the feeds and the cut after it were refused.
    QTest::newRow("runs out under the text") << 100;
}

void PrintOnCitizenTest::paperOutReported()
{
    QFETCH(int, paperLeft);
    m_simulated->changeState([paperLeft](Simulated::State& s) { s.paperLeft = paperLeft; });
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(true));
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the printer is out of paper."));
    QVERIFY(!m_port->sent.contains(Simulated::lineFeed));
    QVERIFY(!m_port->sent.contains(Simulated::cut));
    QCOMPARE(m_simulated->printed().size(), paperLeft);
}

QTEST_MAIN(PrintOnCitizenTest)
#include "tst_printoncitizen.moc"
