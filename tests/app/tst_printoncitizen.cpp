#include "mainformfixture.h"
#include "paymentserviceexception.h"
#include "printservice.h"
#include "serialprintersetup.h"

#include <support/eventwaits.h>
#include <support/ptypair.h>
#include <support/recordingserialport.h>
#include <support/simulatedcitizenprinter.h>
#include <support/testclock/testclock.h>

#include <common/instanceholder.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;
using Simulated = SimulatedCitizenPrinter;

namespace {

const int operatorId = 5;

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
// plug-in, loaded by the devices manager on a serial port whose name leads to
// a pseudo-terminal where a simulated printer answers. The printer is no
// fiscal register: fiscal receipts come out as text. A payment's due receipt
// is told as printing while it prints, in the default main window on the
// program's database worker.
class PrintOnCitizenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void receiptPrintsAsText_data();
    void receiptPrintsAsText();
    void paperOutReported_data();
    void paperOutReported();
    // The printer holds back its answer after the receipt's text: the
    // notice, the row and the details opened before tell it as printing,
    // and nothing offers to print it; once it came out it is due no more,
    // and once it failed it is due again at once.
    void dueReceiptToldAsPrintingUntilItsPrintIsOver_data();
    void dueReceiptToldAsPrintingUntilItsPrintIsOver();
    void printerPluggedBackIsUsedAgain();
    void coverOpenedUnderTheReceiptIsTold();

private:
    // The printer comes on the line under the port's name: a new
    // pseudo-terminal the name leads to.
    void plugPrinterIn();
    // Its line closes at the printer's end and the port's name leads nowhere
    // until it is plugged back, as when it is unplugged or switched off.
    void unplugPrinter();
    // The base's only payment, paid after the wait for its final state, its
    // receipt due; its id, 0 when it was not stored.
    qlonglong paymentWithDueReceipt();
    // The due receipt of that payment, as the operator prints it.
    static PrintablePaymentReceipt dueReceiptOf(qlonglong payment);
    // What the printer takes for one receipt: the text's set-up, the text,
    // the printer's three feeds, the print service's feed and its cut.
    static QByteArray wholeReceipt();
    // Every message the service reported, in order.
    static QStringList messages(const QSignalSpy& reports);

    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    QTemporaryDir m_devices;
    QScopedPointer<PtyPair> m_pty;
    QScopedPointer<SimulatedCitizenPrinter> m_simulated;
    QSharedPointer<RecordingSerialPort> m_port;
    QSharedPointer<DeviceCore::PrinterDevice> m_printer;
};

void PrintOnCitizenTest::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    // Before the first database connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {ServiceSetup::provider(QStringLiteral("water"),
                                                                              {QStringLiteral("default")})}));
    m_settings = registerSettings();

    plugPrinterIn();
    m_port.reset(new RecordingSerialPort(QStringLiteral("ttyCITIZEN"), m_devices.filePath("ttyCITIZEN")));
    m_printer = SerialPrinterSetup::loadDefaultPrinter(*m_settings, QStringLiteral("CitizenPrinter"), m_port,
                                                       PortSystem::Baud19200, PortSystem::HardwareControl);
    QVERIFY(m_printer);
    QCOMPARE(m_printer->deviceName(), QStringLiteral("Citizen_PPU_700"));
    // An answer the printer holds back goes once the test let it, however
    // busy the machine.
    QVERIFY(m_printer->setProperty("answerWait", TestSupport::untilTheTestTimesOut));
    QCOMPARE(PrintService().defaultPrinterKind(), 0);
}

void PrintOnCitizenTest::plugPrinterIn()
{
    m_pty.reset(new PtyPair);
    QVERIFY(m_pty->isValid());
    m_simulated.reset(new SimulatedCitizenPrinter(*m_pty));
    const QString name = m_devices.filePath("ttyCITIZEN");
    QFile::remove(name);
    QVERIFY(QFile::link(m_pty->slavePath(), name));
}

void PrintOnCitizenTest::unplugPrinter()
{
    // Its name leads nowhere until it is back: the pseudo-terminal's number,
    // free once it closes, may meanwhile go to another test's device.
    QVERIFY(QFile::remove(m_devices.filePath("ttyCITIZEN")));
    m_simulated.reset();
    m_pty.reset();
}

qlonglong PrintOnCitizenTest::paymentWithDueReceipt()
{
    if (!m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM payTransaction")))
        return 0;
    Payment paid;
    paid.userId = operatorId;
    paid.provider = m_db->getProvider(QStringLiteral("water"), operatorId);
    paid.amount = 19.99;
    paid.stateId = PaymentStateCode::PsComplete;
    paid.receiptDue = true;
    return m_db->addPayment(paid);
}

PrintablePaymentReceipt PrintOnCitizenTest::dueReceiptOf(qlonglong payment)
{
    PrintablePaymentReceipt receipt = fiscalReceipt(true);
    receipt.paymentId = payment;
    receipt.userId = operatorId;
    receipt.isDueReceipt = true;
    return receipt;
}

QByteArray PrintOnCitizenTest::wholeReceipt()
{
    const QByteArray text = QTextCodec::codecForName("IBM 866")->fromUnicode(receiptText) + "\n\r";
    return Simulated::textSetUp.join() + text + Simulated::lineFeed.repeated(4) + Simulated::cut;
}

QStringList PrintOnCitizenTest::messages(const QSignalSpy& reports)
{
    QStringList told;
    for (const QList<QVariant>& signal : reports)
        told << signal.first().toString();
    return told;
}

void PrintOnCitizenTest::init()
{
    // The day's middle, whenever the test runs: a payment paid now is one of
    // today's list while the test looks at it.
    TestClock::set(QDateTime(QDate::currentDate(), QTime(12, 0)));
    m_simulated->changeState([](Simulated::State& s) {
        s.paper = QByteArray(1, 0x12);
        s.paperLeft = -1;
    });
    m_simulated->clearLog();
    m_port->sent.clear();
}

void PrintOnCitizenTest::cleanup()
{
    TestClock::release();
    // A test that ended while the printer was unplugged leaves it back.
    if (!m_simulated)
        plugPrinterIn();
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
    QTRY_COMPARE_WITH_TIMEOUT(m_simulated->printed().toHex(' '), wholeReceipt().toHex(' '),
                              TestSupport::untilTheTestTimesOut);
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

void PrintOnCitizenTest::dueReceiptToldAsPrintingUntilItsPrintIsOver_data()
{
    QTest::addColumn<bool>("paperRunsOut");
    QTest::newRow("comes out") << false;
    QTest::newRow("paper runs out under it") << true;
}

void PrintOnCitizenTest::dueReceiptToldAsPrintingUntilItsPrintIsOver()
{
    QFETCH(bool, paperRunsOut);
    // Paid after the wait for its final state: its receipt is due.
    const qlonglong due = paymentWithDueReceipt();
    QVERIFY(due > 0);
    UserInfo user;
    QVERIFY(m_db->getUserInfo(operatorId, user));
    Services services;
    services.make(m_db.data());
    QSharedPointer<BaseApplication> application;
    std::unique_ptr<MainFormBase> window(createWindow(QStringLiteral("default"), &user, services, application));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get(), TestSupport::untilTheTestTimesOut));
    auto* statuses = window->findChild<PaymentStatusesWidget*>();
    const auto notice = [statuses](const char* name) {
        const QLabel* label = statuses->findChild<QLabel*>(QLatin1String(name));
        return label->isHidden() ? QString() : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    };
    const auto rowText = [statuses, due] {
        for (const PaymentStatusRow* row : statuses->rows()) {
            if (row->paymentId() == due)
                return row->fiscalCheckText();
        }
        return QStringLiteral("<no row>");
    };
    const QString receiptNotPrinted = QStringLiteral("Receipt not printed: No. %1. It stays due: open the payment and "
                                                     "press \"Print the receipt\".")
                                          .arg(due);
    QCOMPARE(notice("receiptNotice"), receiptNotPrinted);
    QCOMPARE(rowText(), QStringLiteral("Receipt not printed"));

    // Opened from the notice before the print, from the keyboard.
    auto* names = statuses->findChild<QLabel*>(QStringLiteral("receiptNotice"));
    names->setFocus(Qt::TabFocusReason);
    QTest::keyClick(names, Qt::Key_Tab);
    QTest::keyClick(names, Qt::Key_Return);
    const QPointer<PaymentTooltip> details = top<PaymentTooltip>(*window);
    QVERIFY(details);
    // What the details say of the receipt, from the rows they were given
    // last; empty when they say nothing of it.
    const auto shownReceipt = [&details] {
        QStringList texts;
        for (const QLabel* label : details->findChildren<QLabel*>()) {
            if (label->isVisibleTo(details))
                texts << label->text();
        }
        const int caption = texts.indexOf(QStringLiteral("Receipt"));
        return caption < 0 ? QString() : texts.value(caption + 1);
    };
    QCOMPARE(shownReceipt(),
             QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
    QCOMPARE(details->availableActions(), (QStringList{"printReceiptButton", "duplicateButton"}));

    QString printingMeanwhile;
    QString receiptMeanwhile = QStringLiteral("<not told>");
    QString rowMeanwhile;
    QString detailsMeanwhile;
    QStringList offeredMeanwhile{QStringLiteral("<not told>")};
    QString askedAgain;
    // The text went out; the printer holds back its answer to the first
    // feed's status query.
    m_simulated->holdAnswer(Simulated::onlineQuery, 3, [&] {
        printingMeanwhile = notice("printingNotice");
        receiptMeanwhile = notice("receiptNotice");
        rowMeanwhile = rowText();
        detailsMeanwhile = shownReceipt();
        offeredMeanwhile = details->availableActions();
        try {
            services.paymentService->printDueReceipt(due, operatorId);
        } catch (const PaymentServiceException& refusal) {
            askedAgain = refusal.message();
        }
        if (paperRunsOut)
            m_simulated->changeState([](Simulated::State& s) { s.paperLeft = 0; });
    });
    QSignalSpy notPrinted(services.printService.data(), &PrintService::receiptNotPrinted);

    services.printService->printReceipt(dueReceiptOf(due));

    QCOMPARE(printingMeanwhile, QStringLiteral("Being printed on the receipt printer: No. %1.").arg(due));
    QCOMPARE(receiptMeanwhile, QString());
    QCOMPARE(rowMeanwhile, QStringLiteral("Receipt being printed"));
    QCOMPARE(detailsMeanwhile, QStringLiteral("Being printed now: the receipt printer has not finished it yet."));
    QCOMPARE(offeredMeanwhile, QStringList{QStringLiteral("duplicateButton")});
    QCOMPARE(askedAgain, QStringLiteral("Payment No. %1 has no receipt left to print: its receipt was printed, is "
                                        "being printed, or its fiscal check may have been issued.")
                             .arg(due));
    QCOMPARE(notice("printingNotice"), QString());
    QCOMPARE(rowText(), paperRunsOut ? QStringLiteral("Receipt not printed") : QString());
    QVERIFY(m_simulated->printed().contains(Simulated::textSetUp.join()));
    if (paperRunsOut) {
        // Due again at once, everywhere, and offered again.
        QCOMPARE(notPrinted.count(), 1);
        QCOMPARE(notPrinted.first().first().toString(),
                 QStringLiteral("The receipt was not printed: the printer is out of paper. The receipt stays due: open "
                                "payment No. %1 in today's payments or in the notice above them and press \"Print "
                                "the receipt\"; the button is there once the gateway has made the payment.")
                     .arg(due));
        QCOMPARE(notice("receiptNotice"), receiptNotPrinted);
        QCOMPARE(shownReceipt(),
                 QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
        QCOMPARE(details->availableActions(), (QStringList{"printReceiptButton", "duplicateButton"}));
        QVERIFY(m_db->isReceiptNotPrinted(due, operatorId));
    } else {
        QCOMPARE(notPrinted.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_simulated->printed().endsWith(Simulated::cut), TestSupport::untilTheTestTimesOut);
        QCOMPARE(notice("receiptNotice"), QString());
        QCOMPARE(shownReceipt(), QString());
        QCOMPARE(details->availableActions(), (QStringList{"copyButton", "duplicateButton"}));
        QVERIFY(!m_db->isReceiptNotPrinted(due, operatorId));
    }
}

// The printer's line closes at its end between two receipts, as when it is
// unplugged or switched off, and comes back under the same name: the receipt
// meanwhile is told as not printed at once, in the operator's Russian words
// that say why, that it stays due and which button of the payment's details
// prints it, and promise no print of their own; the one after it prints, as
// does the due one once asked for.
void PrintOnCitizenTest::printerPluggedBackIsUsedAgain()
{
    const qlonglong due = paymentWithDueReceipt();
    QVERIFY(due > 0);
    QTranslator russian;
    QVERIFY(russian.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&russian);
    const auto english = qScopeGuard([&russian] { QCoreApplication::removeTranslator(&russian); });
    Services services;
    services.make(m_db.data());
    QSignalSpy reports(services.printService.data(), &PrintService::receiptNotPrinted);
    const int waits = m_port->waitsRunOut;

    unplugPrinter();
    services.printService->printReceipt(dueReceiptOf(due));

    QCOMPARE(messages(reports),
             QStringList{QStringLiteral("Чек не напечатан: принтер не отвечает: он выключен или отсоединён. Программа "
                                        "помнит, что этот чек нужно напечатать: откройте платёж №\u00a0%1 в списке "
                                        "«Платежи за сегодня» или в надписи над ним и нажмите «Напечатать чек»; "
                                        "кнопка появляется, как только шлюз проведёт платёж.")
                             .arg(due)});
    // Its dead line is let go at once, with no wait on it.
    QVERIFY(!m_port->isOpen());
    QCOMPARE(m_port->waitsRunOut, waits);
    QVERIFY(m_db->isReceiptNotPrinted(due, operatorId));

    plugPrinterIn();
    services.printService->printReceipt(fiscalReceipt(true));
    services.printService->printReceipt(dueReceiptOf(due));

    QCOMPARE(reports.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_simulated->printed().toHex(' '), (wholeReceipt() + wholeReceipt()).toHex(' '),
                              TestSupport::untilTheTestTimesOut);
    QVERIFY(!m_db->isReceiptNotPrinted(due, operatorId));
    QCOMPARE(m_port->waitsRunOut, waits);
}

// The printer's cover is opened once the receipt's text went out: the
// receipt is told as not printed for its open cover, not as a printer that
// does not answer, and stays due; printed again once the cover is closed, it
// comes out once, whole.
void PrintOnCitizenTest::coverOpenedUnderTheReceiptIsTold()
{
    const qlonglong due = paymentWithDueReceipt();
    QVERIFY(due > 0);
    Services services;
    services.make(m_db.data());
    QSignalSpy reports(services.printService.data(), &PrintService::receiptNotPrinted);
    // The text went out; the cover opens before the first feed's status
    // query is answered.
    m_simulated->holdAnswer(Simulated::onlineQuery, 3, [this] {
        m_simulated->changeState([](Simulated::State& s) {
            s.online = QByteArray(1, 0x1E);
            s.offLineCause = QByteArray(1, 0x16);
        });
    });

    services.printService->printReceipt(dueReceiptOf(due));

    QCOMPARE(messages(reports),
             QStringList{QStringLiteral("The receipt was not printed: the printer's cover is open. The receipt stays "
                                        "due: open payment No. %1 in today's payments or in the notice above them "
                                        "and press \"Print the receipt\"; the button is there once the gateway has "
                                        "made the payment.")
                             .arg(due)});
    QVERIFY(m_db->isReceiptNotPrinted(due, operatorId));
    QVERIFY(!m_simulated->printed().contains(Simulated::cut));
    QVERIFY(m_port->sent.contains(Simulated::offLineCauseQuery));

    // Closed again.
    m_simulated->changeState([](Simulated::State& s) {
        s.online = QByteArray(1, 0x16);
        s.offLineCause = QByteArray(1, 0x12);
    });
    m_simulated->clearLog();
    services.printService->printReceipt(dueReceiptOf(due));

    QCOMPARE(reports.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_simulated->printed().toHex(' '), wholeReceipt().toHex(' '),
                              TestSupport::untilTheTestTimesOut);
    QVERIFY(!m_db->isReceiptNotPrinted(due, operatorId));
}

QTEST_MAIN(PrintOnCitizenTest)
#include "tst_printoncitizen.moc"
