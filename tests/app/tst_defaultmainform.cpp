/*
 * Presses keys and buttons of the operator's main window and checks what it shows, what reaches
 * the payment schemes and what ends up in the database. initTestCase() opens one database, one set
 * of settings and the schemes for the whole run; init() stops the clock, rewrites the catalogue
 * and the balance and resets the schemes. A test then stores what it needs and calls makeWindow(),
 * whose first reading shows it. cleanup() takes back no stored payments or cash, so tests compare
 * with figures read beforehand or look for their own payment.
 */
#include "defaultapplication.h"
#include "defaultmainform.h"
#include "mainformfixture.h"
#include "payoutwindowfixture.h"
#include "recordingdevices.h"

#include <common/utillity.h>
#include <forms/clickanimationwidget.h>
#include <forms/transparentwidget.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/cashboxoperations.h>
#include <frontpanel/copycheckconfirm.h>
#include <frontpanel/elidedlabel.h>
#include <frontpanel/favoriteproviderswidget.h>
#include <frontpanel/groupswidget.h>
#include <frontpanel/noticelabel.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/providertile.h>
#include <frontpanel/reportwidget.h>
#include <frontpanel/seachwidget.h>
#include <frontpanel/settingswidget.h>
#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/keptfiscalcheck.h>
#include <support/layoutprobes.h>
#include <support/testclock/testclock.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;

namespace {

// The operator the window runs as. Tests store payments and cash under the same number, or the
// window would not list them.
const int operatorId = 5;

using ServiceSetup::provider;

// Five of these reach the providers page: water, gas, mobile, broken and grant1. The other three
// transfers are left out, and init() stores closed as not active. The scheme named by broken does
// not exist, which gives the refusal test its error. Tests count on the numbers: five in \"All\"
// and two, gas and mobile, in group 20.
ProviderList catalogue()
{
    return {provider(QStringLiteral("water"), {QStringLiteral("default")}, {10}),
            provider(QStringLiteral("gas"), {QStringLiteral("default")}, {20}),
            provider(QStringLiteral("mobile"), {QStringLiteral("mts")}, {20}),
            provider(QStringLiteral("broken"), {QStringLiteral("notaprocess")}, {10}),
            provider(QStringLiteral("closed"), {QStringLiteral("default")}, {10}),
            provider(QStringLiteral("bank1"), {QStringLiteral("banktransfer")}, {30}),
            provider(QStringLiteral("card1"), {QStringLiteral("cardtransfer")}, {30}),
            provider(QStringLiteral("create1"), {QStringLiteral("createmoneytransfer")}, {30}),
            provider(QStringLiteral("grant1"), {QStringLiteral("grantmoneytransfer")}, {30})};
}

// Keeps the order, so comparing two id lists checks the order as well as the contents.
QStringList ids(const ProviderList& providers)
{
    QStringList result;
    for (const Provider& p : providers)
        result << p.providerId;
    return result;
}

// Every text a form shows or offers, for looking for what must not be there.
QStringList shownTexts(QWidget* form)
{
    QStringList texts;
    // text() is read beside displayText(): a password behind dots counts as shown as soon as the
    // field holds it.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        texts << edit->text() << edit->placeholderText() << edit->displayText();
    for (QLabel* label : form->findChildren<QLabel*>())
        texts << label->text() << label->toolTip();
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        // Entries of a closed drop-down list count too, as one click brings them up.
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        texts << box->currentText();
    }
    for (QAbstractSpinBox* box : form->findChildren<QAbstractSpinBox*>())
        texts << box->text();
    return texts;
}

// Whether the label shows its whole text: a wrapped one is as tall as its
// text is at its width, another as wide as its text.
bool showsWhole(const QLabel* label)
{
    // Measured at the label's present width, so the layout has to have settled first.
    if (label->wordWrap())
        return label->height() >= label->heightForWidth(label->width());
    // The text is measured on one line as it stands, so a rich text would be measured with its
    // tags.
    return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
}

} // namespace

// The default main window with the real application object, services and
// database worker, and the test payment schemes; offscreen and shown.
class TestDefaultMainForm : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order they are declared, which the first and the last test
    // rely on. A new test belongs between them.
    void initTestCase();
    void init();
    void cleanup();

    // First: it needs the identification check not yet installed.
    void opensOnProvidersPageWithoutTransfers();
    void staysOnMainPageWithTransfers();
    void treeAndSizes();
    void viewStackRules();
    void closingWithFormShownAsksFirst();
    void shortcuts_data();
    void shortcuts();
    void disabledServiceButtons();
    void refusedProviderShowsError();
    void providerTileStartsPayment();
    void groupsFillProviders();
    void searchFallsBackToAll();
    void searchOpenAndClose();
    void enterOnASingleFindOpensIt();
    void providerPages();
    void pageSwitching();
    void titleText();
    void languageChangeRetranslates();
    void widthsFollowTheWindow();
    void historyActionsReachPaymentService_data();
    void historyActionsReachPaymentService();
    void receiptCopy();
    void receiptCopyAsksForFiscal();
    void receiptCopyFailureShowsError();
    void stateRefreshClosesDetails();
    void registeredPaymentRefreshesStatuses();
    void gatewayNoticeWhileTheGatewayCannotBeReached();
    void providerUpdateConfirmation();
    void settingsNeverShowSecrets();
    void cashBoxOperationsAndPrints();
    void cashReportFromCashBox();
    // The cash in the box that the database could not read: every place
    // that shows the figure says so, none shows 0.00.
    void cashThatCannotBeReadIsNeverZero();
    // A payment's amount, the dealer's balance or the payments the database
    // could not read: each place that shows them says so, no total sums
    // them, and no list reads as "no payments".
    void paymentFiguresThatCannotBeReadAreNeverZero();
    void encashmentDetailsPrint();
    void unprintedReceiptStaysUntilRead();
    void settledFiscalCheckToldAndListed();
    void errorNoticeTakesTheKeyboard_data();
    void errorNoticeTakesTheKeyboard();
    void cashBoxByTabAndByKey();
    void enterOpensTheFocusedTile_data();
    void enterOpensTheFocusedTile();
    void escapeLeavesTheProvidersPage();
    void tileTintFollowsThePointer_data();
    void tileTintFollowsThePointer();
    // The day turns under today's list while a payment's row has the
    // keyboard, shows its tool tip, is pressed, or its details are open: the
    // row leaves the list at the next refresh, and its details stay.
    void dayTurnsUnderTodaysList_data();
    void dayTurnsUnderTodaysList();
    // Last: it leaves payments and held operators behind.
    void todaysListReadsWholeOnASmallScreen_data();
    void todaysListReadsWholeOnASmallScreen();

private:
    // Called by a test after it has stored its data and chosen a printer; payments stored later
    // show up at the next refresh.
    void makeWindow();
    void loadIdentificationCheck();
    void showPaymentDetails(qlonglong paymentId);
    // A paid payment whose amount the database holds as no number; 0 when
    // it could not be stored.
    qlonglong storePaymentWithUnreadableAmount();
    // Page 0 is the main page with the service buttons, page 1 the providers page.
    QStackedWidget* stackedWidget() const;
    // Page 1 while a payment or cash report is open, page 0 otherwise.
    QStackedWidget* pages() const;

    // Members are destroyed in reverse order, so the database's files outlast the worker declared
    // after them.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    // DefaultApplication is given a pointer to this object, so it has to outlive m_application.
    UserInfo m_user;
    Services m_services;
    QSharedPointer<DefaultApplication> m_application;
    // Declared last and so destroyed first, before the application and the services it works with,
    // even if cleanup() has not run.
    std::unique_ptr<DefaultMainForm> m_window;
};

void TestDefaultMainForm::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    // Before the first database connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    // Fills m_user once; each window's application object works on this same record.
    QVERIFY(m_db->getUserInfo(operatorId, m_user));
    m_settings = registerSettings();
    // Loads the plain schemes only. The identification scheme comes from a second set, see
    // loadIdentificationCheck().
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
}

void TestDefaultMainForm::init()
{
    // Stopped where it stands: the payments a test stores are today's when it
    // reads the list, and of this run, midnight or not.
    TestClock::set(QDateTime::currentDateTime());
    // Nothing unloads the extra scheme again, so leaving it out works only for a test that runs
    // before the others. The test is found by its name, which therefore has to change in both
    // places.
    if (QByteArray(QTest::currentTestFunction()) != "opensOnProvidersPageWithoutTransfers")
        loadIdentificationCheck();
    // Written anew for each test, because providerPages stores a larger catalogue and other tests
    // change how often a provider was used.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), catalogue(), {QStringLiteral("closed")}));
    // Puts back the balance that titleText and the test with unreadable figures change.
    QVERIFY(m_db->updateBalance(643, 50.5, 1000.25, operatorId));
    // The schemes outlive a test, so calls recorded earlier would otherwise be counted in this
    // one.
    resetSchemes();
}

void TestDefaultMainForm::cleanup()
{
    // The clock runs again before the window and services are taken down.
    TestClock::release();
    // Taken down in the reverse order of makeWindow(): the window uses the application, and both
    // use the services.
    m_window.reset();
    m_application.reset();
    m_services = Services();
    // The default printer belongs to the whole program. A recording printer left here would still
    // take the next test's receipts.
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
}

void TestDefaultMainForm::makeWindow()
{
    // The order follows who needs whom: the application takes the services, and the window takes
    // both.
    m_services.make(m_db.data());
    m_application.reset(
        new DefaultApplication(&m_user, m_services.repository, m_services.paymentService, m_services.manager));
    m_window.reset(new DefaultMainForm(m_application, m_services.paymentRepository, m_services.printService,
                                       m_services.paymentService));
    // Through this link the process manager puts a scheme's forms on the window's stack, so it has
    // to be set before a process starts.
    m_services.manager->setViewManager(m_window.get());
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // Shortcuts and focus work only in the active window, so no key is sent before the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestSupport::untilTheTestTimesOut));
    // Without transfers the window moves on to the providers a moment after
    // it opens: let it settle, so no test sees it move under its feet.
    if (!m_application->identificationEnable() && !m_application->cardTransferEnable())
        QTRY_COMPARE_WITH_TIMEOUT(stackedWidget()->currentIndex(), 1, TestSupport::untilTheTestTimesOut);
}

void TestDefaultMainForm::loadIdentificationCheck()
{
    ServiceSetup::loadSchemes(QStringLiteral(APP_EXTRA_SCHEMES));
}

// Clicks the payment's row as the operator would and leaves its details on top of the stack. The
// list must have been read after the payment was stored, so store it before makeWindow() or
// refresh the list first.
void TestDefaultMainForm::showPaymentDetails(qlonglong paymentId)
{
    auto* statuses = m_window->findChild<PaymentStatusesWidget*>();
    QVERIFY(statuses);
    for (PaymentStatusRow* row : statuses->rows()) {
        if (row->paymentId() == paymentId) {
            QTest::mouseClick(row, Qt::LeftButton);
            QVERIFY(top<PaymentTooltip>(*m_window));
            return;
        }
    }
    // Reached when no row carries the number; going on would press buttons of details that never
    // opened.
    QFAIL("the payment is not in the status list");
}

QStackedWidget* TestDefaultMainForm::stackedWidget() const
{
    return m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
}

QStackedWidget* TestDefaultMainForm::pages() const
{
    return m_window->findChild<QStackedWidget*>(QStringLiteral("pages"));
}

// Stores a sound payment and then overwrites its amount in the database file, past the worker.
// SQLite keeps text that it cannot turn into a number, so the column really holds x afterwards.
// With no payment stored the id is not above 0, the update is not tried and the result is 0.
qlonglong TestDefaultMainForm::storePaymentWithUnreadableAmount()
{
    const qlonglong id = storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId);
    const bool damaged = id > 0
        && m_files.exec(QStringLiteral("base"),
                        QStringLiteral("UPDATE payTransaction SET dealerToPay='x' WHERE ptId=%1 AND userId=%2")
                            .arg(id)
                            .arg(operatorId));
    return damaged ? id : 0;
}

void TestDefaultMainForm::opensOnProvidersPageWithoutTransfers()
{
    // Relies on init() leaving out the identification scheme for this test. makeWindow() has then
    // already waited for the window's own change to the providers page.
    makeWindow();
    QCOMPARE(stackedWidget()->currentIndex(), 1);
}

void TestDefaultMainForm::staysOnMainPageWithTransfers()
{
    makeWindow();
    // Tested first, so a scheme that did not load fails here and not as a wrong page further down.
    QVERIFY(m_application->identificationEnable());
    // Without transfers it would move on a timer due well within this.
    QVERIFY(TestSupport::fireTimersDueWithin(300));
    QCOMPARE(stackedWidget()->currentIndex(), 0);
    QCOMPARE(pages()->currentIndex(), 0);
}

void TestDefaultMainForm::treeAndSizes()
{
    makeWindow();
    // The content is a child widget that carries this object name. The window around it is a
    // separate object with the same least size.
    QWidget* content = m_window->findChild<QWidget*>(QStringLiteral("DefaultMainForm"));
    QVERIFY(content);
    QCOMPARE(content->minimumSize(), QSize(1000, 520));
    QCOMPARE(m_window->minimumSize(), QSize(1000, 520));
    QCOMPARE(m_window->size(), QSize(1280, 855));
    QCOMPARE(content->size(), m_window->size());
    // The window's own look comes with it.
    QVERIFY(content->styleSheet().contains(QStringLiteral("#widgetButtons QToolButton")));
    QCOMPARE(stackedWidget()->count(), 2);
    QCOMPARE(pages()->count(), 2);

    // Six service buttons in their places, in the order of the grid.
    const QStringList names = {QStringLiteral("toolButtonBankTransfer"), QStringLiteral("toolButtonPayments"),
                               QStringLiteral("toolButtonSendMoney"), QStringLiteral("toolButtonReceiveMoney"),
                               QStringLiteral("toolButtonMoneyToCard"), QStringLiteral("toolButtonIdentification")};
    const QStringList texts = {QStringLiteral("Bank Transfer"), QStringLiteral("Payment"), QStringLiteral("Send Money"),
                               QStringLiteral("Grant Money"), QStringLiteral("Card Transfer"),
                               QStringLiteral("Identification")};
    // Names, texts and grid places go by the same index: entry 0 is the bank transfer in widget_1,
    // entry 5 the identification in widget_6. The button sits in an animation widget, and that one
    // in the grid place, hence the two steps up.
    for (int i = 0; i < names.size(); ++i) {
        auto* button = m_window->findChild<QToolButton*>(names.at(i));
        QVERIFY2(button, qPrintable(names.at(i)));
        // The name first; a greyed tile may say why below it.
        QCOMPARE(button->text().section(QLatin1Char('\n'), 0, 0), texts.at(i));
        QCOMPARE(button->iconSize(), QSize(100, 100));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(qobject_cast<ClickAnimationWidget*>(button->parentWidget()));
        QCOMPARE(button->parentWidget()->parentWidget()->objectName(), QStringLiteral("widget_%1").arg(i + 1));
    }
    // The font follows the bank-transfer button's size.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showMainPage"));
    auto* bank = m_window->findChild<QToolButton*>(names.first());
    // Whole-number division: a button of 300 by 240 gives 540 / 30 = 18 points.
    const int pointSize = (bank->width() + bank->height()) / 30;
    // Shows that the button has been laid out. With a tiny button the sizes below could agree
    // without proving that the font follows the button.
    QVERIFY(pointSize > 10);
    for (const QString& name : names)
        QCOMPARE(m_window->findChild<QToolButton*>(name)->font().pointSize(), pointSize);
    auto* back = m_window->findChild<QToolButton*>(QStringLiteral("bBack"));
    QCOMPARE(back->shortcut(), QKeySequence(Qt::Key_Backspace));
    QCOMPARE(back->toolTip(), QStringLiteral("Return to main screen"));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("labelPayment"))->text(), QStringLiteral("Оплата"));
    for (const char* name : {"paymentReport", "cashReport"}) {
        auto* button = m_window->findChild<QPushButton*>(QString::fromLatin1(name));
        // The two report buttons have no text and are flat, unlike the refresh button checked
        // after them.
        QCOMPARE(button->size(), QSize(35, 35));
        QVERIFY(button->isFlat());
        QVERIFY(button->text().isEmpty());
    }
    auto* refresh = m_window->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    QVERIFY(!refresh->isFlat());
    QCOMPARE(refresh->toolTip(), QStringLiteral("Update providers information"));
    QCOMPARE(refresh->parentWidget()->objectName(), QStringLiteral("widgetNavigationAndSearch"));
}

// Checks the window's stack of forms: showView() replaces the top, pushView() lays one over it,
// popView() takes one given form and closeViews() takes them all. The window's own content is
// hidden as long as the stack holds a form, and the overlay is visible for the same time.
void TestDefaultMainForm::viewStackRules()
{
    makeWindow();
    QWidget* content = m_window->findChild<QWidget*>(QStringLiteral("DefaultMainForm"));
    auto* overlay = m_window->findChild<TransparentWidget*>();
    QVERIFY(overlay && !overlay->isVisible());

    // showView replaces the top; pushView lays over it.
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    // The test keeps the label in a QPointer, which turns null once the label is deleted; that is
    // how the window's disposal of replaced forms becomes visible.
    m_window->showView(first, Qt::AlignCenter);
    QVERIFY(overlay->isVisible());
    QVERIFY(!content->isVisible());
    QCOMPARE(overlay->size(), m_window->size());
    // The overlay has a picture for its background, because the content itself is hidden.
    QVERIFY(!overlay->bg().isNull());
    QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
    m_window->showView(second, Qt::AlignCenter);
    QCOMPARE(m_window->views(), (QList<QWidget*>{second}));
    // The replaced form is already off the stack but is deleted only a little later, hence the
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), TestSupport::untilTheTestTimesOut);
    QPointer<QLabel> third = new QLabel(QStringLiteral("third"));
    m_window->pushView(third, Qt::AlignCenter);
    QCOMPARE(m_window->views(), (QList<QWidget*>{second, third}));

    // popView of a widget that is not on the stack changes nothing.
    QLabel stranger;
    // The stranger lives on the test's own stack, so the window must neither take it over nor
    // delete it.
    m_window->popView(&stranger);
    QCOMPARE(m_window->views().size(), 2);
    QVERIFY(!content->isVisible());
    m_window->popView(third);
    QCOMPARE(m_window->views(), (QList<QWidget*>{second}));
    // One form is still up, so the content must not come back yet.
    QVERIFY(!content->isVisible());
    m_window->popView(second);
    QVERIFY(m_window->views().isEmpty());
    QVERIFY(content->isVisible());
    QVERIFY(!overlay->isVisible());

    // closeViews clears the whole stack.
    m_window->pushView(new QLabel(QStringLiteral("a")), Qt::AlignCenter);
    m_window->pushView(new QLabel(QStringLiteral("b")), Qt::AlignCenter);
    m_window->closeViews();
    QVERIFY(m_window->views().isEmpty());
    QVERIFY(content->isVisible());
    QVERIFY(!overlay->isVisible());

    // A form that deletes itself leaves the window's content shown.
    auto* selfDeleting = new QLabel(QStringLiteral("gone"));
    m_window->showView(selfDeleting, Qt::AlignCenter);
    // Nobody calls popView() here. The window has to notice the deletion itself and drop the
    // pointer, or the stack would keep a dead form.
    delete selfDeleting;
    QVERIFY(m_window->views().isEmpty());
    QVERIFY(content->isVisible());

    // The process manager's forms go to the same stack.
    m_services.manager->startProcess(QStringLiteral("default"));
    auto* processForm = new QLabel(QStringLiteral("process form"));
    // The signals are sent in the running process's name, as a scheme does when it shows or takes
    // away a form.
    emit m_services.manager->currentProcess()->pushProcessWidget(processForm);
    QCOMPARE(m_window->views(), (QList<QWidget*>{processForm}));
    emit m_services.manager->currentProcess()->popProcessWidget(processForm);
    QVERIFY(m_window->views().isEmpty());
    m_services.manager->stopCurrentProcess();
}

void TestDefaultMainForm::closingWithFormShownAsksFirst()
{
    makeWindow();
    // The window does not end the program itself; it sends this signal, which the test counts.
    QSignalSpy closeWindow(m_window.get(), &MainFormBase::closeWindow);
    auto* form = new QLabel(QStringLiteral("a payment form"));
    m_window->showView(form, Qt::AlignCenter);

    // The window system's close request lays the question over the form.
    QVERIFY(!m_window->close());
    // The close request was refused: close() returned false and the window stays until the
    // question is answered.
    QVERIFY(m_window->isVisible());
    auto* question = top<DialogWidget>(*m_window);
    QVERIFY(question);
    QCOMPARE(question->title(), QStringLiteral("Logout"));
    QCOMPARE(question->text(), QStringLiteral("Do you really want to quit?"));
    QCOMPARE(question->width(), 700);
    QCOMPARE(m_window->views(), (QList<QWidget*>{form, question}));

    // "No" takes only the question away.
    QVERIFY(press(question, QStringLiteral("pushButtonSecond")));
    QCOMPARE(m_window->views(), (QList<QWidget*>{form}));
    QCOMPARE(closeWindow.count(), 0);

    // Two questions: each "No" takes its own.
    QVERIFY(!m_window->close());
    // A second request lays a second question over the first and does not reuse it, so two dialogs
    // are up now.
    auto* firstQuestion = top<DialogWidget>(*m_window);
    QVERIFY(!m_window->close());
    auto* secondQuestion = top<DialogWidget>(*m_window);
    // The first question has to survive this press. A \"No\" that cleared the stack or took a
    // fixed dialog would fail the comparison on the next line.
    QVERIFY(press(secondQuestion, QStringLiteral("pushButtonSecond")));
    QCOMPARE(top<DialogWidget>(*m_window), firstQuestion);
    QVERIFY(press(firstQuestion, QStringLiteral("pushButtonSecond")));
    QCOMPARE(m_window->views(), (QList<QWidget*>{form}));

    // "Yes" asks the program to end.
    QVERIFY(!m_window->close());
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    // Counted as 1 after four close requests: asking alone sends nothing, nor does \"No\".
    QCOMPARE(closeWindow.count(), 1);
}

void TestDefaultMainForm::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("page");

    QTest::newRow("Ctrl+1 bank transfer") << int(Qt::Key_1) << "banktransfer" << 0;
    // The one key with no scheme to start: it turns to the providers page, hence the empty name
    // and page 1.
    QTest::newRow("Ctrl+2 payment") << int(Qt::Key_2) << "" << 1;
    QTest::newRow("Ctrl+3 send money") << int(Qt::Key_3) << "createmoneytransfer" << 0;
    QTest::newRow("Ctrl+4 grant money") << int(Qt::Key_4) << "grantmoneytransfer" << 0;
    QTest::newRow("Ctrl+5 card transfer") << int(Qt::Key_5) << "cardtransfer" << 0;
    QTest::newRow("Ctrl+6 identification") << int(Qt::Key_6) << "identification" << 0;
}

void TestDefaultMainForm::shortcuts()
{
    QFETCH(int, key);
    QFETCH(QString, scheme);
    QFETCH(int, page);

    // Cash in the box for the grant.
    QVERIFY(m_db->registerCashIn(300, QStringLiteral("Inspector"), 0, operatorId) > 0);
    makeWindow();
    // Checked before the key: with the grant locked, Ctrl+4 would do nothing and its row would
    // fail for the wrong reason.
    QVERIFY(m_application->grantMoneyTransferEnable());
    QTest::keyClick(m_window.get(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(stackedWidget()->currentIndex(), page);
    if (!scheme.isEmpty())
        QCOMPARE(calls(scheme), QStringList{QStringLiteral("start")});
    // The scheme object outlives this row, so it is not left running for the next one. The
    // providers page starts no process, hence the condition.
    if (m_services.manager->currentProcess())
        m_services.manager->stopCurrentProcess();

    // Backspace goes back from the providers page (the button's animated click).
    if (page == 1) {
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(stackedWidget()->currentIndex(), 0, TestSupport::untilTheTestTimesOut);
    }
}

void TestDefaultMainForm::disabledServiceButtons()
{
    // An empty cash box locks only the grant.
    const double inBox = m_db->getAmountInCashBox();
    // Earlier tests may have left cash in the box. An encashment takes it out, and with an empty
    // box there is nothing to encash.
    if (inBox > 0)
        QVERIFY(m_db->registerEncashment(QStringLiteral("Inspector"), 0, operatorId) > 0);
    makeWindow();
    // Finds the animation widget around a button, which is the one the window enables and
    // disables.
    auto wrapper = [this](const char* name) {
        return qobject_cast<ClickAnimationWidget*>(
            m_window->findChild<QToolButton*>(QString::fromLatin1(name))->parentWidget());
    };
    QVERIFY(!wrapper("toolButtonReceiveMoney")->isEnabled());
    // The button itself stays enabled inside its locked wrapper, so unlocking the wrapper is
    // enough to free it.
    QVERIFY(m_window->findChild<QToolButton*>(QStringLiteral("toolButtonReceiveMoney"))
                ->isEnabledTo(wrapper("toolButtonReceiveMoney")));
    for (const char* name : {"toolButtonBankTransfer", "toolButtonPayments", "toolButtonSendMoney",
                             "toolButtonMoneyToCard", "toolButtonIdentification"})
        QVERIFY2(wrapper(name)->isEnabled(), name);
    // The lock has to hold for the shortcut as well as for the mouse: no start may reach the
    // scheme.
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(calls(QStringLiteral("grantmoneytransfer")), QStringList());
    // The greyed tile says why.
    auto* grant = m_window->findChild<QToolButton*>(QStringLiteral("toolButtonReceiveMoney"));
    QCOMPARE(grant->text(), QStringLiteral("Grant Money\nCash box is empty"));
    QCOMPARE(grant->toolTip(), QStringLiteral("The cash box is empty: cash in first (Ctrl+0)"));

    // Cash arrives: the next refresh unlocks it.
    QVERIFY(m_db->registerCashIn(10, QStringLiteral("Inspector"), 0, operatorId) > 0);
    // Calls the timer's slot by name, so the test does not have to wait for the next tick.
    QVERIFY(QMetaObject::invokeMethod(m_application.data(), "onUpdateBalanceTimerTimeout"));
    QVERIFY(wrapper("toolButtonReceiveMoney")->isEnabled());
    QCOMPARE(grant->text(), QStringLiteral("Grant Money"));
    QVERIFY(grant->toolTip().isEmpty());
}

void TestDefaultMainForm::refusedProviderShowsError()
{
    // Made before the window, so it catches whatever the window logs from the start.
    DefaultLog log;
    makeWindow();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    auto* providers = m_window->findChild<ProvidersWidget*>();
    // Narrows the page to one tile, so the first tile is sure to be the provider meant.
    providers->setFilterByName(QStringLiteral("broken"));
    QCOMPARE(providers->tiles().size(), 1);
    QTest::mouseClick(providers->tiles().first(), Qt::LeftButton);

    auto* error = top<DialogWidget>(*m_window);
    QVERIFY(error);
    QCOMPARE(m_window->views().size(), 1);
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Payment process creation error"));
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    QCOMPARE(error->getTextLabel()->textFormat(), Qt::PlainText);
    // The failed start leaves no half-made process behind that would block the next payment.
    QVERIFY(!m_services.manager->currentProcess());
    QCOMPARE(log.errors(), QStringList{QStringLiteral("[void DefaultMainForm::showErrorMessage(const QString&)]\n"
                                                      "Payment process creation error")});

    // An inactive provider, as the payment service refuses it.
    m_window->pushView(new QLabel(QStringLiteral("a form")), Qt::AlignCenter);
    // An inactive provider has no tile to click, so the window's slot is called with it directly.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "startPayment",
                                      Q_ARG(Provider, m_db->getProvider(QStringLiteral("closed"), operatorId))));
    error = top<DialogWidget>(*m_window);
    QCOMPARE(error->text(), QStringLiteral("Provider not active for current user"));
    // The error lies over the form that was up and does not replace it: two views.
    QCOMPARE(m_window->views().size(), 2);

    // "Close" clears the whole stack.
    QVERIFY(press(error, QStringLiteral("pushButtonMain")));
    QVERIFY(m_window->views().isEmpty());
    QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("DefaultMainForm"))->isVisible());
}

void TestDefaultMainForm::providerTileStartsPayment()
{
    makeWindow();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    auto* providers = m_window->findChild<ProvidersWidget*>();
    // The tiles' order follows the application's list, so the filter makes sure the first one is
    // water.
    providers->setFilterByName(QStringLiteral("water"));
    QTest::mouseClick(providers->tiles().first(), Qt::LeftButton);
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("start")});
    // Compares the objects themselves: the manager runs the very scheme whose calls were recorded.
    // The cast only brings both pointers to one type.
    QCOMPARE(m_services.manager->currentProcess(), scheme(QStringLiteral("default")).staticCast<OperationFlow>());
    m_services.manager->stopCurrentProcess();
}

void TestDefaultMainForm::groupsFillProviders()
{
    makeWindow();
    auto* groups = m_window->findChild<GroupsWidget*>();
    auto* providers = m_window->findChild<ProvidersWidget*>();
    // "All", then the groups of the listed providers; the transfers are not listed.
    QCOMPARE(groups->groupIds(), (QList<int>{-1, 10, 20, 30}));
    QCOMPARE(groups->acitveGroup(), -1);
    QStringList all = ids(providers->shownProviders());
    // First compared in the application's order, then sorted to compare the contents alone, which
    // do not depend on that order.
    QCOMPARE(all, ids(m_application->providerList()));
    all.sort();
    QCOMPARE(all, (QStringList{QStringLiteral("broken"), QStringLiteral("gas"), QStringLiteral("grant1"),
                               QStringLiteral("mobile"), QStringLiteral("water")}));

    groups->setActiveGroup(20);
    QCOMPARE(ids(providers->shownProviders()), ids(m_application->providerList(20)));
    // gas and mobile.
    QCOMPARE(providers->shownProviders().size(), 2);

    // A change of the list reselects the group.
    emit m_application->providerListChanged();
    // A changed provider list keeps the operator's group, while a changed group list, tested next,
    // goes back to \"All\", as the old group may be gone.
    QCOMPARE(groups->acitveGroup(), 20);
    QCOMPARE(ids(providers->shownProviders()), ids(m_application->providerList(20)));

    // A new group list starts on "All" again.
    emit m_application->groupListChanged();
    QCOMPARE(groups->acitveGroup(), -1);
    QCOMPARE(providers->shownProviders().size(), 5);
}

void TestDefaultMainForm::searchFallsBackToAll()
{
    makeWindow();
    auto* groups = m_window->findChild<GroupsWidget*>();
    auto* providers = m_window->findChild<ProvidersWidget*>();
    auto* search = m_window->findChild<SeachWidget*>();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    // Group 20 holds mobile but not water; the two searches below rest on that.
    groups->setActiveGroup(20);
    search->openSearch();
    auto* edit = search->findChild<QLineEdit*>(QStringLiteral("searchEdit"));
    QVERIFY(edit->hasFocus());

    // Found in the group: the group stays.
    QTest::keyClicks(edit, QStringLiteral("mob"));
    // mobile is in the chosen group, so the search stays within it.
    QCOMPARE(groups->acitveGroup(), 20);
    QCOMPARE(ids(providers->shownProviders()), QStringList{QStringLiteral("mobile")});

    // Not in the group: the search goes on in all providers.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("wat"));
    // water belongs to group 10. With nothing found in group 20 the window turns to -1 and keeps
    // the filter.
    QCOMPARE(groups->acitveGroup(), -1);
    QCOMPARE(ids(providers->shownProviders()), QStringList{QStringLiteral("water")});

    // Nothing anywhere, with "All" already chosen: nothing more happens.
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QCOMPARE(groups->acitveGroup(), -1);
    QVERIFY(providers->shownProviders().isEmpty());

    // Backspace belongs to the search field while it has the keyboard.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The field held watxyz, and Backspace took its last letter.
    QCOMPARE(edit->text(), QStringLiteral("watxy"));
    // The back button's shortcut presses it with an animation, so a key that wrongly reached it
    // would change the page only after a timer. Timers due within 300 ms are run before the page
    // is looked at.
    QVERIFY(TestSupport::fireTimersDueWithin(300));
    QCOMPARE(stackedWidget()->currentIndex(), 1);
    // The page's own shortcuts are off meanwhile, so keys typed into the field do not move the
    // tiles' pages.
    QVERIFY(!providers->shortcutsEnabled());
}

void TestDefaultMainForm::searchOpenAndClose()
{
    makeWindow();
    auto* groups = m_window->findChild<GroupsWidget*>();
    auto* providers = m_window->findChild<ProvidersWidget*>();
    auto* search = m_window->findChild<SeachWidget*>();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    search->openSearch();
    // The filter is set before the group, so the group change has to keep it: of gas and mobile
    // only gas is left.
    search->setSearchText(QStringLiteral("gas"));
    groups->setActiveGroup(20);
    QCOMPARE(ids(providers->shownProviders()), QStringList{QStringLiteral("gas")});

    // Closing removes the filter and shows all groups.
    search->closeSearch();
    QCOMPARE(providers->filterText(), QString());
    // Closing the search also gives up the group chosen during it; the five tiles are the whole
    // list again.
    QCOMPARE(groups->acitveGroup(), -1);
    QCOMPARE(providers->shownProviders().size(), 5);

    // Opening starts with an empty text.
    search->openSearch();
    QCOMPARE(search->searchText(), QString());
}

void TestDefaultMainForm::enterOnASingleFindOpensIt()
{
    makeWindow();
    auto* search = m_window->findChild<SeachWidget*>();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    search->openSearch();
    auto* edit = search->findChild<QLineEdit*>(QStringLiteral("searchEdit"));

    // More than one found ("water", "gas", ...): Enter opens nothing.
    QTest::keyClicks(edit, QStringLiteral("a"));
    // With several finds Enter has no single provider to open, so it must not pick the first.
    QVERIFY(m_window->findChild<ProvidersWidget*>()->shownProviders().size() > 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(calls(QStringLiteral("default")).isEmpty());

    // The field now holds \"at\", which only water contains among the listed names.
    QTest::keyClicks(edit, QStringLiteral("t"));
    QCOMPARE(ids(m_window->findChild<ProvidersWidget*>()->shownProviders()), QStringList{QStringLiteral("water")});
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("start")});
    m_services.manager->stopCurrentProcess();
}

void TestDefaultMainForm::providerPages()
{
    ProviderList many = catalogue();
    // The numbers are padded to two places, shop00 to shop39, and the shops get group 40, which no
    // other provider has.
    for (int i = 0; i < 40; ++i)
        many << provider(QStringLiteral("shop%1").arg(i, 2, 10, QLatin1Char('0')), {QStringLiteral("default")}, {40});
    // Stored over init()'s catalogue before the window reads it. The next init() puts the small
    // one back.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), many));
    makeWindow();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    auto* providers = m_window->findChild<ProvidersWidget*>();
    // How many tiles fit on a page depends on the laid-out size, so the count is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(providers->pageCount() > 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(providers->currentPage(), 0);
    QTest::keyClick(m_window.get(), Qt::Key_PageDown);
    QCOMPARE(providers->currentPage(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_PageUp);
    QCOMPARE(providers->currentPage(), 0);
    // A group change starts on its first page.
    providers->setCurrentPage(1);
    // The page was set to 1 just before; starting from page 0, this check would pass without any
    // reset.
    m_window->findChild<GroupsWidget*>()->setActiveGroup(40);
    QCOMPARE(providers->currentPage(), 0);
}

void TestDefaultMainForm::pageSwitching()
{
    makeWindow();
    auto* report = m_window->findChild<ReportWidget*>();
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("paymentReport")), Qt::LeftButton);
    QCOMPARE(pages()->currentIndex(), 1);
    // One report widget serves both buttons, and the mode tells which report it holds.
    QCOMPARE(report->mode(), ReportWidget::PaymentsReport);
    emit report->closeReport();
    QCOMPARE(pages()->currentIndex(), 0);

    m_window->showView(new QLabel(QStringLiteral("a form")), Qt::AlignCenter);
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cashReport")), Qt::LeftButton);
    QCOMPARE(pages()->currentIndex(), 1);
    QCOMPARE(report->mode(), ReportWidget::CashReport);
    // Opening a report takes down the form that was up, which would otherwise cover it.
    QVERIFY(m_window->views().isEmpty());

    QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("toolButtonPayments")), Qt::LeftButton);
    QCOMPARE(stackedWidget()->currentIndex(), 1);
    QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("bBack")), Qt::LeftButton);
    QCOMPARE(stackedWidget()->currentIndex(), 0);
}

void TestDefaultMainForm::titleText()
{
    makeWindow();
    // The available sum is the two amounts of init()'s updateBalance() together: 50.5 + 1000.25 =
    // 1050.75. After the change below it is 0 + 20 = 20.
    const QString expected =
        QStringLiteral("\"Brivane\" client version 3.6.3 - Operator: Operator 5 (5)  / Available: %1 / In cashbox: %2 /")
            .arg(Utillity::currencyToString(643, 1050.75, true, false),
                 Utillity::currencyToString(643, m_db->getAmountInCashBox(), true, false));
    QCOMPARE(m_window->windowTitle(), expected);

    // The application's refresh reaches the title.
    QVERIFY(m_db->updateBalance(643, 0, 20, operatorId));
    // The title follows the application's refresh and not the database, so the new balance needs
    // this call to show.
    QVERIFY(QMetaObject::invokeMethod(m_application.data(), "onUpdateBalanceTimerTimeout"));
    QVERIFY(m_window->windowTitle().contains(
        QStringLiteral("Available: %1 /").arg(Utillity::currencyToString(643, 20, true, false))));
}

void TestDefaultMainForm::languageChangeRetranslates()
{
    makeWindow();
    // Translates these four texts in the main window's context. Other texts have no entry here.
    TestLanguage language("DefaultMainForm", {{"Available", QStringLiteral("Доступно")},
                                              {"Payment", QStringLiteral("Платёж")},
                                              {"All", QStringLiteral("Все")},
                                              {"Cash flow report", QStringLiteral("Движение наличных")}});
    QCoreApplication::installTranslator(&language);
    // Qt tells widgets of a new language through events, so the title is waited for before the
    // other texts are read.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowTitle().contains(QStringLiteral("Доступно: ")),
                             TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_window->findChild<QToolButton*>(QStringLiteral("toolButtonPayments"))->text(),
             QStringLiteral("Платёж"));
    QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("cashReport"))->toolTip(),
             QStringLiteral("Движение наличных"));
    // The \"All\" group keeps its number under the translated name; the code goes by -1 and not by
    // the text.
    QCOMPARE(m_window->findChild<GroupsWidget*>()->groupIds().first(), -1);
    QCoreApplication::removeTranslator(&language);
    // The way back is tested too, and later tests compare with the untranslated texts.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowTitle().contains(QStringLiteral("Available: ")),
                             TestSupport::untilTheTestTimesOut);
}

void TestDefaultMainForm::widthsFollowTheWindow()
{
    makeWindow();
    m_window->resize(1200, 800);
    // A quarter of the window's width: 1200 / 4 = 300 here, and 1100 / 4 = 275 after the second
    // resize.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->findChild<QWidget*>(QStringLiteral("statusesPlace"))->width(), 300,
                              TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("statusesPlace"))->minimumWidth(), 300);
    QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("widgetProviderGroups"))->maximumWidth(), 300);
    QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("widgetNavigation"))->maximumWidth(), 300);
    QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("DefaultMainForm"))->size(), QSize(1200, 800));

    // With a form on the stack the blurred picture follows the new size.
    m_window->showView(new QLabel(QStringLiteral("a form")), Qt::AlignCenter);
    auto* overlay = m_window->findChild<TransparentWidget*>();
    m_window->resize(1100, 700);
    QTRY_COMPARE_WITH_TIMEOUT(overlay->size(), QSize(1100, 700), TestSupport::untilTheTestTimesOut);
    // The picture is counted in device pixels. On a screen with ratio 2 it is 2200 x 1400 and has
    // to be divided to compare with the overlay's 1100 x 700.
    QCOMPARE(overlay->bg().size() / overlay->bg().devicePixelRatio(), QSize(1100, 700));
    // The content stays hidden while it is resized, and its columns still take the new width, as
    // the next check shows.
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("DefaultMainForm"))->isVisible());
    QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("statusesPlace"))->minimumWidth(), 275);
}

void TestDefaultMainForm::historyActionsReachPaymentService_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("call");

    // The payment's state decides which buttons its details offer: a failed payment can be
    // repeated or refunded, a completed one duplicated. A refund runs in a scheme of its own but
    // reaches it as a repeat.
    QTest::newRow("repeat") << int(PaymentStateCode::PsPayError) << "retryButton" << "default" << "repeatPayment";
    QTest::newRow("duplicate") << int(PaymentStateCode::PsComplete) << "duplicateButton" << "default"
                               << "duplicatePayment";
    QTest::newRow("refund") << int(PaymentStateCode::PsPayError) << "returnButton" << "refund" << "repeatPayment";
}

void TestDefaultMainForm::historyActionsReachPaymentService()
{
    QFETCH(int, state);
    QFETCH(QString, button);
    QFETCH(QString, scheme);
    QFETCH(QString, call);

    // Stored before the window is made, so the first reading of today's list already has its row.
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::CodeId(state), operatorId);
    QVERIFY(paymentId > 0);
    makeWindow();
    showPaymentDetails(paymentId);
    QVERIFY(press(top<PaymentTooltip>(*m_window), button));
    // The scheme notes the call's name and the payment's number, as in \"repeatPayment 12\", so a
    // press that reached the right scheme with the wrong payment fails too.
    QCOMPARE(calls(scheme), QStringList{QStringLiteral("%1 %2").arg(call).arg(paymentId)});
    m_services.manager->stopCurrentProcess();
}

void TestDefaultMainForm::receiptCopy()
{
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsComplete, operatorId);
    // A fiscal receipt was made already: copied at once as a plain copy.
    installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    // With a fiscal receipt on record for the payment no choice is offered, unlike in
    // receiptCopyAsksForFiscal, which leaves this step out.
    QVERIFY(m_db->addFiscalPayment(paymentId, operatorId, 3, 55));
    makeWindow();
    showPaymentDetails(paymentId);
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("copyButton")));
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("copyRecipe %1 nonfiscal").arg(paymentId)});
    // The copy was made without a question, and the details closed with it.
    QVERIFY(m_window->views().isEmpty());
}

void TestDefaultMainForm::receiptCopyAsksForFiscal()
{
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsComplete, operatorId);
    // A fiscal register is the default printer and the payment has no fiscal receipt yet. Both
    // together make the window ask.
    installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    makeWindow();
    showPaymentDetails(paymentId);
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("copyButton")));
    auto* choice = top<CopyCheckConfirm>(*m_window);
    QVERIFY(choice);
    // The choice has taken the place of the details, and nothing is copied until it is answered.
    QCOMPARE(m_window->views().size(), 1);
    QVERIFY(calls(QStringLiteral("default")).isEmpty());
    QVERIFY(press(choice, QStringLiteral("pushButtonMain")));
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("copyRecipe %1 fiscal").arg(paymentId)});
    QVERIFY(m_window->views().isEmpty());

    // Closing the choice copies nothing.
    resetSchemes();
    // The details closed with the first copy, so they are opened again from the list.
    showPaymentDetails(paymentId);
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("copyButton")));
    QVERIFY(press(top<CopyCheckConfirm>(*m_window), QStringLiteral("pushButtonClose")));
    QVERIFY(m_window->views().isEmpty());
    // Means something only because the recorded calls were cleared above; the first copy would
    // still be in the list.
    QVERIFY(calls(QStringLiteral("default")).isEmpty());
}

void TestDefaultMainForm::receiptCopyFailureShowsError()
{
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsComplete, operatorId);
    // The test scheme answers a copy with this property, so the refusal comes from the scheme
    // itself.
    scheme(QStringLiteral("default"))->setProperty("copyResult", false);
    makeWindow();
    showPaymentDetails(paymentId);
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("copyButton")));
    auto* error = top<DialogWidget>(*m_window);
    QVERIFY(error);
    QCOMPARE(m_window->views().size(), 1);
    QCOMPARE(error->text(), QStringLiteral("Operation not supported for this payment"));
    QVERIFY(press(error, QStringLiteral("pushButtonMain")));
    QVERIFY(m_window->views().isEmpty());

    // The process manager's refusal comes through the copy as well.
    scheme(QStringLiteral("default"))->setProperty("copyResult", QVariant());
    // Setting an invalid QVariant takes a dynamic property off again, so the default scheme would
    // copy now. This time the refusal comes from another process that is running and will not
    // stop.
    m_services.manager->startProcess(QStringLiteral("mts"));
    scheme(QStringLiteral("mts"))->setProperty("stopResult", false);
    showPaymentDetails(paymentId);
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("copyButton")));
    QCOMPARE(top<DialogWidget>(*m_window)->text(), QStringLiteral("Current payment process can not be stopped"));
    // The scheme may stop again from here on. Without this the next line would be refused and the
    // process would stay current.
    scheme(QStringLiteral("mts"))->setProperty("stopResult", QVariant());
    m_services.manager->stopCurrentProcess();
}

void TestDefaultMainForm::stateRefreshClosesDetails()
{
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsStatus, operatorId);
    makeWindow();
    showPaymentDetails(paymentId);
    // Asking for the state takes the details away, since they show the state as it was when they
    // were opened.
    QVERIFY(press(top<PaymentTooltip>(*m_window), QStringLiteral("refreshStateButton")));
    QVERIFY(m_window->views().isEmpty());
}

void TestDefaultMainForm::registeredPaymentRefreshesStatuses()
{
    makeWindow();
    auto* statuses = m_window->findChild<PaymentStatusesWidget*>();
    // Earlier tests may have stored payments of the same day, so the test counts the difference.
    const int before = statuses->rows().size();
    QVERIFY(storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId) > 0);
    // A payment stored past the service changes nothing on screen; the list is read again when the
    // service announces one.
    QCOMPARE(statuses->rows().size(), before);
    // The refresh does not depend on which provider the signal names, so an empty one will do.
    emit m_services.paymentService->paymentRegistered(Provider(), true);
    QCOMPARE(statuses->rows().size(), before + 1);
    // The newest payment stands first in the list.
    QVERIFY(statuses->rows().first()->providerText().contains(QStringLiteral("gas")));
}

void TestDefaultMainForm::gatewayNoticeWhileTheGatewayCannotBeReached()
{
    // Registered before the window is made, which has to find it to follow the gateway's state.
    auto handler = QSharedPointer<TestSupport::FakeHandler>::create(m_db.data());
    InstanceHolder::instance()->put(QStringLiteral("handler"), handler);
    const qlonglong waiting =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsPrepared, operatorId);
    QVERIFY(waiting > 0);
    // A completed payment beside the waiting one: it is not counted in the notice.
    QVERIFY(storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId) > 0);
    makeWindow();
    const QLabel* notice = m_window->findChild<QLabel*>(QStringLiteral("gatewayNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());

    // Told at once, with every payment still to be sent.
    handler->setGatewayReachable(false);
    int count = 0;
    // Summed up from the repository, because earlier tests may have left payments that still wait.
    // The total is therefore at least 1 and not exactly 1.
    for (const WaitingPayments& waiting : m_services.paymentRepository->paymentsWaitingToBeSent())
        count += waiting.count;
    QVERIFY(count >= 1);
    QVERIFY(notice->isVisible());
    // The colon and the bracket pin the whole number: \": 1 (\" does not match in \": 11 (\".
    QVERIFY2(notice->text().contains(QStringLiteral(": %1 (").arg(count)), qPrintable(notice->text()));
    // A payment taken meanwhile is counted at the next refresh.
    QVERIFY(storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsPrepared, operatorId) > 0);
    emit m_services.paymentService->paymentRegistered(Provider(), true);
    QVERIFY2(notice->text().contains(QStringLiteral(": %1 (").arg(count + 1)), qPrintable(notice->text()));

    handler->setGatewayReachable(true);
    QVERIFY(!notice->isVisible());
    // Puts an empty pointer in its place, so later windows do not find this test's handler.
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>());
}

void TestDefaultMainForm::providerUpdateConfirmation()
{
    // Stored as 0 first, so a later 1 can only come from \"Yes\".
    QVERIFY(m_settings->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0")));
    makeWindow();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    auto* refresh = m_window->findChild<QPushButton*>(QStringLiteral("refreshButton"));

    // "No" clears the stack and changes nothing.
    m_window->pushView(new QLabel(QStringLiteral("a form")), Qt::AlignCenter);
    QTest::mouseClick(refresh, Qt::LeftButton);
    auto* question = top<DialogWidget>(*m_window);
    QVERIFY(question);
    QCOMPARE(question->title(), QStringLiteral("Update providers"));
    QCOMPARE(question->text(), QStringLiteral("Do you really want to update providers information?"));
    QCOMPARE(question->buttonText(), QStringLiteral("Yes"));
    QCOMPARE(question->secondButtonText(), QStringLiteral("No"));
    // The question replaced the form that was up, so \"No\" leaves nothing on the stack.
    QCOMPARE(m_window->views().size(), 1);
    QVERIFY(press(question, QStringLiteral("pushButtonSecond")));
    QVERIFY(m_window->views().isEmpty());
    QCOMPARE(m_services.updateRequests, 0);
    QCOMPARE(m_settings->getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("0"));

    // "Yes" stores 1 for the next start, asks for the update and takes only the question.
    m_window->pushView(new QLabel(QStringLiteral("under")), Qt::AlignCenter);
    m_window->pushView(new QLabel(QStringLiteral("over")), Qt::AlignCenter);
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The question took the place of \"over\", the top form, and \"under\" stayed. That is why one
    // view is left after \"Yes\".
    QCOMPARE(m_window->views().size(), 2);
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    QCOMPARE(m_settings->getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("1"));
    // A second settings object reads the value by itself, so it was really stored and is not just
    // held by m_settings.
    QCOMPARE(IniSetting().getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("1"));
    QCOMPARE(m_services.updateRequests, 1);
    QCOMPARE(m_window->views().size(), 1);
    QCOMPARE(qobject_cast<QLabel*>(m_window->views().first())->text(), QStringLiteral("under"));

    // The update's outcome rebuilds the lists.
    QSignalSpy listChanged(m_application.data(), &DefaultApplication::providerListChanged);
    // The fixture kept the callback of the request. Calling it stands for the end of a successful
    // update.
    m_services.updateCallback(true);
    QCOMPARE(listChanged.count(), 1);
}

void TestDefaultMainForm::settingsNeverShowSecrets()
{
    // Each secret has a text of its own, so a find in the form names the setting that leaked.
    const QHash<SettingKey::Id, QString> secrets = {
        {SettingKey::FiscalAccessPassword, QStringLiteral("fiscal-secret-1")},
        {SettingKey::ProxyPassword, QStringLiteral("proxy-secret-2")},
        {SettingKey::CounterpartyServiceKey, QStringLiteral("service-secret-3")},
        {SettingKey::ShtrihAccessPassword, QStringLiteral("shtrih-secret-4")},
        {SettingKey::AtolRegisterPassword, QStringLiteral("atol-secret-5")},
        {SettingKey::AtolReportPassword, QStringLiteral("atol-secret-6")}};
    for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
        QVERIFY(m_settings->storeValue(it.key(), it.value()));
    // Not a secret: it has to be found in the form, which proves that shownTexts() reads the proxy
    // fields. Without it an empty form would pass.
    QVERIFY(m_settings->storeValue(SettingKey::ProxyUser, QStringLiteral("proxy-user")));
    makeWindow();

    QTest::mouseClick(m_window->findChild<PaymentStatusesWidget*>()->findChild<QToolButton*>(
                          QStringLiteral("settingsButton")),
                      Qt::LeftButton);
    auto* form = top<SettingsWidget>(*m_window);
    QVERIFY(form);
    QVERIFY(form->isFullSettings());
    QVERIFY(form->editor(SettingKey::FiscalAccessPassword));
    // Collected from the whole form at once, tabs and pages that are not in front included, since
    // findChildren() does not ask what is visible.
    const QString shown = shownTexts(form).join(QLatin1Char('\n'));
    QVERIFY(shown.contains(QStringLiteral("proxy-user")));
    for (const QString& secret : secrets)
        QVERIFY2(!shown.contains(secret), qPrintable(secret));
    // Laid at the top of the window.
    QVERIFY(form->y() <= 20 + 1);

    emit form->closeSettings();
    QVERIFY(m_window->views().isEmpty());
    // Closing the form must not write its blank password fields over the stored values.
    for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
        QCOMPARE(m_settings->getValue(it.key()), it.value());
}

void TestDefaultMainForm::cashBoxOperationsAndPrints()
{
    auto printer = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    makeWindow();
    // Read first, because the box may hold cash of earlier tests.
    const double before = m_db->getAmountInCashBox();
    auto* balance = m_window->findChild<BalanceWidget*>();
    QTest::mouseClick(balance->findChild<QFrame*>(QStringLiteral("balanceAmounts")), Qt::LeftButton);
    auto* form = top<CashBoxOperations>(*m_window);
    QVERIFY(form);

    // Typed as keys, so the amount passes through the field's own input rules.
    QTest::keyClicks(form->findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount")), QStringLiteral("250.50"));
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("cashInInspector")), QStringLiteral("Collector"));
    QVERIFY(press(form, QStringLiteral("cashInButton")));
    QCOMPARE(m_db->getAmountInCashBox(), before + 250.5);

    // The slip went to the receipt printer and the new cash shows at once.
    QVERIFY(printer->calls.join(QLatin1Char('\n')).contains(QStringLiteral("Collector")));
    QVERIFY(m_window->windowTitle().contains(QStringLiteral("In cashbox: %1 /")
                                                 .arg(Utillity::currencyToString(643, before + 250.5, true, false))));
    // Title and application show the new sum without the timer's slot being called, so the
    // operation itself brings the refresh.
    QCOMPARE(m_application->balance().amountInCashBox, before + 250.5);

    // A refused operation shows the error window in place of the form.
    emit form->showError(QStringLiteral("The cash box refused"));
    QCOMPARE(top<DialogWidget>(*m_window)->text(), QStringLiteral("The cash box refused"));
    // One view: the error has replaced the cash box form.
    QCOMPARE(m_window->views().size(), 1);
}

void TestDefaultMainForm::cashReportFromCashBox()
{
    makeWindow();
    // The slot is called by name, without going through the balance figures.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showCashBoxOperations"));
    auto* form = top<CashBoxOperations>(*m_window);
    QVERIFY(form);
    emit form->showCashReport();
    // The report is a page of the window and not a form on the stack, so the cash box has to go
    // for it to be seen.
    QVERIFY(m_window->views().isEmpty());
    QCOMPARE(pages()->currentIndex(), 1);
    QCOMPARE(m_window->findChild<ReportWidget*>()->mode(), ReportWidget::CashReport);

    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showCashBoxOperations"));
    emit top<CashBoxOperations>(*m_window)->hideForm();
    QVERIFY(m_window->views().isEmpty());
}

void TestDefaultMainForm::cashThatCannotBeReadIsNeverZero()
{
    // Renames the table in the database file while the worker has it open, so the queries for the
    // cash fail as they would on a damaged base.
    const auto renameCashBox = [this](const char* from, const char* to) {
        return m_files.exec(QStringLiteral("base"), QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                                                        .arg(QLatin1String(from), QLatin1String(to)));
    };
    // Done before the window is made, so even the first reading fails and no older figure can be
    // left on screen.
    QVERIFY(renameCashBox("cashbox", "unreadable"));
    makeWindow();
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("cashAmount"))->text(), QStringLiteral("could not be read"));
    QVERIFY2(m_window->windowTitle().endsWith(QStringLiteral(" / In cashbox: could not be read /")),
             qPrintable(m_window->windowTitle()));
    auto* grant = m_window->findChild<QToolButton*>(QStringLiteral("toolButtonReceiveMoney"));
    // Locked as with an empty box but with other words, so the operator is not told to cash in
    // when the figure is merely unknown.
    QCOMPARE(grant->text(), QStringLiteral("Grant Money\nCash box not read"));
    QCOMPARE(grant->toolTip(), QStringLiteral("How much cash the box holds could not be read from the database"));

    QTest::mouseClick(m_window->findChild<QFrame*>(QStringLiteral("balanceAmounts")), Qt::LeftButton);
    auto* cashBox = top<CashBoxOperations>(*m_window);
    QVERIFY(cashBox);
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxAmount"))->text(),
             QStringLiteral("In the cash box: could not be read from the database"));
    const QString unreadMovements =
        QStringLiteral("The cash movements of this period could not be read from the database");
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxFigures"))->text(), unreadMovements);
    emit cashBox->showCashReport();
    const QString totals = m_window->findChild<ReportWidget*>()->findChild<QLabel*>(QStringLiteral("reportTotals"))->text();
    QCOMPARE(totals, unreadMovements + QStringLiteral("\n\nIn the cash box now: could not be read from the database"));

    // A frequent tile of the pay-out starts none either.
    QVERIFY(m_services.repository->increasePriority(m_db->getProvider(QStringLiteral("grant1"), operatorId)));
    emit m_application->providerListChanged();
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showProviders"));
    auto* frequent = m_window->findChild<FavoriteProvidersWidget*>();
    QCOMPARE(ids(frequent->favorites()), QStringList{QStringLiteral("grant1")});
    // A frequent tile does not pass through the locked service button, so the pay-out has to be
    // refused on this way too.
    QTest::mouseClick(frequent->tiles().first(), Qt::LeftButton);
    QCOMPARE(top<DialogWidget>(*m_window)->text(), QStringLiteral("How much cash the box holds could not be read from "
                                                                  "the database: the pay-out is not started."));
    QCOMPARE(calls(QStringLiteral("grantmoneytransfer")), QStringList());
    QVERIFY(!m_services.manager->currentProcess());
    m_window->closeViews();

    // Read again, the figure comes back with the next refresh.
    QVERIFY(renameCashBox("unreadable", "cashbox"));
    QVERIFY(QMetaObject::invokeMethod(m_application.data(), "onUpdateBalanceTimerTimeout"));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("cashAmount"))->text(),
             Utillity::currencyToString(643, m_db->getAmountInCashBox(), true, false));
    QVERIFY(!m_window->windowTitle().contains(QStringLiteral("could not be read")));
}

void TestDefaultMainForm::paymentFiguresThatCannotBeReadAreNeverZero()
{
    const qlonglong damaged = storePaymentWithUnreadableAmount();
    QVERIFY(damaged > 0);
    // Damages the balance of the active operator in the same way. The next init() writes it anew.
    QVERIFY(m_files.exec(QStringLiteral("users"), QStringLiteral("UPDATE users SET balance='x' WHERE active=1")));
    makeWindow();
    const QString unread = QStringLiteral("could not be read");
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("availableAmount"))->text(), unread);
    QVERIFY2(m_window->windowTitle().contains(QStringLiteral(" / Available: could not be read / In cashbox: ")),
             qPrintable(m_window->windowTitle()));

    auto* statuses = m_window->findChild<PaymentStatusesWidget*>();
    // The payment just stored is the newest and so the first row.
    QCOMPARE(statuses->rows().first()->paymentId(), damaged);
    QCOMPARE(statuses->rows().first()->amountText(), QStringLiteral("Amount could not be read from the database"));
    // Counts on exactly one such payment today: of the other tests only the last one stores an
    // unreadable amount.
    const QString incomplete = QStringLiteral(" and 1 not counted: their amount or commission could not be read from "
                                              "the database, the total is incomplete");
    const QString summary = statuses->findChild<QLabel*>(QStringLiteral("statusesSummary"))->text();
    // Only the first line holds the sum, so the note about what was not counted has to stand at
    // its end.
    QVERIFY2(summary.section(QLatin1Char('\n'), 0, 0).endsWith(incomplete), qPrintable(summary));
    showPaymentDetails(damaged);
    QStringList details;
    for (const QLabel* label : top<PaymentTooltip>(*m_window)->findChildren<QLabel*>())
        details << label->text();
    // The labels come in the order they were made, so the value is the one after its caption. If
    // the caption were missing, indexOf() would give -1 and the first label would be compared.
    QCOMPARE(details.value(details.indexOf(QStringLiteral("Amount")) + 1), unread);
    m_window->closeViews();
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showPaymentReport"));
    auto* totals = m_window->findChild<ReportWidget*>()->findChild<QLabel*>(QStringLiteral("reportTotals"));
    QVERIFY2(totals->text().section(QLatin1Char('\n'), 0, 0).endsWith(incomplete), qPrintable(totals->text()));

    // Payments the base cannot read are no list: neither today's nor the history.
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("ALTER TABLE payTransaction RENAME TO unreadable")));
    // The table is gone under its name, and this refresh has to notice it. Rows of the earlier
    // reading must not stay as if they were current.
    emit m_services.paymentService->paymentRegistered(Provider(), true);
    QVERIFY(statuses->rows().isEmpty());
    QCOMPARE(statuses->findChild<QLabel*>(QStringLiteral("statusesPlaceholder"))->text(),
             QStringLiteral("Today's payments could not be read from the database"));
    // isHidden() tells that the label itself was hidden. Not being visible would also be true when
    // just a widget around it is hidden.
    QVERIFY(statuses->findChild<QLabel*>(QStringLiteral("statusesSummary"))->isHidden());
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showPaymentReport"));
    QCOMPARE(totals->text(), QStringLiteral("The payments of this period could not be read from the database"));
    // Given its name back for the tests that follow.
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("ALTER TABLE unreadable RENAME TO payTransaction")));
}

void TestDefaultMainForm::encashmentDetailsPrint()
{
    auto printer = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    // Cash goes in first, so that the encashment has something to take out whatever earlier tests
    // left.
    QVERIFY(m_db->registerCashIn(75, QStringLiteral("Collector"), 0, operatorId) > 0);
    const int encashmentId = m_db->registerEncashment(QStringLiteral("Bank courier"), 0, operatorId);
    QVERIFY(encashmentId > 0);
    makeWindow();
    // Sent in the report's name, as if the operator had chosen this encashment there.
    emit m_window->findChild<ReportWidget*>()->showEncashmentInfo(encashmentId);
    auto* details = top<PaymentTooltip>(*m_window);
    QVERIFY(details);
    QVERIFY(press(details, QStringLiteral("pushButtonMain")));
    QVERIFY(printer->calls.join(QLatin1Char('\n')).contains(QStringLiteral("Bank courier")));
    // Printing leaves the details open, so a slip can be printed again; they go with their own
    // close button.
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));
    QVERIFY(m_window->views().isEmpty());
}

void TestDefaultMainForm::unprintedReceiptStaysUntilRead()
{
    auto printer = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    // The device fails at this call by name, so the text of a receipt cannot be printed.
    printer->failing << QStringLiteral("printString");
    makeWindow();
    auto* processForm = new QLabel(QStringLiteral("payment form"));
    m_window->showView(processForm, Qt::AlignCenter);

    // A receipt of the process fails: the notice lays over the form.
    PrintablePaymentReceipt receipt;
    receipt.text = QStringLiteral("receipt");
    receipt.toDevice = true;
    // The receipt goes in through the slot that prints for a process, marked for the device.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "printReceipt", Q_ARG(PrintablePaymentReceipt, receipt)));
    auto* notice = top<DialogWidget>(*m_window);
    QVERIFY(notice);
    QCOMPARE(notice->title(), QStringLiteral("Not printed"));
    QVERIFY(notice->text().startsWith(QStringLiteral("The receipt was not printed")));
    QCOMPARE(m_window->views().size(), 2);

    // The finished process closes its views: the notice stays.
    m_window->closeViews();
    QCOMPARE(m_window->views().size(), 1);
    // Looked up anew: closeViews() cleared the stack, and the notice now on it need not be the
    // same dialog, so the old pointer is not used again.
    notice = top<DialogWidget>(*m_window);
    QVERIFY(notice && notice->text().startsWith(QStringLiteral("The receipt was not printed")));

    // Read and closed: gone for good.
    QVERIFY(press(notice, QStringLiteral("pushButtonMain")));
    QVERIFY(m_window->views().isEmpty());
    // A second closing shows that the window has forgotten the notice once it was read.
    m_window->closeViews();
    QVERIFY(m_window->views().isEmpty());
}

void TestDefaultMainForm::settledFiscalCheckToldAndListed()
{
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId);
    QVERIFY(paymentId > 0);
    // Keeps a check whose outcome is open. The register below shows the same two numbers, 7 and
    // 12, and settles the check as not issued.
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(paymentId, operatorId, 7, 12)));
    auto device = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    device->settlement = DeviceCore::FiscalPrinterDevice::CheckOutcome::NotIssued;
    device->shown = {7, 12};
    makeWindow();
    // Reads the rows afresh at each call, since a refresh replaces them. A missing row gives a
    // text of its own, so a failure tells that case from a wrong state.
    auto fiscalCheckListed = [this, paymentId] {
        for (PaymentStatusRow* row : m_window->findChild<PaymentStatusesWidget*>()->rows()) {
            if (row->paymentId() == paymentId)
                return row->fiscalCheckText();
        }
        return QStringLiteral("not listed");
    };
    QCOMPARE(fiscalCheckListed(), QStringLiteral("Fiscal check may have been issued: see the details"));

    // The register's next document settles it first.
    PrintablePaymentReceipt slip;
    slip.text = QStringLiteral("slip");
    slip.toDevice = true;
    // The slip has nothing to do with the payment: any document for the register first brings the
    // open check to an end.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "printReceipt", Q_ARG(PrintablePaymentReceipt, slip)));
    auto* notice = top<DialogWidget>(*m_window);
    QVERIFY(notice);
    QCOMPARE(notice->title(), QStringLiteral("Fiscal check"));
    // The place %1 stands twice and takes the same number from one arg().
    QCOMPARE(notice->text(), QStringLiteral("The fiscal check of payment No. %1 was not issued. The receipt stays "
                                            "due: open payment No. %1 in today's payments or in the notice above "
                                            "them and press \"Print the receipt\"; the button is there once the "
                                            "gateway has made the payment.")
                                 .arg(paymentId));
    // Not issued: the customer's receipt is due again, and its row says so.
    QCOMPARE(fiscalCheckListed(), QStringLiteral("Receipt not printed"));
    QVERIFY(press(notice, QStringLiteral("pushButtonMain")));
    QVERIFY(m_window->views().isEmpty());
}

void TestDefaultMainForm::errorNoticeTakesTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    // Each of these keys would also do something below the notice: Escape leaves the providers
    // page, and Return or Space would work on the focused row.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestDefaultMainForm::errorNoticeTakesTheKeyboard()
{
    QFETCH(int, key);
    QVERIFY(storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId) > 0);
    makeWindow();
    // The providers page with a payment row of today's list in the keyboard.
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    // Gives the keyboard to a row under the forms to come, which is where a key would wrongly end
    // up.
    m_window->findChild<PaymentStatusesWidget*>()->rows().first()->setFocus();

    // A cash-in refused: the notice comes in place of the cash box.
    QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
    auto* form = top<CashBoxOperations>(*m_window);
    QVERIFY(form);
    emit form->showError(QStringLiteral("The cash box refused"));
    auto* notice = top<DialogWidget>(*m_window);
    QVERIFY(notice);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // The notice replaced a form that had the keyboard. The focus has to move into the notice, or
    // the next key would go to the page beneath.
    QVERIFY2(notice->isAncestorOf(focused), focused->metaObject()->className());
    QCOMPARE(focused->objectName(), QStringLiteral("pushButtonMain"));

    // The key closes the notice and reaches nothing under it.
    QTest::keyClick(focused, Qt::Key(key));
    // The button may be pressed with an animation, so the notice can take a moment to go.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    // Still the providers page: Escape closed the notice and did not go on to leave the page.
    QCOMPARE(stackedWidget()->currentIndex(), 1);
    QCOMPARE(pages()->currentIndex(), 0);
    QVERIFY(!top<PaymentTooltip>(*m_window));
}

void TestDefaultMainForm::cashBoxByTabAndByKey()
{
    makeWindow();
    auto* figures = m_window->findChild<QFrame*>(QStringLiteral("balanceAmounts"));
    QVERIFY(figures);
    // Tab walks to the cash figures.
    int tabs = 0;
    // At most 80 steps, so a broken tab order ends in the failed comparison below and not in an
    // endless loop.
    while (QApplication::focusWidget() != figures && tabs < 80) {
        // With nothing focused yet the key goes to the window, which gives the focus to its first
        // widget.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_Tab);
        ++tabs;
    }
    QCOMPARE(QApplication::focusWidget(), figures);
    QTest::keyClick(figures, Qt::Key_Return);
    QVERIFY(top<CashBoxOperations>(*m_window));
    QCOMPARE(m_window->views().size(), 1);
    emit top<CashBoxOperations>(*m_window)->hideForm();
    QVERIFY(m_window->views().isEmpty());

    // Ctrl+0 opens it from every page, but not a second time under itself.
    QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY(top<CashBoxOperations>(*m_window));
    emit top<CashBoxOperations>(*m_window)->hideForm();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(stackedWidget()->currentIndex(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY(top<CashBoxOperations>(*m_window));
    // Sent to the widget that has the keyboard inside the cash box form, where the shortcut must
    // not open a second one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(m_window->views().size(), 1);
}

void TestDefaultMainForm::enterOpensTheFocusedTile_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("page");
    QTest::newRow("bank transfer") << "toolButtonBankTransfer" << "banktransfer" << 0;
    // The payment tile has no scheme of its own and turns to page 1.
    QTest::newRow("payment") << "toolButtonPayments" << "" << 1;
    QTest::newRow("identification") << "toolButtonIdentification" << "identification" << 0;
}

void TestDefaultMainForm::enterOpensTheFocusedTile()
{
    QFETCH(QString, tile);
    QFETCH(QString, scheme);
    QFETCH(int, page);
    makeWindow();
    auto* button = m_window->findChild<QToolButton*>(tile);
    button->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), button);
    // A Qt tool button by itself is pressed by Space and not by Return, so this checks what the
    // program adds.
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(stackedWidget()->currentIndex(), page);
    if (!scheme.isEmpty())
        QCOMPARE(calls(scheme), QStringList{QStringLiteral("start")});
    if (m_services.manager->currentProcess())
        m_services.manager->stopCurrentProcess();
}

void TestDefaultMainForm::escapeLeavesTheProvidersPage()
{
    makeWindow();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(stackedWidget()->currentIndex(), 1);
    auto* tile = m_window->findChild<ProvidersWidget*>()->tiles().first();
    tile->setFocus(Qt::TabFocusReason);

    // Not from under a form laid over the window.
    m_window->pushView(new QLabel(QStringLiteral("a form")), Qt::AlignCenter);
    // Escape goes to the window here while a form covers it. Leaving the page unseen would
    // surprise the operator when the form closes.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(stackedWidget()->currentIndex(), 1);
    m_window->closeViews();

    // Set again because the content was hidden under the form, and hidden widgets lose the
    // keyboard.
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Escape);
    QCOMPARE(stackedWidget()->currentIndex(), 0);
}

void TestDefaultMainForm::tileTintFollowsThePointer_data()
{
    // Where the window goes while the pointer stands still, in tiles to the
    // right; the tile the pointer is over then, none when it is off the window.
    QTest::addColumn<int>("tilesToTheRight");
    QTest::addColumn<QString>("pointedAfter");
    // The window moves right by one tile, so the pointer ends over the left neighbour of the
    // payment tile, the bank transfer.
    QTest::newRow("another tile under the pointer") << 1 << "toolButtonBankTransfer";
    // Twenty tiles are wider than the window, so the pointer is left outside it.
    QTest::newRow("the window away from the pointer") << 20 << "";
}

void TestDefaultMainForm::tileTintFollowsThePointer()
{
    QFETCH(int, tilesToTheRight);
    QFETCH(QString, pointedAfter);
    makeWindow();
    QCOMPARE(stackedWidget()->currentIndex(), 0);
    auto* pointed = m_window->findChild<QToolButton*>(QStringLiteral("toolButtonPayments"));
    auto* left = m_window->findChild<QToolButton*>(QStringLiteral("toolButtonBankTransfer"));
    auto* focused = m_window->findChild<QToolButton*>(QStringLiteral("toolButtonSendMoney"));
    QVERIFY(pointed && left && focused);
    // The keyboard on another tile; a tile's tint is its face's colour.
    focused->setFocus(Qt::TabFocusReason);
    // Draws the tile and takes one pixel in the middle of its width near the top edge, so a tint
    // shows as a changed colour.
    const auto face = [](QToolButton* tile) { return tile->grab().toImage().pixelColor(tile->width() / 2, 9); };
    // Taken from a tile with neither pointer nor keyboard, as the measure of no tint.
    const QColor plain = face(left);
    // The pointer comes from outside the window onto the tile.
    QCursor::setPos(m_window->mapToGlobal(QPoint(-50, -50)));
    QCursor::setPos(pointed->mapToGlobal(pointed->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(pointed->underMouse(), TestSupport::untilTheTestTimesOut);
    QVERIFY(face(pointed) != plain);
    const QColor tinted = face(pointed);

    // The window is placed anew under the pointer, which does not move.
    const int tileWidth = pointed->mapTo(m_window.get(), QPoint()).x() - left->mapTo(m_window.get(), QPoint()).x();
    m_window->move(m_window->pos() + QPoint(tilesToTheRight * tileWidth, 0));
    auto* pointedNow = pointedAfter.isEmpty() ? nullptr : m_window->findChild<QToolButton*>(pointedAfter);
    // No mouse movement tells the window of the change; it has to find out for itself that the
    // tile has slid away.
    QTRY_VERIFY_WITH_TIMEOUT(!pointed->underMouse(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(face(pointed), plain);
    if (pointedNow) {
        QTRY_VERIFY_WITH_TIMEOUT(pointedNow->underMouse(), TestSupport::untilTheTestTimesOut);
        // The full tint and not just some change: the new tile looks as the old one did.
        QCOMPARE(face(pointedNow), tinted);
    }
    // Neither another tile's hover state nor the keyboard's place may change with the move.
    QVERIFY(!m_window->findChild<QToolButton*>(QStringLiteral("toolButtonReceiveMoney"))->underMouse());
    QVERIFY(focused->hasFocus());
}

void TestDefaultMainForm::dayTurnsUnderTodaysList_data()
{
    QTest::addColumn<QString>("holder");
    // A day of its own each, long past: a row's payment is in no other's
    // list, nor another test's payments in its.
    QTest::addColumn<QDate>("day");
    // The four rows differ in what holds on to the payment's row while it leaves the list.
    QTest::newRow("keyboard") << QStringLiteral("keyboard") << QDate(2001, 3, 5);
    QTest::newRow("tool tip") << QStringLiteral("tool tip") << QDate(2001, 3, 6);
    QTest::newRow("pointer") << QStringLiteral("pointer") << QDate(2001, 3, 7);
    QTest::newRow("details") << QStringLiteral("details") << QDate(2001, 3, 8);
}

void TestDefaultMainForm::dayTurnsUnderTodaysList()
{
    QFETCH(QString, holder);
    QFETCH(QDate, day);
    // One second before midnight. The turn below goes two seconds on, to 00:00:01 of the next day.
    TestClock::set(QDateTime(day, QTime(23, 59, 59)));
    const qlonglong paymentId =
        storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId);
    QVERIFY(paymentId > 0);
    makeWindow();
    auto* statuses = m_window->findChild<PaymentStatusesWidget*>();
    // The rows have to be in their places before a point in one of them is worked out.
    QVERIFY(settles(statuses));
    QCOMPARE(statuses->rows().size(), 1);
    PaymentStatusRow* row = statuses->rows().first();
    QCOMPARE(row->paymentId(), paymentId);
    // Kept as a point of the window, because the row itself is gone when the button is released
    // there.
    const QPoint rowCentre = row->mapTo(m_window.get(), row->rect().center());
    if (holder == QLatin1String("keyboard")) {
        row->setFocus(Qt::TabFocusReason);
        QVERIFY(row->hasFocus());
    } else if (holder == QLatin1String("tool tip")) {
        // Asks for the tool tip directly; otherwise the pointer would have to rest on the row
        // first.
        QHelpEvent help(QEvent::ToolTip, row->rect().center(), row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &help);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), TestSupport::untilTheTestTimesOut);
    } else if (holder == QLatin1String("pointer")) {
        // Through the window, as the pointer goes: released after the turn
        // where the row was.
        QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, rowCentre);
    } else {
        showPaymentDetails(paymentId);
    }

    TestClock::set(QDateTime(day.addDays(1), QTime(0, 0, 1)));
    // The refresh reads today's list by the new day, which has no payments yet.
    emit m_services.paymentService->paymentRegistered(Provider(), true);
    QVERIFY(statuses->rows().isEmpty());
    // The rows that left go once the refresh is over, their tool tip with them.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), TestSupport::untilTheTestTimesOut);
    // The press began on a row that no longer exists. The release must not open its details, which
    // the empty stack below confirms.
    if (holder == QLatin1String("pointer"))
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, rowCentre);
    if (holder == QLatin1String("details")) {
        auto* details = top<PaymentTooltip>(*m_window);
        QVERIFY(details);
        // The details keep their payment's number without the row they were opened from.
        QCOMPARE(details->paymentId(), paymentId);
        QVERIFY(press(details, QStringLiteral("pushButtonClose")));
    }
    QVERIFY(m_window->views().isEmpty());
    const auto* placeholder = statuses->findChild<QLabel*>(QStringLiteral("statusesPlaceholder"));
    QVERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->text(), QStringLiteral("No payments today yet"));
    // The keyboard must not stay with a row that has left the list, or Enter would act on
    // something no longer shown.
    QVERIFY(!qobject_cast<PaymentStatusRow*>(QApplication::focusWidget()));
}

void TestDefaultMainForm::todaysListReadsWholeOnASmallScreen_data()
{
    // An invalid size stands for the window's minimumSize(), which treeAndSizes gives as 1000 x
    // 520.
    QTest::addColumn<QSize>("size");
    // Whether every notice is in view at once, with no scrolling.
    QTest::addColumn<bool>("noticesInView");
    // The window's least size, then a small screen's.
    QTest::newRow("least size") << QSize() << false;
    QTest::newRow("1024 x 768") << QSize(1024, 768) << true;
}

// What a new operator reads at the point: rows with their number,
// provider, account, amount and state, whole or whole in the row's tool
// tip; the totals whole; two operators held, his own payment held for the
// one-time password, a refusal, a pay-out's cash and a receipt due above
// the list, which keeps its share of the column. On the point's screen
// every notice is in view at once, each in a line or two; the whole of
// each is a click away, and Tab and Enter or Space away.
void TestDefaultMainForm::todaysListReadsWholeOnASmallScreen()
{
    QFETCH(QSize, size);
    QFETCH(bool, noticesInView);
    // Runs however the function is left, also after a failed check, so operators 6 and 7 are not
    // still held when the next row begins.
    const auto released = qScopeGuard([this] {
        m_db->removeCachedId(6);
        m_db->removeCachedId(7);
    });
    for (const int held : {6, 7}) {
        UserInfo known;
        // On the second data row both operators exist already, so they are added only if they
        // cannot be found.
        QVERIFY(m_db->getUserInfo(held, known) || ServiceSetup::addOperator(m_db.data(), held));
        QVERIFY(m_db->addPayment(m_db->getProvider(QStringLiteral("water"), operatorId), {}, 100, 1, held, false,
                                 PaymentStateCode::PsPrepared, PaymentResultCode::Success, false, QString(), 0, 0)
                > 0);
        // Marks the operator as refused by the gateway; with the prepared payment stored above
        // there is something for the notice to report as held.
        m_db->addCachedId(held, RequestResultCode::AuthorizationError);
    }
    FieldShortInfo account;
    account.name = QStringLiteral("account");
    // A long account that presses on the row's width. The check below accepts it shortened if the
    // tool tip has it whole.
    account.value = QStringLiteral("40817810099910004312");
    QVERIFY(m_db->addPayment(m_db->getProvider(QStringLiteral("water"), operatorId), {account}, 145, 0, operatorId,
                             false, PaymentStateCode::PsCheckError, PaymentResultCode::WrongAccount, false, QString(),
                             0, 0)
            > 0);
    QVERIFY(storePaidReceiptDue(m_db.data(), QStringLiteral("gas"), operatorId, 145) > 0);
    // An amount not read is words, not a figure: the provider keeps its room.
    const qlonglong damaged = storePaymentWithUnreadableAmount();
    QVERIFY(damaged > 0);
    const qlonglong awaitingCode = storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsChecking,
                                                operatorId);
    QVERIFY(awaitingCode > 0);
    m_db->holdPayments(operatorId, {awaitingCode});
    // Frees the payment at the end of this row, as holdPayments() would otherwise go on holding
    // it.
    const auto sent = qScopeGuard([this, awaitingCode] { m_db->releasePayments(operatorId, {awaitingCode}); });
    // A completed pay-out whose cash is still to be handed over, for the handOutNotice expected
    // below.
    QVERIFY(PayOutWindowFixture::storePayOut(m_db.data(), operatorId, QStringLiteral("600"),
                                             PaymentStateCode::PsComplete, QString(), QStringLiteral("grant1"))
            > 0);

    makeWindow();
    m_window->resize(size.isValid() ? size : m_window->minimumSize());
    auto* statuses = m_window->findChild<PaymentStatusesWidget*>();
    // Sizes and shortened texts are right only after the layout has come to rest, so nothing is
    // measured before.
    QVERIFY(settles(statuses));

    for (const char* told : {"heldNotice", "refusedNotice", "receiptNotice"})
        QVERIFY2(statuses->findChild<QLabel*>(QLatin1String(told))->isVisible(), told);
    const int column = statuses->height();
    // The notices get at most a third of the column and the list at least a third. In a column 600
    // high that means no more than 200 for the notices and no less than 200 for the rows.
    QVERIFY(statuses->findChild<QScrollArea*>(QStringLiteral("statusesNotices"))->height() <= column / 3);
    QVERIFY(statuses->findChild<QScrollArea*>(QStringLiteral("statusesScroll"))->height() >= column / 3);

    const QList<PaymentStatusRow*> rows = statuses->rows();
    QVERIFY(rows.size() >= 2);
    QStringList states;
    for (const PaymentStatusRow* row : rows) {
        QVERIFY(row->width() <= row->parentWidget()->width());
        for (const char* whole : {"statusNumber", "statusAmount", "statusState"}) {
            const QLabel* label = row->findChild<QLabel*>(QLatin1String(whole));
            // Number, amount and state may not be shortened: they must lie inside the row and show
            // their whole text.
            QVERIFY2(row->contentsRect().contains(label->geometry()) && showsWhole(label), whole);
        }
        // Given way, they still read: their first letters at least, their
        // whole in the row's tool tip.
        for (const char* elided : {"statusProvider", "statusAccount"}) {
            const auto* label = row->findChild<ElidedLabel*>(QLatin1String(elided));
            const QString shown = label->shownText();
            // Either the whole text, or its first 8 characters with the rest in the tool tip: the
            // account above must show at least 40817810.
            QVERIFY2(shown == label->text()
                         || (shown.startsWith(label->text().left(8)) && row->toolTip().contains(label->text())),
                     qPrintable(shown));
        }
        const QLabel* document = row->findChild<QLabel*>(QStringLiteral("statusFiscalCheck"));
        // Rows with nothing to say about a fiscal check have no such label, which is allowed.
        QVERIFY(!document || showsWhole(document));
        // Joined with a slash, so the refused payment's text ending in the slash also says that it
        // has no remark about a receipt.
        states << row->stateText() + QLatin1Char('/') + row->fiscalCheckText();
    }
    QVERIFY2(states.contains(QStringLiteral("Not accepted by the gateway/")), qPrintable(states.join(QLatin1Char('|'))));
    QVERIFY2(states.contains(QStringLiteral("Paid/Receipt not printed")), qPrintable(states.join(QLatin1Char('|'))));
    const QLabel* totals = statuses->findChild<QLabel*>(QStringLiteral("statusesSummary"));
    QVERIFY(totals->text().startsWith(QStringLiteral("In the list: ")));
    QVERIFY(showsWhole(totals));

    // The notices up, top to bottom, each with its whole text as read.
    const auto* notices = statuses->findChild<QScrollArea*>(QStringLiteral("statusesNotices"));
    QList<NoticeLabel*> shown;
    for (NoticeLabel* notice : notices->widget()->findChildren<NoticeLabel*>()) {
        // Hidden notices stay among the children, so only those on screen are taken.
        if (notice->isVisible())
            shown << notice;
    }
    // findChildren() goes by the object tree and not by the place on screen, so the notices are
    // put in order by height.
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    QStringList names;
    for (const NoticeLabel* notice : qAsConst(shown))
        names << notice->objectName();
    // heldNotice stands twice, one for each of the two held operators.
    QCOMPARE(names, QStringList({"heldNotice", "heldNotice", "inFlightNotice", "refusedNotice", "handOutNotice",
                                 "receiptNotice"}));
    // A notice with links is rich text. It is turned into plain text so that it can be compared
    // with the text on screen.
    const auto whole = [](const QLabel* notice) {
        return notice->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(notice->text()).toPlainText()
                                                    : notice->text();
    };
    const QRect view = notices->viewport()->rect();
    for (NoticeLabel* notice : qAsConst(shown)) {
        const QString name = notice->objectName() + QLatin1Char(' ') + notice->shownText();
        // A line or two: less than three lines' height.
        QVERIFY2(notice->contentsRect().height() < 3 * notice->fontMetrics().height(), qPrintable(name));
        const QString text = notice->shownText();
        // A shortened notice ends in the ellipsis character; with that cut off, the rest has to be
        // the beginning of the whole text.
        QVERIFY2(text == whole(notice) || (text.endsWith(QChar(0x2026)) && whole(notice).startsWith(text.chopped(1))),
                 qPrintable(name));
        // At the least size the notices may need scrolling, so that row skips this check.
        if (noticesInView)
            QVERIFY2(view.contains(QRect(notice->mapTo(notices->viewport(), QPoint()), notice->size())),
                     qPrintable(name));

        // A click on its first words shows it whole; another folds it.
        if (text == whole(notice))
            continue;
        // One pixel inside the corner of the text, so the same point hits the first words both
        // folded and unfolded.
        const QPoint firstWords = notice->contentsRect().topLeft() + QPoint(1, 1);
        QTest::mouseClick(notice, Qt::LeftButton, {}, firstWords);
        // Unfolding changes the notice's height, so the column is laid out again before anything
        // is measured.
        QVERIFY(settles(statuses));
        QCOMPARE(notice->shownText(), whole(notice));
        QVERIFY2(showsWhole(notice), qPrintable(name));
        QTest::mouseClick(notice, Qt::LeftButton, {}, firstWords);
        QVERIFY(settles(statuses));
        // The second click gives back exactly the shortened text of before.
        QCOMPARE(notice->shownText(), text);
    }

    // Tab goes from the gear to each notice in turn, and through the names
    // of the payments it names; Space or Enter shows one whole and folds it.
    auto* gear = statuses->findChild<QToolButton*>(QStringLiteral("settingsButton"));
    gear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(gear, Qt::Key_Tab);
    for (NoticeLabel* notice : qAsConst(shown)) {
        QCOMPARE(QApplication::focusWidget(), notice);
        const QString text = notice->shownText();
        if (text != whole(notice)) {
            // Four keys in turn: Space unfolds, Return folds, Enter unfolds and Space folds, so
            // both keys are tried both ways and the notice ends as it began.
            QTest::keyClick(notice, Qt::Key_Space);
            QCOMPARE(notice->shownText(), whole(notice));
            QTest::keyClick(notice, Qt::Key_Return);
            QCOMPARE(notice->shownText(), text);
            QTest::keyClick(notice, Qt::Key_Enter);
            QCOMPARE(notice->shownText(), whole(notice));
            QTest::keyClick(notice, Qt::Key_Space);
        }
        // Tab first walks through the payment names inside a notice, which keeps the focus
        // meanwhile. Ten steps are the limit, so a notice that never lets go fails at the next
        // comparison.
        for (int names = 0; QApplication::focusWidget() == notice && names < 10; ++names)
            QTest::keyClick(notice, Qt::Key_Tab);
        // Left, it reads as it did.
        QCOMPARE(notice->shownText(), text);
    }
}

QTEST_MAIN(TestDefaultMainForm)
#include "tst_defaultmainform.moc"
