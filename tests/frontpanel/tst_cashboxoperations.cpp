/*
 * Drives the cash box form through its widgets, found by object name, and checks what reaches the
 * fake database, what the labels say and which signals arrive at the window, in which order. The
 * database travels through InstanceHolder: init() puts a fresh fake there, a test adjusts it
 * through m_db, and makeForm() then builds the form, so the adjustments have to come before that
 * call. SignalRecorder stands at the other end and logs balanceChanged as "void", needPrint as
 * "receipt" and showError as "text". The tests of the printed texts skip the form and call
 * CashDocuments directly.
 */
#include "fakefrontpaneldb.h"
#include "signalrecorder.h"

#include <support/eventwaits.h>

#include <frontpanel/cashboxoperations.h>
#include <frontpanel/cashdocuments.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>

#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// Qt Test finds the private slots through the meta-object. initTestCase() runs once; init() and
// cleanup() run around each test and, for a test with a table, around each row. A slot ending in
// _data fills the table of the slot it is named after.
class TestCashBoxOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheBoxAndTheOpenPeriod();
    void cashInIsStoredOnceAndPrinted();
    void enterCarriesOutTheOperation();
    void cashInNeedsAnAmountAndAName_data();
    void cashInNeedsAnAmountAndAName();
    void refusedCashInIsReported();
    void encashmentWaitsForConfirmation();
    void cancelledEncashmentStoresNothing();
    void refusedEncashmentIsReported();
    void periodReportIsPrinted();
    void formButtonsReachTheWindow();
    void encashmentReportText();
    // The cash-in slip and the encashment report name operators by their
    // logins, as every other text does; one whose account is not stored by
    // his id.
    void cashDocumentsNameOperatorsByLogin();
    // The cash owed to pay-outs the gateway has paid and, apart, the cash
    // pay-outs not final yet may be owed: named in the box and in the
    // encashment's question.
    void owedAndMaybeOwedCash_data();
    void owedAndMaybeOwedCash();
    // A box whose cash could not be read says so wherever it would show the
    // figure, and prints no report with it.
    void cashThatCannotBeRead();
    // Movements the database could not read: the period says so in place
    // of its figures, and no report or slip is printed of them; what was
    // stored is still said to be stored.
    void movementsThatCannotBeRead();

private:
    // The form has no parent, so the caller owns it and holds it in a QScopedPointer. With a null
    // window the signals stay unconnected.
    CashBoxOperations *makeForm(SignalRecorder *window);

    QTemporaryDir m_home;
    // Replaced by init(), so calls recorded in one test do not count in the next.
    QSharedPointer<FakeFrontPanelDb> m_db;
};

void TestCashBoxOperations::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the first form or fake database is created, so that code asking for TELLARY_HOME
    // gets the temporary directory and not a real one.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    registerCommonMetaTypes();
    // A null object is registered under the settings name: these tests run without a settings
    // object.
    InstanceHolder::instance()->put(QStringLiteral("settings"), QSharedPointer<QObject>());
}

void TestCashBoxOperations::init()
{
    m_db = QSharedPointer<FakeFrontPanelDb>::create();
    // The figures fit together: payments of 450 and cash-ins of 550 make the 1000 in the box. A
    // test that changes one of them has to mind the others.
    m_db->amountInCashBox = 1000;
    // The highest ids stored so far. The next cash-in is therefore No. 7 and the next encashment
    // No. 3, the numbers the tests look for in slips and messages.
    m_db->maxCashInId = 6;
    m_db->maxEncashmentId = 2;
    m_db->currentState.userId = 5;
    m_db->currentState.startDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    // Each entry gives a kind, a count and a sum, followed by the operator's id: {0, 3, 450} is
    // shown as "Payments taken: 3 for 450.00" and {4, 1, 550} as "Cash-ins: 1 for 550.00".
    m_db->currentState.statistic.add({0, 3, 450}, 5);
    m_db->currentState.statistic.add({4, 1, 550}, 5);
    m_db->currentState.amount = 1000;
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
}

void TestCashBoxOperations::cleanup()
{
    // A null pointer takes the fake's place, so code running between tests does not find the
    // database of the test just finished.
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
}

CashBoxOperations *TestCashBoxOperations::makeForm(SignalRecorder *window)
{
    auto *form = new CashBoxOperations(nullptr);
    // The main window connects these by signature text.
    if (window) {
        // Connections by signature text are checked at run time, so a renamed signal or a changed
        // argument type shows up here. qFatal ends the whole run, because QVERIFY returns without
        // a value and cannot be used in a function that returns a pointer.
        if (!SignalRecorder::link(form, SIGNAL(balanceChanged()), window, SLOT(onVoid()))
            || !SignalRecorder::link(form, SIGNAL(needPrint(PrintablePaymentReceipt)), window,
                                     SLOT(onReceipt(PrintablePaymentReceipt)))
            || !SignalRecorder::link(form, SIGNAL(showError(QString)), window, SLOT(onText(QString))))
            qFatal("connection refused");
    }
    // Child widgets report isVisible() as false while their window is hidden, so the checks on the
    // question and on the owed line depend on this.
    form->show();
    return form;
}

void TestCashBoxOperations::showsTheBoxAndTheOpenPeriod()
{
    QScopedPointer<CashBoxOperations> form(makeForm(nullptr));
    // The thousands are set apart by a no-break space; an ordinary space in the expected text
    // would not match.
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("cashBoxAmount"))->text().contains(QStringLiteral("1\u00a0000.00")));
    const QString figures = form->findChild<QLabel *>(QStringLiteral("cashBoxFigures"))->text();
    QVERIFY(figures.contains(QStringLiteral("Payments taken: 3 for 450.00")));
    QVERIFY(figures.contains(QStringLiteral("Cash-ins: 1 for 550.00")));
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("cashBoxPeriod"))->text().contains(QStringLiteral("01.05.2024 09:00")));
}

void TestCashBoxOperations::cashInIsStoredOnceAndPrinted()
{
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    auto *amount = form->findChild<QDoubleSpinBox *>(QStringLiteral("cashInAmount"));
    auto *button = form->findChild<QPushButton *>(QStringLiteral("cashInButton"));
    // Typed with a decimal comma, while the slip and the label show a point: 250,50 has to arrive
    // in the database as 250.5.
    QTest::keyClicks(amount, QStringLiteral("250,50"));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("cashInInspector")), QStringLiteral("Ivanov"));
    QVERIFY(button->isEnabled());

    QTest::mouseClick(button, Qt::LeftButton);
    // The first click stores the cash-in, empties the amount and disables the button, so a hasty
    // second click finds nothing to press and one call is recorded.
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(m_db->cashInCalls.size(), 1);
    QCOMPARE(m_db->cashInCalls.first().amount, 250.5);
    QCOMPARE(m_db->cashInCalls.first().inspector, QStringLiteral("Ivanov"));
    // The form passes -1 instead of an operator's id, although the open period belongs to operator
    // 5.
    QCOMPARE(m_db->cashInCalls.first().userId, -1);
    // The order matters: the balance change is announced first, then the slip goes to print.
    QCOMPARE(window.calls, (QStringList{QStringLiteral("void"), QStringLiteral("receipt")}));
    QCOMPARE(window.receipt.amount, QStringLiteral("250.50"));
    // The slip is meant for the printing device, yet it is not a fiscal receipt.
    QVERIFY(window.receipt.toDevice);
    QVERIFY(!window.receipt.isFiscal);
    QVERIFY(window.receipt.text.contains(QStringLiteral("CASH-IN No. 7")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("Ivanov")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("250.50 RUB")));
    QVERIFY(amount->text().isEmpty());
    QVERIFY(!button->isEnabled());
    // The label is refreshed after the store: 1000.00 in the box plus 250.50 gives 1 250.50.
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("cashBoxAmount"))->text().contains(QStringLiteral("1\u00a0250.50")));
}

void TestCashBoxOperations::enterCarriesOutTheOperation()
{
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    // Keyboard focus belongs to the active window; without this wait the hasFocus() checks below
    // could fail although the form moves the focus correctly.
    QVERIFY(QTest::qWaitForWindowActive(form.data(), TestSupport::untilTheTestTimesOut));
    auto *amount = form->findChild<QDoubleSpinBox *>(QStringLiteral("cashInAmount"));
    auto *inspector = form->findChild<QLineEdit *>(QStringLiteral("cashInInspector"));

    // Enter in a row not yet filled goes on to its empty field.
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("100"));
    // The amount alone is not enough, so Return must move the focus to the name and leave the
    // database untouched.
    QTest::keyClick(amount, Qt::Key_Return);
    QVERIFY(inspector->hasFocus());
    QVERIFY(m_db->cashInCalls.isEmpty());
    QTest::keyClicks(inspector, QStringLiteral("Ivanov"));
    // Both fields are filled now, so the same key stores the cash-in.
    QTest::keyClick(inspector, Qt::Key_Return);
    QCOMPARE(m_db->cashInCalls.size(), 1);
    QCOMPARE(m_db->cashInCalls.first().amount, 100.0);
    // The next cash-in starts empty, from its amount.
    QVERIFY(amount->text().isEmpty());
    QVERIFY(inspector->text().isEmpty());
    QVERIFY(amount->hasFocus());

    auto *taker = form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector"));
    auto *confirm = form->findChild<QPushButton *>(QStringLiteral("confirmEncashmentButton"));
    taker->setFocus();
    QTest::keyClicks(taker, QStringLiteral("Petrov"));
    // Return in the name field does no more than open the question and put the focus on its
    // confirm button. The encashment is stored by the second Return, pressed on that button.
    QTest::keyClick(taker, Qt::Key_Return);
    QVERIFY(m_db->encashmentCalls.isEmpty());
    QVERIFY(confirm->isVisible());
    QVERIFY(confirm->hasFocus());
    QTest::keyClick(confirm, Qt::Key_Return);
    // Two separate operations have run by now, each leaving a balance change and a printed
    // receipt, which gives the four entries compared below.
    QCOMPARE(m_db->encashmentCalls.size(), 1);
    // Nothing else was pressed on the way: no period report.
    QCOMPARE(window.calls, (QStringList{QStringLiteral("void"), QStringLiteral("receipt"), QStringLiteral("void"),
                                        QStringLiteral("receipt")}));
}

void TestCashBoxOperations::cashInNeedsAnAmountAndAName_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("inspector");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("both given") << "10" << "Ivanov" << true;
    // One cent is the smallest amount the two decimals can hold, and it has to be accepted.
    QTest::newRow("cents only") << "0.01" << "Ivanov" << true;
    // Typing an empty string sends no keys, so the amount field stays as the form opened it.
    QTest::newRow("no amount") << "" << "Ivanov" << false;
    QTest::newRow("zero") << "0.00" << "Ivanov" << false;
    QTest::newRow("no name") << "10" << "" << false;
    // Spaces do not count as a name, so the button follows the trimmed text and not its length.
    QTest::newRow("blank name") << "10" << "   " << false;
    // The field takes two decimals. Of 0.001 the last digit is turned away, which leaves 0.00 and
    // so the same case as zero.
    QTest::newRow("third decimal refused") << "0.001" << "Ivanov" << false;
}

void TestCashBoxOperations::cashInNeedsAnAmountAndAName()
{
    QFETCH(QString, amount);
    QFETCH(QString, inspector);
    QFETCH(bool, enabled);
    QScopedPointer<CashBoxOperations> form(makeForm(nullptr));
    // Typed key by key and not set by setValue(), so that the field's own filtering of input takes
    // part in the test.
    QTest::keyClicks(form->findChild<QDoubleSpinBox *>(QStringLiteral("cashInAmount")), amount);
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("cashInInspector")), inspector);

    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("cashInButton"))->isEnabled(), enabled);
}

void TestCashBoxOperations::refusedCashInIsReported()
{
    // A negative answer stands for a database that refuses the cash-in. It is set before the click
    // because the fake gives it when the form tries to store.
    m_db->registerCashInAnswer = -1;
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    QTest::keyClicks(form->findChild<QDoubleSpinBox *>(QStringLiteral("cashInAmount")), QStringLiteral("10"));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("cashInInspector")), QStringLiteral("Ivanov"));

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cashInButton")), Qt::LeftButton);

    // The error is the single signal: with nothing stored there is no balance change to announce
    // and no slip to print.
    QCOMPARE(window.calls, QStringList{QStringLiteral("text")});
    QCOMPARE(window.text, QStringLiteral("The cash-in could not be stored"));
}

void TestCashBoxOperations::encashmentWaitsForConfirmation()
{
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector")), QStringLiteral("Petrov"));
    auto *confirm = form->findChild<QPushButton *>(QStringLiteral("confirmEncashmentButton"));

    // This button opens the question and stores nothing; the question names the full 1 000.00,
    // since an encashment takes all the cash.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("encashmentButton")), Qt::LeftButton);
    QVERIFY(m_db->encashmentCalls.isEmpty());
    QVERIFY(confirm->isVisible());
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("encashmentQuestion"))->text().contains(QStringLiteral("1\u00a0000.00")));

    QTest::mouseClick(confirm, Qt::LeftButton);
    // The first click has already closed the question, so the second must not store another
    // encashment of the box just emptied.
    QTest::mouseClick(confirm, Qt::LeftButton);

    QCOMPARE(m_db->encashmentCalls.size(), 1);
    QCOMPARE(m_db->encashmentCalls.first().inspector, QStringLiteral("Petrov"));
    QCOMPARE(m_db->encashmentCalls.first().userId, -1);
    QCOMPARE(window.calls, (QStringList{QStringLiteral("void"), QStringLiteral("receipt")}));
    // The highest encashment id was 2, hence No. 3; the amount taken is the whole 1000 that was in
    // the box before.
    QVERIFY(window.receipt.text.contains(QStringLiteral("ENCASHMENT No. 3")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("Petrov")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("Amount taken: 1\u00a0000.00 RUB")));
    QVERIFY(!confirm->isVisible());
}

void TestCashBoxOperations::cancelledEncashmentStoresNothing()
{
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector")), QStringLiteral("Petrov"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("encashmentButton")), Qt::LeftButton);

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cancelEncashmentButton")), Qt::LeftButton);

    QVERIFY(m_db->encashmentCalls.isEmpty());
    QVERIFY(window.calls.isEmpty());
    // After the cancel the form is back where it was: the question is hidden and the encashment
    // can be started again.
    QVERIFY(!form->findChild<QWidget *>(QStringLiteral("encashmentConfirm"))->isVisible());
    QVERIFY(form->findChild<QPushButton *>(QStringLiteral("encashmentButton"))->isEnabled());
}

void TestCashBoxOperations::refusedEncashmentIsReported()
{
    // The encashment has its own answer in the fake, apart from the one for cash-ins, so either
    // operation can be refused alone.
    m_db->registerEncashmentAnswer = -2;
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector")), QStringLiteral("Petrov"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("encashmentButton")), Qt::LeftButton);

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("confirmEncashmentButton")), Qt::LeftButton);

    // The refusal comes after the confirmation, yet neither a balance change nor a report may
    // follow it.
    QCOMPARE(window.calls, QStringList{QStringLiteral("text")});
    QCOMPARE(window.text, QStringLiteral("The encashment could not be stored"));
}

void TestCashBoxOperations::periodReportIsPrinted()
{
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("pushButtonMain")), Qt::LeftButton);

    // A report of the open period reads the figures and changes nothing: there is no balance
    // change, and the check at the end makes sure that no encashment was stored with it.
    QCOMPARE(window.calls, QStringList{QStringLiteral("receipt")});
    QVERIFY(window.receipt.text.contains(QStringLiteral("CASH BOX REPORT")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("Payments taken: 3 / 450.00 RUB")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("In the cash box: 1\u00a0000.00 RUB")));
    QVERIFY(m_db->encashmentCalls.isEmpty());
}

void TestCashBoxOperations::formButtonsReachTheWindow()
{
    QScopedPointer<CashBoxOperations> form(makeForm(nullptr));
    // Both signals go to the same slot, so one recorder could not tell which of them came. With
    // one recorder for each, swapped connections are not possible to miss in the counts of a
    // missing signal.
    SignalRecorder hide;
    SignalRecorder report;
    QVERIFY(SignalRecorder::link(form.data(), SIGNAL(hideForm()), &hide, SLOT(onVoid())));
    QVERIFY(SignalRecorder::link(form.data(), SIGNAL(showCashReport()), &report, SLOT(onVoid())));

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("pushButtonClose")), Qt::LeftButton);

    QCOMPARE(report.calls.size(), 1);
    QCOMPARE(hide.calls.size(), 1);
}

void TestCashBoxOperations::encashmentReportText()
{
    Encashment encashment;
    encashment.ecId = 12;
    encashment.userId = 5;
    encashment.inspector = QStringLiteral("Sidorov");
    // This is operator 5's share, 150 of payments and 500 of cash-ins; the 200 of operator 7 is
    // not part of it.
    encashment.amount = 650;
    encashment.commission = 3;
    // Differs from the 200 entered for operator 7 below. The expected line says 120.00, so the
    // report prints this field as it is and does not work it out from the statistic.
    encashment.otherUsersAmount = 120;
    encashment.minPtId = 10;
    encashment.maxPtId = 11;
    encashment.minCashInId = 3;
    encashment.maxCashInId = 3;
    encashment.startDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    encashment.postDate = QDateTime(QDate(2024, 5, 2), QTime(18, 30));
    // The statistic is kept by operator: the first two entries appear under "Operator 5:" and the
    // third under "Operator 7:". The same kind, 4, gives a separate cash-in line for each of them.
    encashment.statistic.add({0, 2, 150}, 5);
    encashment.statistic.add({4, 1, 500}, 5);
    encashment.statistic.add({4, 1, 200}, 7);

    const PrintablePaymentReceipt report = CashDocuments::encashmentReport(encashment, 643);

    QCOMPARE(report.providerName, QStringLiteral("Encashment"));
    QCOMPARE(report.amount, QStringLiteral("650.00"));
    QCOMPARE(report.userId, 5);
    // The text is split so that each expected string has to match a whole line, with nothing
    // before or after it. The order of the lines is not checked.
    const QStringList lines = report.text.split(QLatin1Char('\n'));
    for (const QString &line : {QStringLiteral("ENCASHMENT No. 12"), QStringLiteral("02.05.2024 18:30"),
                                QStringLiteral("Taken by: Sidorov"), QStringLiteral("Period from: 01.05.2024 09:00"),
                                QStringLiteral("Operator 5:"), QStringLiteral("Payments taken: 2 / 150.00 RUB"),
                                QStringLiteral("Cash-ins: 1 / 500.00 RUB"), QStringLiteral("Operator 7:"),
                                QStringLiteral("Cash-ins: 1 / 200.00 RUB"), QStringLiteral("Commission: 3.00 RUB"),
                                QStringLiteral("Other operators: 120.00 RUB"), QStringLiteral("Payments No.: 10 - 11"),
                                QStringLiteral("Cash-ins No.: 3 - 3"), QStringLiteral("Amount taken: 650.00 RUB")})
        QVERIFY2(lines.contains(line), qPrintable(line));
}

void TestCashBoxOperations::cashDocumentsNameOperatorsByLogin()
{
    QTranslator russian;
    // TELLARY_BUILD_DIR has to be set in the environment of the run. If it is empty the path
    // starts at /language, the load fails and the test stops here.
    QVERIFY(russian.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&russian);
    // QVERIFY leaves the function at the first failure, so the translator is removed by a guard.
    // If it stayed installed, the later tests would meet Russian texts where they expect English
    // ones.
    const auto uninstall = qScopeGuard([&russian] { QCoreApplication::removeTranslator(&russian); });
    // Operator 9 is left out on purpose of the fallback checked below: having no login here, he is
    // named by his id, as in "Оператор 9:".
    m_db->logins = {{5, QStringLiteral("anna")}, {7, QStringLiteral("boris")}};
    Encashment encashment;
    encashment.ecId = 12;
    encashment.userId = 5;
    encashment.inspector = QStringLiteral("Sidorov");
    encashment.statistic.add({0, 2, 150}, 5);
    encashment.statistic.add({4, 1, 200}, 7);
    encashment.statistic.add({4, 1, 100}, 9);
    CashRefillInfo cashIn;
    cashIn.id = 7;
    cashIn.userId = 5;
    cashIn.amount = 300;
    cashIn.inspector = QStringLiteral("Ivanov");

    const QStringList report = CashDocuments::encashmentReport(encashment, 643).text.split(QLatin1Char('\n'));
    for (const QString &line : {QStringLiteral("Оператор: anna"), QStringLiteral("Оператор anna:"),
                                QStringLiteral("Оператор boris:"), QStringLiteral("Оператор 9:")})
        QVERIFY2(report.contains(line), qPrintable(report.join(QLatin1Char('|'))));
    const QStringList slip = CashDocuments::cashInSlip(cashIn, 643).text.split(QLatin1Char('\n'));
    QVERIFY2(slip.contains(QStringLiteral("Оператор: anna")), qPrintable(slip.join(QLatin1Char('|'))));
    // The same cash-in is given to an operator without a login; the text then falls back to the
    // number 9.
    cashIn.userId = 9;
    QVERIFY(CashDocuments::cashInText(cashIn, 643).split(QLatin1Char('\n')).contains(QStringLiteral("Оператор: 9")));
}

namespace {

// A pay-out of operator 5 of that amount, sent as a real payment.
FindedPayment payOut(qlonglong ptId, PaymentStateCode::CodeId state, double amount, bool handedOut = false)
{
    FindedPayment payment;
    payment.ptId = ptId;
    payment.userId = 5;
    payment.stateId = state;
    payment.payOut = true;
    payment.payOutAmount = amount;
    payment.cashHandedOut = handedOut;
    // The state of the order follows handedOut: a pay-out handed out has an order that was not
    // printed, one still waiting has no order recorded.
    payment.cashOutOrder =
        handedOut ? FindedPayment::CashOutOrder::NotPrinted : FindedPayment::CashOutOrder::NotRecorded;
    return payment;
}

} // namespace

void TestCashBoxOperations::owedAndMaybeOwedCash_data()
{
    QTest::addColumn<FindedPaymentList>("open");
    // The box's line about them; empty when it is hidden.
    QTest::addColumn<QString>("said");
    // What the encashment's question adds to "Take all the cash, 1 000.00 ₽, out of the box?".
    QTest::addColumn<QString>("asked");

    // Shared by the rows in which cash is or may be owed; the row with nothing owed expects the
    // bare question.
    const QString after =
        QStringLiteral(" After the encashment they can be handed out only once that cash has been brought in again.");
    // A pay-out handed out whose order was not printed owes no cash.
    const FindedPayment unprinted = payOut(10, PaymentStateCode::PsComplete, 900, true);
    QTest::newRow("nothing owed") << FindedPaymentList{unprinted} << QString() << QString();
    // The 900 already handed out must stay out of the sum. Counted in, it would make 1200 against
    // the 1000 in the box, and the line would also have to say what is lacking.
    QTest::newRow("owed") << FindedPaymentList{unprinted, payOut(11, PaymentStateCode::PsComplete, 300)}
                          << "Owed to pay-outs paid by the gateway and not handed out yet: 300.00 ₽ (No. 11)."
                          << " Pay-outs paid by the gateway and not handed out yet are owed 300.00 ₽: No. 11." + after;
    QTest::newRow("may be owed") << FindedPaymentList{payOut(12, PaymentStateCode::PsPaying, 400)}
                                 << "May be owed to pay-outs sent and not confirmed by the gateway yet: 400.00 ₽ "
                                    "(No. 12)."
                                 << " Pay-outs sent and not confirmed by the gateway yet may be owed 400.00 ₽: No. 12."
                                        + after;
    // 700 is owed and 400 + 100 may be owed, 1200 together, so a box of 1000 lacks 200. PsPaying
    // and PsChecked both count as not final. The shortage is named in the box's line but not in
    // the question.
    QTest::newRow("both, beyond the box")
        << FindedPaymentList{payOut(11, PaymentStateCode::PsComplete, 700), payOut(12, PaymentStateCode::PsPaying, 400),
                             payOut(13, PaymentStateCode::PsChecked, 100)}
        << "Owed to pay-outs paid by the gateway and not handed out yet: 700.00 ₽ (No. 11). May be owed to pay-outs "
           "sent and not confirmed by the gateway yet: 500.00 ₽ (No. 12, No. 13). The box lacks 200.00 ₽ for them: "
           "cash in before handing them out."
        << " Pay-outs paid by the gateway and not handed out yet are owed 700.00 ₽: No. 11. Pay-outs sent and not "
           "confirmed by the gateway yet may be owed 500.00 ₽: No. 12, No. 13."
               + after;
}

void TestCashBoxOperations::owedAndMaybeOwedCash()
{
    QFETCH(FindedPaymentList, open);
    QFETCH(QString, said);
    QFETCH(QString, asked);
    // Has to be in place before the form is built, since the owed line is checked without any
    // further action on the form.
    m_db->openPayOutList = open;
    QScopedPointer<CashBoxOperations> form(makeForm(nullptr));
    const QLabel *owed = form->findChild<QLabel *>(QStringLiteral("cashBoxOwed"));
    // A hidden label is taken as empty text whatever it still holds, so an empty expectation is
    // met by hiding the line.
    QCOMPARE(owed->isVisible() ? owed->text() : QString(), said);

    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector")), QStringLiteral("Petrov"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("encashmentButton")), Qt::LeftButton);
    // The whole text is compared, not a part of it, so an extra or missing sentence about owed
    // cash fails the row.
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("encashmentQuestion"))->text(),
             QStringLiteral("Take all the cash, 1\u00a0000.00 ₽, out of the box?") + asked);
}

void TestCashBoxOperations::cashThatCannotBeRead()
{
    // The fake still holds 1000 as its amount, so the form has to go by this flag and must not
    // show the figure.
    m_db->amountInCashBoxRead = false;
    m_db->openPayOutList = {payOut(11, PaymentStateCode::PsComplete, 300)};
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    auto *amount = form->findChild<QLabel *>(QStringLiteral("cashBoxAmount"));
    QCOMPARE(amount->text(), QStringLiteral("In the cash box: could not be read from the database"));
    // Not drawn in the money's green.
    amount->ensurePolished();
    // A colour from a style sheet reaches the palette when the widget is polished, which is why
    // ensurePolished() comes first.
    QVERIFY(amount->palette().color(QPalette::WindowText) != QColor(QStringLiteral("#2e7d32")));
    // What it owes is known; what it lacks is not.
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("cashBoxOwed"))->text(),
             QStringLiteral("Owed to pay-outs paid by the gateway and not handed out yet: 300.00 ₽ (No. 11)."));

    // An encashment is still offered when the amount is unknown. The question then says so in
    // place of the figure and keeps the warning about the 300.00 owed.
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector")), QStringLiteral("Petrov"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("encashmentButton")), Qt::LeftButton);
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("encashmentQuestion"))->text(),
             QStringLiteral("Take all the cash out of the box? How much it holds could not be read from the "
                            "database. Pay-outs paid by the gateway and not handed out yet are owed 300.00 ₽: No. "
                            "11. After the encashment they can be handed out only once that cash has been brought "
                            "in again."));
    // Closes the question without storing, so the report button is pressed on a form with nothing
    // pending.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cancelEncashmentButton")), Qt::LeftButton);

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    // The refused report is the single entry, which also shows that opening and cancelling the
    // question sent no signal.
    QCOMPARE(window.calls, QStringList{QStringLiteral("text")});
    QCOMPARE(window.text, QStringLiteral("The report is not printed: how much cash the box holds could not be read "
                                         "from the database."));

    // A pay-out whose amount was not read makes what the box owes unknown.
    m_db->openPayOutList.first().amountRead = false;
    // The first form was built while the amount still counted as read, so a new one is opened to
    // take in the change.
    QScopedPointer<CashBoxOperations> again(makeForm(&window));
    QCOMPARE(again->findChild<QLabel *>(QStringLiteral("cashBoxOwed"))->text(),
             QStringLiteral("Whether cash in the box is owed to pay-outs paid by the gateway could not be read from "
                            "the database."));
}

void TestCashBoxOperations::movementsThatCannotBeRead()
{
    m_db->cashReportsRead = false;
    SignalRecorder window;
    QScopedPointer<CashBoxOperations> form(makeForm(&window));
    // Looks the label up anew at each call, because its text is compared both before and after the
    // operations below.
    const auto figures = [&form] { return form->findChild<QLabel *>(QStringLiteral("cashBoxFigures"))->text(); };
    QCOMPARE(figures(), QStringLiteral("The cash movements of this period could not be read from the database"));
    // With the movements unread the start of the period is not known either, so the line must not
    // name one.
    QVERIFY(!form->findChild<QLabel *>(QStringLiteral("cashBoxPeriod"))->text().contains(QStringLiteral("since")));

    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    QCOMPARE(window.calls, QStringList{QStringLiteral("text")});
    QCOMPARE(window.text, QStringLiteral("The report is not printed: the cash movements of this period could not be "
                                         "read from the database."));

    // Emptied so that the next comparison sees the signals of the cash-in alone, without the
    // refused report.
    window.calls.clear();
    QTest::keyClicks(form->findChild<QDoubleSpinBox *>(QStringLiteral("cashInAmount")), QStringLiteral("250"));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("cashInInspector")), QStringLiteral("Ivanov"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cashInButton")), Qt::LeftButton);
    // The cash-in itself succeeded, so the balance change is still announced; an error text takes
    // the place of the receipt.
    QCOMPARE(window.calls, (QStringList{QStringLiteral("void"), QStringLiteral("text")}));
    QCOMPARE(window.text, QStringLiteral("Cash-in No. 7 is stored, but its slip is not printed: the cash-in could "
                                         "not be read from the database."));
    // The notice also stays in the form, word for word the same as the one sent to the window.
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("cashBoxMessage"))->text(), window.text);

    window.calls.clear();
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("encashmentInspector")), QStringLiteral("Petrov"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("encashmentButton")), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("confirmEncashmentButton")), Qt::LeftButton);
    // The same rule as for the cash-in: the encashment is stored and announced, and the message
    // gives its number, so the operator does not take the missing report for a failed encashment.
    QCOMPARE(window.calls, (QStringList{QStringLiteral("void"), QStringLiteral("text")}));
    QCOMPARE(window.text, QStringLiteral("Encashment No. 3 is stored, but its report is not printed: the cash "
                                         "movements of its period could not be read from the database."));
    // Storing does not make the movements readable: after both operations the form still admits
    // that it has no figures.
    QCOMPARE(figures(), QStringLiteral("The cash movements of this period could not be read from the database"));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCashBoxOperations)
#include "tst_cashboxoperations.moc"
