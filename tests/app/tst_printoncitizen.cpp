#include "mainformfixture.h"
#include "paymentserviceexception.h"
#include "printservice.h"
#include "serialprintersetup.h"

#include <support/eventwaits.h>
#include <support/ptypair.h>
#include <support/recordingserialport.h>
#include <support/simulatedcitizenprinter.h>

#include <common/instanceholder.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTextDocumentFragment>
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
// plug-in, loaded by the devices manager on a serial port at a
// pseudo-terminal where a simulated printer answers. The printer is no fiscal
// register: fiscal receipts come out as text. A payment's due receipt is told
// as printing while it prints, in the default main window on the program's
// database worker.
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
    // The printer holds back its answer after the receipt's text: the
    // notice, the row and the details opened before tell it as printing,
    // and nothing offers to print it; once it came out it is due no more,
    // and once it failed it is due again at once.
    void dueReceiptToldAsPrintingUntilItsPrintIsOver_data();
    void dueReceiptToldAsPrintingUntilItsPrintIsOver();

private:
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    PtyPair m_pty;
    QScopedPointer<SimulatedCitizenPrinter> m_simulated;
    QSharedPointer<RecordingSerialPort> m_port;
    QSharedPointer<DeviceCore::PrinterDevice> m_printer;
};

void PrintOnCitizenTest::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {ServiceSetup::provider(QStringLiteral("water"),
                                                                              {QStringLiteral("default")})}));
    m_settings = registerSettings();

    QVERIFY(m_pty.isValid());
    m_simulated.reset(new SimulatedCitizenPrinter(m_pty));
    m_port.reset(new RecordingSerialPort(QStringLiteral("ttyCITIZEN"), m_pty.slavePath()));
    m_printer = SerialPrinterSetup::loadDefaultPrinter(*m_settings, QStringLiteral("CitizenPrinter"), m_port,
                                                       PortSystem::Baud19200, PortSystem::HardwareControl);
    QVERIFY(m_printer);
    QCOMPARE(m_printer->deviceName(), QStringLiteral("Citizen_PPU_700"));
    // An answer the printer holds back goes once the test let it, however
    // busy the machine.
    QVERIFY(m_printer->setProperty("answerWait", TestSupport::untilTheTestTimesOut));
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

void PrintOnCitizenTest::dueReceiptToldAsPrintingUntilItsPrintIsOver_data()
{
    QTest::addColumn<bool>("paperRunsOut");
    QTest::newRow("comes out") << false;
    QTest::newRow("paper runs out under it") << true;
}

void PrintOnCitizenTest::dueReceiptToldAsPrintingUntilItsPrintIsOver()
{
    QFETCH(bool, paperRunsOut);
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM payTransaction")));
    // Paid after the wait for its final state: its receipt is due.
    Payment paid;
    paid.userId = operatorId;
    paid.provider = m_db->getProvider(QStringLiteral("water"), operatorId);
    paid.amount = 19.99;
    paid.stateId = PaymentStateCode::PsComplete;
    paid.receiptDue = true;
    const qlonglong due = m_db->addPayment(paid);
    QVERIFY(due > 0);
    UserInfo user;
    QVERIFY(m_db->getUserInfo(operatorId, user));
    Services services;
    services.make(m_db.data());
    QSharedPointer<BaseApplication> application;
    std::unique_ptr<MainFormBase> window(createWindow(QStringLiteral("default"), &user, services, application));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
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
    const QString receiptNotPrinted =
        QStringLiteral("Receipt not printed: No. %1. Open the payment and print its receipt.").arg(due);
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
    QCOMPARE(shownReceipt(), QStringLiteral("Never printed: print it and give it to the customer."));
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
    PrintablePaymentReceipt receipt = fiscalReceipt(true);
    receipt.paymentId = due;
    receipt.userId = operatorId;
    receipt.isDueReceipt = true;
    QSignalSpy notPrinted(services.printService.data(), &PrintService::receiptNotPrinted);

    services.printService->printReceipt(receipt);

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
                 QStringLiteral("The receipt was not printed: the printer is out of paper."));
        QCOMPARE(notice("receiptNotice"), receiptNotPrinted);
        QCOMPARE(shownReceipt(), QStringLiteral("Never printed: print it and give it to the customer."));
        QCOMPARE(details->availableActions(), (QStringList{"printReceiptButton", "duplicateButton"}));
        QVERIFY(m_db->isReceiptNotPrinted(due, operatorId));
    } else {
        QCOMPARE(notPrinted.count(), 0);
        QTRY_VERIFY(m_simulated->printed().endsWith(Simulated::cut));
        QCOMPARE(notice("receiptNotice"), QString());
        QCOMPARE(shownReceipt(), QString());
        QCOMPARE(details->availableActions(), (QStringList{"copyButton", "duplicateButton"}));
        QVERIFY(!m_db->isReceiptNotPrinted(due, operatorId));
    }
}

QTEST_MAIN(PrintOnCitizenTest)
#include "tst_printoncitizen.moc"
