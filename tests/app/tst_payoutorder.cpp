// A pay-out's cash-out order in the default main window, with the program's
// services and database worker, the real pay-out scheme and a system printer
// of a CUPS scheduler of the test's own, which the window has set up or not:
// the order is recorded as printed only once it came out; till then today's
// list and the pay-out's details say it is missing, and the details print it
// (again), also after the program was killed between the hand-out and the
// order.
#include "defaultapplication.h"
#include "defaultmainform.h"
#include "mainformfixture.h"
#include "payoutwindowfixture.h"
#include "recordingviewer.h"

#include <grantmoneytransfer/grantmoneytransfer.h>
#include <support/eventwaits.h>
#include <support/printserver.h>

#include <devicecore/devicesmanager.h>
#include <forms/dialogwidget.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>
#include <frontpanel/reportwidget.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;
using namespace PayOutWindowFixture;

namespace {

const int operatorId = 5;

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestPayOutOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // From the gateway's answer to a printed order: the hand-out finds no
    // printer, the order is printed once the printer is set up.
    void handedOutWithoutAPrinter();
    // The workstation is killed once the cash is out, before the order.
    void killedBetweenHandOutAndOrder();
    // A refused pay-out hands out nothing and counts as failed.
    void refusedPayOutCountsAsFailed();

private:
    // A pay-out of 1500.05 for transfer 771240001 to Petrov Ivan Sergeevich,
    // checked and sent to the gateway, then in that state with that error.
    qlonglong storePayOut(PaymentStateCode::CodeId state, const QString& error = QString());
    void makeWindow();
    // The window's services print with the system printer when set up.
    void setSystemPrinter(bool setUp);
    // The scheme finds the order's template from the program's folder, which
    // the print service goes back to after each print.
    void inProgramFolder();
    PaymentStatusRow* row(qlonglong paymentId) const;
    PaymentTooltip* showDetails(qlonglong paymentId);
    QLabel* statusesLabel(const char* name) const;
    QStringList documents() const;

    TestSupport::PrintServer m_printServer{QStringLiteral("TellaryOrders"), false};
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    UserInfo m_user;
    QSharedPointer<GrantMoneyTransfer> m_scheme;
    QSharedPointer<RecordingViewer> m_viewer;
    QSharedPointer<OperationFlowManager> m_manager;
    QSharedPointer<ProviderRepository> m_repository;
    QSharedPointer<PrintService> m_printService;
    QSharedPointer<PaymentService> m_paymentService;
    QSharedPointer<PaymentRepository> m_paymentRepository;
    QSharedPointer<DefaultApplication> m_application;
    std::unique_ptr<DefaultMainForm> m_window;
};

void TestPayOutOrder::initTestCase()
{
    QString error;
    if (!m_printServer.start(&error))
        QSKIP(qPrintable(QStringLiteral("No print server: ") + error));
    QTRY_VERIFY_WITH_TIMEOUT(!QPrinterInfo::printerInfo(m_printServer.printerName()).isNull(),
                             TestSupport::untilTheTestTimesOut);
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    QVERIFY(m_db->getUserInfo(operatorId, m_user));
    m_settings = registerSettings();
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), catalogue()));
    QVERIFY(installOrderTemplate(m_files.home()));
}

void TestPayOutOrder::init()
{
    // The real pay-out scheme, as the plug-in manager would give it.
    m_scheme.reset(new GrantMoneyTransfer);
    InstanceHolder::instance()->put(QStringLiteral("grantmoneytransfer"), m_scheme);
    QVERIFY(m_db->registerCashIn(1500.05, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    m_viewer.reset(new RecordingViewer);
    QDir(QDir(m_files.home()).filePath(QStringLiteral("documents"))).removeRecursively();
}

void TestPayOutOrder::cleanup()
{
    m_window.reset();
    m_application.reset();
    m_paymentService.reset();
    m_printService.reset();
    m_paymentRepository.reset();
    m_repository.reset();
    m_manager.reset();
    InstanceHolder::instance()->put(QStringLiteral("grantmoneytransfer"), QSharedPointer<QObject>());
    m_scheme.reset();
    QVERIFY(m_db->registerEncashment(QStringLiteral("Ivanov"), 0, operatorId) > 0);
}

qlonglong TestPayOutOrder::storePayOut(PaymentStateCode::CodeId state, const QString& error)
{
    return PayOutWindowFixture::storePayOut(m_db.data(), operatorId, QStringLiteral("1500.05"), state, error);
}

void TestPayOutOrder::makeWindow()
{
    m_manager.reset(new OperationFlowManager(m_db.data()));
    m_repository.reset(new ProviderRepository(m_db.data()));
    m_printService.reset(new PrintService(m_viewer));
    m_paymentService.reset(new PaymentService(m_db.data(), m_printService, m_repository, m_manager));
    m_paymentRepository.reset(new PaymentRepository(m_db.data()));
    m_application.reset(new DefaultApplication(&m_user, m_repository, m_paymentService, m_manager));
    m_window.reset(new DefaultMainForm(m_application, m_paymentRepository, m_printService, m_paymentService));
    m_manager->setViewManager(m_window.get());
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestSupport::untilTheTestTimesOut));
}

void TestPayOutOrder::setSystemPrinter(bool setUp)
{
    DeviceCore::DevicesManager::instance()->setSystemPrinter(setUp ? m_printServer.printerName() : QString());
}

void TestPayOutOrder::inProgramFolder()
{
    QDir::setCurrent(QDir(m_files.home()).filePath(QStringLiteral("app")));
}

PaymentStatusRow* TestPayOutOrder::row(qlonglong paymentId) const
{
    for (PaymentStatusRow* each : m_window->findChild<PaymentStatusesWidget*>()->rows()) {
        if (each->paymentId() == paymentId)
            return each;
    }
    return nullptr;
}

PaymentTooltip* TestPayOutOrder::showDetails(qlonglong paymentId)
{
    PaymentStatusRow* listed = row(paymentId);
    if (!listed)
        return nullptr;
    QTest::mouseClick(listed, Qt::LeftButton);
    return top<PaymentTooltip>(*m_window);
}

QLabel* TestPayOutOrder::statusesLabel(const char* name) const
{
    return m_window->findChild<PaymentStatusesWidget*>()->findChild<QLabel*>(QLatin1String(name));
}

QStringList TestPayOutOrder::documents() const
{
    QDir folder(QDir(m_files.home()).filePath(QStringLiteral("documents")));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

void TestPayOutOrder::handedOutWithoutAPrinter()
{
    setSystemPrinter(false);
    const qlonglong ptId = storePayOut(PaymentStateCode::PsChecked);
    QVERIFY(ptId > 0);
    makeWindow();

    // Sent, not yet confirmed: nothing is due to the recipient.
    QCOMPARE(row(ptId)->stateText(), QStringLiteral("Paying"));
    PaymentTooltip* details = showDetails(ptId);
    QVERIFY(details);
    QStringList texts = labelTexts(details);
    QVERIFY2(texts.contains(QStringLiteral("Awaits the gateway's confirmation: hand out nothing yet. The cash is "
                                           "handed out once the gateway has paid the transfer.")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.contains(QStringLiteral("To hand out in cash")));
    QCOMPARE(details->availableActions(), QStringList{QStringLiteral("refreshStateButton")});
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));

    // The gateway pays after the window stopped waiting: the operator hands
    // the cash out from the details, and no system printer is set up.
    QVERIFY(m_db->changePaymentState(ptId, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(),
                                     operatorId));
    // The window's periodic refresh.
    emit m_paymentService->paymentRegistered(Provider(), true);
    QCOMPARE(row(ptId)->stateText(), QStringLiteral("Paid by the gateway, cash not handed out"));
    details = showDetails(ptId);
    QVERIFY(labelTexts(details).contains(QStringLiteral("To hand out in cash")));
    inProgramFolder();
    QVERIFY(press(details, QStringLiteral("handOutButton")));
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
    QCOMPARE(m_db->findPaymentById(ptId, operatorId).cashOutOrder, FindedPayment::CashOutOrder::NotPrinted);

    // The operator reads that the order did not come out and where to print it.
    const QString notPrinted = QStringLiteral("The cash-out order was not printed: no system printer.\nThe cash-out order of "
                                              "pay-out %1 is recorded as not printed. The cash-out order stays due: "
                                              "open pay-out No. %1 in today's payments or in the notice above them, "
                                              "press \"Print the cash-out order\" and have the recipient sign it.")
                                   .arg(ptId);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->views().size(), 1, TestSupport::untilTheTestTimesOut);
    auto* notice = top<DialogWidget>(*m_window);
    QCOMPARE(notice->objectName(), QStringLiteral("printNotice"));
    QCOMPARE(notice->title(), QStringLiteral("Not printed"));
    QCOMPARE(notice->text(), notPrinted);
    QVERIFY(press(notice, QStringLiteral("pushButtonMain")));
    QVERIFY(m_window->views().isEmpty());
    QVERIFY(documents().isEmpty());

    // Today's list and the details say the order is missing.
    QCOMPARE(row(ptId)->stateText(), QStringLiteral("Paid out, cash-out order not printed"));
    QVERIFY(statusesLabel("orderNotice")->isVisible());
    QCOMPARE(QTextDocumentFragment::fromHtml(statusesLabel("orderNotice")->text()).toPlainText(),
             QStringLiteral("Cash-out order not printed: No. %1. It stays due: open the pay-out and press \"Print "
                            "the cash-out order\".")
                 .arg(ptId));
    QVERIFY(!statusesLabel("handOutNotice")->isVisible());
    details = showDetails(ptId);
    texts = labelTexts(details);
    QVERIFY(texts.contains(QStringLiteral("Paid out in cash")));
    QVERIFY2(texts.contains(QStringLiteral("Never printed: press \"Print the cash-out order\" and have the recipient "
                                           "sign it.")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(details->availableActions(), QStringList{QStringLiteral("printOrderButton")});

    // Printed from the details while there is still no printer: still missing.
    inProgramFolder();
    QVERIFY(press(details, QStringLiteral("printOrderButton")));
    QTRY_COMPARE_WITH_TIMEOUT(top<DialogWidget>(*m_window)->objectName(), QStringLiteral("printNotice"),
                              TestSupport::untilTheTestTimesOut);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->views().size(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(top<DialogWidget>(*m_window)->text(), notPrinted);
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    QCOMPARE(m_db->findPaymentById(ptId, operatorId).cashOutOrder, FindedPayment::CashOutOrder::NotPrinted);
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);

    // The printer set up, the order is printed from the details the
    // payments history opens: it comes out and is recorded.
    setSystemPrinter(true);
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("paymentReport")), Qt::LeftButton);
    QTableWidget* history = m_window->findChild<ReportWidget*>()->table();
    QCOMPARE(history->item(0, 1)->text(), QString::number(ptId));
    QCOMPARE(history->item(0, 6)->text(), QStringLiteral("Paid out, cash-out order not printed"));
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, history->visualItemRect(history->item(0, 1)).center());
    inProgramFolder();
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("printOrderButton")));
    QCOMPARE(documents().size(), 1);
    QCOMPARE(m_viewer->opened, QList<QUrl>{QUrl::fromLocalFile(documents().first())});
    const QString order = readFile(documents().first());
    for (const QString& part : {QStringLiteral("Petrov Ivan Sergeevich"), QStringLiteral("Passport 4510 123456"),
                                QStringLiteral("Payout money transfer № ") + transferNumber})
        QVERIFY2(order.contains(part), qPrintable(part));
    QCOMPARE(m_db->findPaymentById(ptId, operatorId).cashOutOrder, FindedPayment::CashOutOrder::Printed);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    // The history says so without being asked again.
    QCOMPARE(history->item(0, 6)->text(), QStringLiteral("Paid out"));
    QCOMPARE(row(ptId)->stateText(), QStringLiteral("Paid out"));
    QVERIFY(statusesLabel("orderNotice")->isHidden());
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
}

void TestPayOutOrder::killedBetweenHandOutAndOrder()
{
    setSystemPrinter(true);
    const qlonglong ptId = storePayOut(PaymentStateCode::PsComplete);
    QVERIFY(ptId > 0);

    // The workstation hands the cash out and is killed as the order goes to
    // the printer.
    QProcess runner;
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/payoutrunner"),
                 {m_files.home(), QDir(m_files.home()).filePath(QStringLiteral("app")), QString::number(ptId),
                  QString::number(operatorId)});
    QVERIFY2(runner.waitForStarted(TestSupport::untilTheTestTimesOut), qPrintable(runner.errorString()));
    QByteArray said;
    while (!said.contains("\n") && runner.waitForReadyRead(TestSupport::untilTheTestTimesOut))
        said += runner.readAllStandardOutput();
    QCOMPARE(said, QByteArray("printing\n"));
    runner.kill();
    QVERIFY(runner.waitForFinished(TestSupport::untilTheTestTimesOut));
    QCOMPARE(runner.exitStatus(), QProcess::CrashExit);

    // Started again on the same files: the cash is out, the order missing.
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
    makeWindow();
    QCOMPARE(row(ptId)->stateText(), QStringLiteral("Paid out, cash-out order not printed"));
    QVERIFY(statusesLabel("orderNotice")->isVisible());
    PaymentTooltip* details = showDetails(ptId);
    QVERIFY(labelTexts(details).contains(
        QStringLiteral("Never printed: press \"Print the cash-out order\" and have the recipient sign it.")));

    // Printed from the details, then once more for a copy that got lost.
    for (int printed = 1; printed <= 2; ++printed) {
        inProgramFolder();
        QVERIFY(press(details, QStringLiteral("printOrderButton")));
        QCOMPARE(documents().size(), printed);
        QCOMPARE(m_viewer->opened.size(), printed);
        QVERIFY(readFile(documents().last()).contains(QStringLiteral("Petrov Ivan Sergeevich")));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
        QCOMPARE(row(ptId)->stateText(), QStringLiteral("Paid out"));
        QVERIFY(!statusesLabel("orderNotice")->isVisible());
        details = showDetails(ptId);
        QVERIFY(labelTexts(details).contains(QStringLiteral("Printed")));
        QCOMPARE(details->availableActions(), QStringList{QStringLiteral("printOrderButton")});
    }
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
}

void TestPayOutOrder::refusedPayOutCountsAsFailed()
{
    const qlonglong ptId = storePayOut(PaymentStateCode::PsPayError, QStringLiteral("Transfer already paid <2>"));
    QVERIFY(ptId > 0);
    makeWindow();

    QCOMPARE(row(ptId)->stateText(), QStringLiteral("Payment failed"));
    QVERIFY(statusesLabel("statusesSummary")->text().split(QLatin1Char('\n')).contains(QStringLiteral("Failed: 1")));
    PaymentTooltip* details = showDetails(ptId);
    const QStringList texts = labelTexts(details);
    QVERIFY(texts.contains(QStringLiteral("Nothing is handed out: the gateway did not pay the transfer.")));
    QVERIFY(details->availableActions().isEmpty());
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));

    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("paymentReport")), Qt::LeftButton);
    auto* history = m_window->findChild<ReportWidget*>();
    const QString totals = history->findChild<QLabel*>(QStringLiteral("reportTotals"))->text();
    QVERIFY2(totals.contains(QStringLiteral("Failed: 1 for")), qPrintable(totals));
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
}

QTEST_MAIN(TestPayOutOrder)
#include "tst_payoutorder.moc"
