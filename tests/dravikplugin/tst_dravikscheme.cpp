/*
 * Drives the Dravik payment scheme through its forms as an operator would and checks what it
 * stores, prints and shows. The helpers build on each other: fieldsPage() starts the run,
 * amountPage() enters an account and passes the online check, confirmation() sets the amounts and
 * opens the last form. Tests set the gateway's answer before the press that needs it, emit a
 * form's signal or press its button, and read the next form from the host. The online check is
 * stored as payment 1, so the payments that follow begin at number 2.
 */
#include <schemefixture/dealprovider.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/printedreceipts.h>

#include <dravikscheme.h>

#include <deal/splitpaymentwidget.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <operationflow/paymentstatechecker.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <optional>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// Flattens the payment table into strings such as "1|100.00|0.00" so that a whole table can be
// compared at once. A form without the table gives an empty list and so a failed comparison; an
// existing table must have an item in each cell, as the items are not tested for null.
QStringList tableRows(QWidget* form)
{
    QStringList rows;
    auto* table = form->findChild<QTableWidget*>(QStringLiteral("tableView"));
    for (int row = 0; table && row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Finds the row by its English caption, so it works only while no translation is installed.
// Without such a row it returns a null string.
QString dealAmountText(QWidget* form)
{
    for (LabelFieldView* row : form->findChildren<LabelFieldView*>()) {
        if (row->caption() == QLatin1String("Deal amount"))
            return row->text();
    }
    return QString();
}

// Creates the missing folders first and reports success only if the file was opened, all bytes
// were written and the commit put it in place. The default bytes are no real picture; they serve
// where a file just has to exist.
bool writeFile(const QString& path, const QByteArray& bytes = QByteArrayLiteral("image"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// The Dravik deal against the real database worker and the stand-in gateway:
// the fields page with the account checksum and the online check, the
// amount page, the confirmation with the test payment and the prechecks,
// the deal stored at once with a fiscal receipt each, and the image fields.
class TestDravikScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsPage_data();
    void fieldsPage();
    void customerPhoneEditor();
    void onlineCheck_data();
    void onlineCheck();
    void checkTimeout();
    void confirmationPage_data();
    void confirmationPage();
    void confirmationPageShowsEveryFigure_data();
    void confirmationPageShowsEveryFigure();
    void confirmationPageShowsAnImageNotChosen();
    void testPayment_data();
    void testPayment();
    void testPaymentNeedsTwoMinimums_data();
    void testPaymentNeedsTwoMinimums();
    void endAfterTestPayment_data();
    void endAfterTestPayment();
    void payStoresDealOnce();
    void failedStoreEndsRun_data();
    void failedStoreEndsRun();
    void noPaymentOfCommissionAlone();
    void notEnoughMoneyStoresNothing();
    void payNeedsAcceptableAmounts();
    void receiptPlaceholders();
    void receiptFiguresAddUp_data();
    void receiptFiguresAddUp();
    void imageFields();
    void prefilledFieldsAndDuplicate();

private:
    // Shares its name with a test slot but stands outside the slots section, so QtTest does not
    // run it. Like the helpers after it, it returns null when its step fails, and the calling test
    // has to check for that.
    PaymentWidget* fieldsPage(const Provider& provider);
    SplitPaymentWidget* amountPage(const Provider& provider, const QString& account = QStringLiteral("18"));
    DialogWidget* confirmation(double deal, double limit, const Provider& provider = dealProvider());
    // The confirmation as the operator reads it: in Russian (language
    // installed by the caller), at the size of the program's process area,
    // with an image field not yet chosen.
    DialogWidget* shownConfirmation(double deal, double limit);
    // Gives null while a form of another type is shown, so a test can wait for a kind of form to
    // appear.
    template<class T>
    T* current() const { return m_run->host.current<T>(); }
    // A QVERIFY in a helper returns from the helper alone: if the update fails, the calling test
    // is marked failed but runs on.
    void raiseBalance() const { QVERIFY(m_run->fixture.db()->updateBalance(643, 0, 100000, operatorId)); }

    QScopedPointer<SchemeRun<DravikScheme>> m_run;
    QScopedPointer<PrintedReceipts> m_receipts;
};

// Runs before each test function and each data row, so the database starts anew and the payment
// numbers in the expected rows hold in each of them.
void TestDravikScheme::init()
{
    m_run.reset(new SchemeRun<DravikScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_receipts.reset(new PrintedReceipts(m_run->scheme.data()));
    // Without this connection a test that expects no receipt would pass without having looked.
    QVERIFY(m_receipts->connected);
}

void TestDravikScheme::cleanup()
{
    // The receipt recorder was built on the run's scheme, so it goes before the run that owns the
    // scheme.
    m_receipts.reset();
    m_run.reset();
}

// The provider has to be set before start(), which opens the fields page for it. Null means that
// the scheme refused to start or that another kind of form came up.
PaymentWidget* TestDravikScheme::fieldsPage(const Provider& provider)
{
    m_run->scheme->setProvider(provider);
    if (!m_run->scheme->start())
        return nullptr;
    return current<PaymentWidget>();
}

// Sets the gateway's check answer to success itself, replacing one set by the caller, and leaves
// the stored check behind as payment 1.
SplitPaymentWidget* TestDravikScheme::amountPage(const Provider& provider, const QString& account)
{
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    PaymentWidget* fields = fieldsPage(provider);
    if (!fields)
        return nullptr;
    enter(fields, QStringLiteral("account"), account);
    emit fields->buttonClicked();
    // The wait ends with any change of form, an error page included. The cast below sorts that out
    // and gives null unless the amount page came up.
    if (!QTest::qWaitFor([&] { return current<QWidget>() != fields; }, outcomeWaitMs))
        return nullptr;
    return dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>());
}

// Both amounts are set in the spin boxes and the page is then accepted. The next form opens within
// the emit, so no wait is needed; if the amounts were refused, the amount page would still be
// current and the result null.
DialogWidget* TestDravikScheme::confirmation(double deal, double limit, const Provider& provider)
{
    SplitPaymentWidget* page = amountPage(provider);
    if (!page)
        return nullptr;
    page->maxPaymentAmountSpinBox()->setValue(limit);
    page->dealAmountSpinBox()->setValue(deal);
    emit page->buttonClicked();
    return current<DialogWidget>();
}

void TestDravikScheme::fieldsPage_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("proceed");
    QTest::addColumn<QString>("message");

    QTest::newRow("18") << QStringLiteral("18") << true << QString();
    // 0059 is accepted and 059 is not, so the leading zeros are part of the account and must not
    // be trimmed before the check.
    QTest::newRow("0059") << QStringLiteral("0059") << true << QString();
    QTest::newRow("81") << QStringLiteral("81") << false << QStringLiteral("Not valid account");
    QTest::newRow("059") << QStringLiteral("059") << false << QStringLiteral("Not valid account");
    // The field's own rule: the account is required.
    QTest::newRow("empty") << QString() << false << QString();
}

void TestDravikScheme::fieldsPage()
{
    QFETCH(QString, account);
    QFETCH(bool, proceed);
    QFETCH(QString, message);
    PaymentWidget* page = fieldsPage(dealProvider());
    QVERIFY(page);
    QCOMPARE(page->helpId(), 90);
    QCOMPARE(page->buttonText(), QStringLiteral("Proceed"));
    QCOMPARE(page->providerName(), QStringLiteral("City water"));
    QCOMPARE(page->commissionText(), dealProvider().getAmountText(643));
    QVERIFY(page->closeButtonIsVisible());
    QVERIFY(!page->leftButtonIsVisible());
    QVERIFY(!page->rightButtonIsVisible());
    QVERIFY(!qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(page->paymentFieldListView()));

    // Something is typed first, so that in the "empty" row the field really changes from filled to
    // empty.
    enter(page, QStringLiteral("account"), QStringLiteral("1"));
    enter(page, QStringLiteral("account"), account);
    QCOMPARE(page->isButtonEnable(), proceed);
    AbstractPaymentFieldView* editor = page->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"));
    // The "empty" row enters neither branch: it has no message and must not proceed, so for it the
    // disabled button is what is checked.
    if (!message.isEmpty()) {
        QCOMPARE(editor->message(), message);
        QVERIFY(editor->isMarked());
    } else if (proceed) {
        QCOMPARE(editor->message(), QString());
    }
    // Nothing is checked before "Proceed".
    QVERIFY(m_run->fixture.payments().isEmpty());
}

void TestDravikScheme::customerPhoneEditor()
{
    // Set before the run starts, because the fields page is built with the matching list view. The
    // default, checked in fieldsPage(), is a list without the contact editor.
    m_run->scheme->setNeedEnterCustomerPhone(true);
    PaymentWidget* page = fieldsPage(dealProvider());
    auto* list = qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(page->paymentFieldListView());
    QVERIFY(list);
    list->customerPhoneOrEmailView()->setValue(QStringLiteral("client@example.com"));

    enter(page, QStringLiteral("account"), QStringLiteral("18"));
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    emit page->buttonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>()), outcomeWaitMs);
    // The amounts are left as the page offers them; they have to be acceptable from the start for
    // the confirmation to open here.
    emit current<PaymentWidget>()->buttonClicked();
    DialogWidget* confirm = current<DialogWidget>();
    QVERIFY(confirm);
    // The confirmation shows the contact, and the receipt carries it.
    bool shown = false;
    // Looks through all the rows by value, so the test does not depend on the name or place of the
    // contact row.
    for (AbstractPaymentFieldView* row : confirm->findChildren<AbstractPaymentFieldView*>())
        shown = shown || row->value() == QLatin1String("client@example.com");
    QVERIFY(shown);
    emit confirm->buttonClicked();
    QVERIFY(m_receipts->fiscal->calls.contains(QStringLiteral("setCustomerEmailOrPhone client@example.com")));
}

void TestDravikScheme::onlineCheck_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");

    QTest::newRow("checked") << int(PaymentStateCode::PsChecked) << QString() << QString();
    QTest::newRow("refused with a text") << int(PaymentStateCode::PsCheckError) << QStringLiteral("Account closed")
                                         << QStringLiteral("Account closed");
    // When the gateway refuses without giving a reason, the scheme puts in its own text so that
    // the error page is not left blank.
    QTest::newRow("refused without a text") << int(PaymentStateCode::PsCheckError) << QString()
                                            << QStringLiteral("Account check error");
}

void TestDravikScheme::onlineCheck()
{
    QFETCH(int, state);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::CodeId(state), error, {}};
    PaymentWidget* page = fieldsPage(dealProvider());
    enter(page, QStringLiteral("account"), QStringLiteral("18"));
    emit page->buttonClicked();
    // The page stays in view and only changes to its waiting state; the next form comes once the
    // check has an outcome.
    QVERIFY(page->isWaitState());
    // A second press while waiting checks nothing more.
    emit page->buttonClicked();

    QTRY_VERIFY_WITH_TIMEOUT(current<QWidget>() != page, outcomeWaitMs);
    QCOMPARE(m_run->fixture.payments().size(), 1);
    // A stored row starts with its number, then 1 for the online check or 0 for a payment, then
    // the state, the amount without commission and the commission. The amounts are not entered
    // yet, so the check is stored with 60.00, the provider's minimum.
    QVERIFY(m_run->fixture.payments().first().startsWith(QStringLiteral("1|1|")));
    QVERIFY(m_run->fixture.payments().first().contains(QStringLiteral("|60.00|0.00|")));
    if (shown.isEmpty()) {
        QVERIFY(dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>()));
        return;
    }
    DialogWidget* errorPage = current<DialogWidget>();
    QVERIFY(errorPage);
    QCOMPARE(errorPage->title(), QStringLiteral("Error"));
    QCOMPARE(errorPage->text(), shown);
    QVERIFY(!errorPage->closeButtonIsVisible());
    // "Close" leads back to the fields, as entered.
    emit errorPage->buttonClicked();
    // Going back builds a new form and does not reuse the old one, so the account seen in it must
    // have been kept by the scheme.
    PaymentWidget* again = current<PaymentWidget>();
    QVERIFY(again && again != page);
    QCOMPARE(again->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->value(),
             QStringLiteral("18"));
    QCOMPARE(m_run->finished.count(), 0);
}

// No answer is set on the gateway, so the error page comes from the scheme's own limit. It leads
// back to the fields just as a refusal does.
void TestDravikScheme::checkTimeout()
{
    // Unanswered, the check's polls run out at once.
    QuickPolls quickPolls;
    PaymentWidget* page = fieldsPage(dealProvider());
    enter(page, QStringLiteral("account"), QStringLiteral("18"));
    emit page->buttonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(current<DialogWidget>(), outcomeWaitMs);
    DialogWidget* errorPage = current<DialogWidget>();
    QCOMPARE(errorPage->text(), QStringLiteral("Response waiting timeout"));
    emit errorPage->buttonClicked();
    QVERIFY(current<PaymentWidget>());
}

void TestDravikScheme::confirmationPage_data()
{
    // The shared helper supplies the columns "setting" and "offered" that the test fetches by
    // name.
    addPrecheckSettingRows();
}

void TestDravikScheme::confirmationPage()
{
    QFETCH(QString, setting);
    QFETCH(bool, offered);
    // The setting has to be in place before the confirmation is built, as it decides whether the
    // precheck button is shown.
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, setting);
    DialogWidget* page = confirmation(250, 100);
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Check input data"));
    QCOMPARE(page->buttonText(), QStringLiteral("Pay"));
    QCOMPARE(page->leftButtonText(), QStringLiteral("Back"));
    // The first letter is the Cyrillic Er.
    QCOMPARE(page->rightButtonText(), QStringLiteral("\u0420ayment 60.00 rub"));
    QVERIFY(page->rightButtonIsVisible());
    QVERIFY(page->closeButtonIsVisible());
    QCOMPARE(page->secondButtonIsVisible(), offered);
    // Cutting 250 by the limit of 100 would leave 100, 100 and 50, and 50 is below the minimum of
    // 60. The second payment gives up 10, which makes 100, 90 and 60. The last row adds them up.
    QCOMPARE(tableRows(page), (QStringList{"1|100.00|0.00", "2|90.00|0.00", "3|60.00|0.00", "Total|250.00|0.00"}));
    QCOMPARE(dealAmountText(page), QStringLiteral("250.00"));
    auto* fields = page->findChild<PaymentFieldListView*>(QStringLiteral("PaymentTooltip"));
    QVERIFY(fields);
    AbstractPaymentFieldView* account = fields->getPaymentFieldViewByName(QStringLiteral("account"));
    QVERIFY(account && account->isReadOnly());
    QCOMPARE(account->value(), QStringLiteral("18"));

    if (offered) {
        // Prechecks are plain print, one for each of the three planned payments; nothing goes to
        // the fiscal printer.
        emit page->secondButtonClicked();
        QCOMPARE(m_receipts->plainTexts().size(), 3);
        QVERIFY(m_receipts->fiscalTexts().isEmpty());
        // Only the check is stored.
        QCOMPARE(m_run->fixture.payments().size(), 1);
    }

    // "Back" returns to the amounts as they were.
    emit page->leftButtonClicked();
    auto* amounts = dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>());
    QVERIFY(amounts);
    QCOMPARE(amounts->dealAmountSpinBox()->value(), 250.0);
    QCOMPARE(amounts->maxPaymentAmountSpinBox()->value(), 100.0);
}

void TestDravikScheme::confirmationPageShowsEveryFigure_data()
{
    QTest::addColumn<double>("deal");
    QTest::addColumn<double>("limit");
    // Counts the table's rows with the total row, which is there only when the deal has more than
    // one payment. So 250 at a limit of 100 gives three payments and four rows.
    QTest::addColumn<int>("rows");

    QTest::newRow("three payments") << 250.0 << 100.0 << 4;
    // 10070 is 100 payments of 100 and one of 70, which is above the minimum and needs no shift.
    // With the total that makes 102 rows.
    QTest::newRow("a 101st payment") << 10070.0 << 100.0 << 102;
    // The provider's maximum of 20000 with its commission taken off.
    QTest::newRow("the largest payment") << 19607.84 << 19607.84 << 1;
}

DialogWidget* TestDravikScheme::shownConfirmation(double deal, double limit)
{
    // The extra image field is given no value, so the confirmation has to show its text for a file
    // not chosen.
    const Provider provider = withField(dealProvider(2, 5), QStringLiteral("passport"), QStringLiteral("image"));
    DialogWidget* page = confirmation(deal, limit, provider);
    if (!page)
        return nullptr;
    page->resize(1000, 700);
    page->show();
    // Column widths and row positions hold once the window has been laid out and shown, so the
    // page is handed out only after it is exposed; otherwise the caller gets null.
    return QTest::qWaitForWindowExposed(page, TestSupport::untilTheTestTimesOut) ? page : nullptr;
}

void TestDravikScheme::confirmationPageShowsEveryFigure()
{
    QFETCH(double, deal);
    QFETCH(double, limit);
    QFETCH(int, rows);
    QTranslator language;
    QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&language);
    // The guard runs on each way out, also when a QVERIFY returns early, because other tests
    // compare English texts and would fail with the translation still installed.
    const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });
    DialogWidget* page = shownConfirmation(deal, limit);
    QVERIFY(page);

    // Every amount, the total and the headers whole, in a table as high as
    // its rows; the page scrolls instead.
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("tableView"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Сумма (руб.)"));
    // A cell keeps a margin on both sides of its text. The text's width plus this padding has to
    // fit the column, or the figure would be cut short with dots.
    const int padding = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 2;
    for (int column = 0; column < table->columnCount(); ++column) {
        const int width = table->columnWidth(column);
        const QString header = table->horizontalHeaderItem(column)->text();
        QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(header) + padding <= width,
                 qPrintable(header));
        for (int row = 0; row < rows; ++row) {
            const QString text = table->item(row, column)->text();
            QVERIFY2(table->fontMetrics().horizontalAdvance(text) + padding <= width, qPrintable(text));
        }
    }
    // A maximum of 0 means that the table has nothing to scroll. The next check then asks that the
    // lower edge of the last row lies inside the visible area.
    QCOMPARE(table->verticalScrollBar()->maximum(), 0);
    QVERIFY(table->viewport()->height() >= table->rowViewportPosition(rows - 1) + table->rowHeight(rows - 1));
    // With several payments the last row is the total; with a single one it is that payment,
    // numbered 1.
    QCOMPARE(table->item(rows - 1, 0)->text(), rows > 1 ? QStringLiteral("Итого") : QStringLiteral("1"));
}

void TestDravikScheme::confirmationPageShowsAnImageNotChosen()
{
    QTranslator language;
    QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&language);
    const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });
    DialogWidget* page = shownConfirmation(250, 100);
    QVERIFY(page);

    // "File not chosen" fits the image's box, on as many lines as it needs.
    auto* preview = page->findChild<QLabel*>(QStringLiteral("preview"));
    QVERIFY(preview);
    QCOMPARE(preview->text(), QStringLiteral("Файл не выбран"));
    const QRect box = preview->contentsRect();
    // The text is measured with the label's own wrapping. Without the flag a wrapped label would
    // be judged as one long line and fail although it fits.
    const int flags = Qt::AlignCenter | (preview->wordWrap() ? Qt::TextWordWrap : 0);
    // The rectangle may come out larger than the box it is given, which is how a text that does
    // not fit shows itself in the check below.
    const QRect needed = preview->fontMetrics().boundingRect(box, flags, preview->text());
    QVERIFY2(box.contains(needed), qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                                  .arg(needed.width())
                                                  .arg(needed.height())
                                                  .arg(box.width())
                                                  .arg(box.height())));
}

void TestDravikScheme::testPayment_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("rowsAfter");

    // The test payment takes the minimum of 60 out of the deal, so 250 becomes 190, shown as 100
    // and 90. A time-out or an abort counts as paid too, since the payment is stored and may still
    // go through; only a refusal by the gateway leaves the deal at 250.
    const QStringList reduced{"1|100.00|0.00", "2|90.00|0.00", "Total|190.00|0.00"};
    const QStringList unchanged{"1|100.00|0.00", "2|90.00|0.00", "3|60.00|0.00", "Total|250.00|0.00"};
    QTest::newRow("complete") << QStringLiteral("complete") << reduced;
    QTest::newRow("time-out") << QStringLiteral("time-out") << reduced;
    QTest::newRow("abort") << QStringLiteral("abort") << reduced;
    QTest::newRow("error") << QStringLiteral("error") << unchanged;
}

void TestDravikScheme::testPayment()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, rowsAfter);
    DialogWidget* page = confirmation(250, 100);
    QVERIFY(page);
    GatewayStandIn* gateway = m_run->fixture.gateway();
    if (outcome == QLatin1String("complete"))
        gateway->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    else if (outcome == QLatin1String("error"))
        gateway->payAnswer = {PaymentStateCode::PsPayError, QStringLiteral("Limit exceeded"), {}};
    // Unanswered, the test payment's polls run out at once; an aborted one
    // would reach its end as soon, were it still followed.
    std::optional<QuickPolls> quickPolls;
    if (outcome == QLatin1String("time-out") || outcome == QLatin1String("abort"))
        quickPolls.emplace();

    emit page->rightButtonClicked();
    // A second press while it runs pays nothing more.
    emit page->rightButtonClicked();
    // The main button of the form left behind must not pay the deal either while the test payment
    // runs. Two stored payments are then right: the check and the test payment.
    emit page->buttonClicked();
    QCOMPARE(m_run->fixture.payments().size(), 2);
    QVERIFY(m_run->fixture.payments().last().startsWith(QStringLiteral("2|0|")));
    QVERIFY(m_run->fixture.payments().last().contains(QStringLiteral("|60.00|0.00|")));
    QCOMPARE(m_receipts->registeredAmounts(), QStringList{QStringLiteral("60.00")});
    DialogWidget* wait = current<DialogWidget>();
    QVERIFY(wait && wait != page);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));
    QVERIFY(wait->isWaitState());

    // Closing the wait form is what aborts: the scheme stops following the test payment, but the
    // stored payment remains.
    if (outcome == QLatin1String("abort"))
        emit wait->closeButtonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(current<DialogWidget>() != wait, outcomeWaitMs);
    // A refusal shows the gateway's text first, and the confirmation comes back once that page is
    // closed.
    if (outcome == QLatin1String("error")) {
        DialogWidget* errorPage = current<DialogWidget>();
        QCOMPARE(errorPage->text(), QStringLiteral("Limit exceeded"));
        emit errorPage->buttonClicked();
    }
    DialogWidget* again = current<DialogWidget>();
    QCOMPARE(again->title(), QStringLiteral("Check input data"));
    QCOMPARE(tableRows(again), rowsAfter);
    // A late outcome changes nothing more: the wait form closed after all,
    // and the gateway's answer once the test payment is no longer followed.
    emit wait->closeButtonClicked();
    gateway->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    // Index 1 is the test payment. Its final state in the database shows that the late answer has
    // arrived; value() gives an empty string if the row is absent, so the wait can fail in the
    // normal way.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->fixture.payments().value(1).contains(QStringLiteral("|PsComplete|"))
                                 || m_run->fixture.payments().value(1).contains(QStringLiteral("|PsPayError|")),
                             outcomeWaitMs);
    // The state polls are given time to come round once more, so a late reaction of the scheme
    // would show in the checks that follow.
    QVERIFY(statePollsCameRound(PaymentStateChecker::pollInterval()));
    QCOMPARE(current<DialogWidget>(), again);
    QCOMPARE(tableRows(again), rowsAfter);
    QCOMPARE(m_run->finished.count(), 0);
}

void TestDravikScheme::testPaymentNeedsTwoMinimums_data()
{
    QTest::addColumn<double>("deal");
    QTest::addColumn<bool>("runs");

    // The minimum is 60, and after the test payment the rest must still be payable. 120 leaves
    // exactly 60, while 119.99 would leave 59.99, so there the press does nothing.
    QTest::newRow("twice the minimum") << 120.0 << true;
    QTest::newRow("just below") << 119.99 << false;
}

void TestDravikScheme::testPaymentNeedsTwoMinimums()
{
    QFETCH(double, deal);
    QFETCH(bool, runs);
    DialogWidget* page = confirmation(deal, 100);
    QVERIFY(page);
    // Unanswered, the test payment's polls run out at once.
    QuickPolls quickPolls;
    emit page->rightButtonClicked();
    QCOMPARE(m_run->fixture.payments().size(), runs ? 2 : 1);
    // When the test payment runs, the wait form replaces the confirmation; when it is refused, the
    // same confirmation stays.
    QCOMPARE(current<DialogWidget>() != page, runs);
    if (runs) {
        QTRY_COMPARE_WITH_TIMEOUT(tableRows(current<DialogWidget>()), QStringList{QStringLiteral("1|60.00|0.00")},
                                  outcomeWaitMs);
    }
}

void TestDravikScheme::endAfterTestPayment_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("receiptPrinted");
    // Names the way the run is left and picks the branch in the test: "close", "back and close",
    // "pay" or "stop".
    QTest::addColumn<QString>("end");

    QTest::newRow("closed on the confirmation") << "complete" << true << "close";
    QTest::newRow("closed, its receipt not printed") << "complete" << false << "close";
    QTest::newRow("closed on the amount page") << "complete" << true << "back and close";
    QTest::newRow("closed after the gateway refused it") << "error" << true << "close";
    QTest::newRow("refused and its receipt not printed") << "error" << false << "close";
    QTest::newRow("deal paid, the test receipt not printed") << "complete" << false << "pay";
    QTest::newRow("stopped, then a new run") << "complete" << true << "stop";
}

void TestDravikScheme::endAfterTestPayment()
{
    QFETCH(QString, outcome);
    QFETCH(bool, receiptPrinted);
    QFETCH(QString, end);
    DialogWidget* page = confirmation(250, 100);
    QVERIFY(page);
    m_run->fixture.gateway()->payAnswer = outcome == QLatin1String("error")
        ? GatewayStandIn::Answer{PaymentStateCode::PsPayError, QStringLiteral("Limit exceeded"), {}}
        : GatewayStandIn::Answer{PaymentStateCode::PsComplete, QString(), {}};
    // Removing this template makes printing fail without touching the payment, which is still
    // stored.
    const QString templatePath = QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/check_payment.tmp"));
    if (!receiptPrinted)
        QVERIFY(QFile::remove(templatePath));

    // The test payment moves money: stored, its receipt handed out (or not).
    QVERIFY(press(page, "pushButtonRight"));
    QCOMPARE(m_run->fixture.payments().size(), 2);
    QCOMPARE(m_receipts->registeredAmounts().size(), receiptPrinted ? 1 : 0);
    DialogWidget* wait = current<DialogWidget>();
    QVERIFY(wait && wait != page);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));
    QTRY_VERIFY_WITH_TIMEOUT(current<DialogWidget>() != wait, outcomeWaitMs);
    if (outcome == QLatin1String("error")) {
        QCOMPARE(current<DialogWidget>()->text(), QStringLiteral("Limit exceeded"));
        QVERIFY(press(current<DialogWidget>(), "pushButtonMain"));
    }
    DialogWidget* again = current<DialogWidget>();
    QCOMPARE(again->title(), QStringLiteral("Check input data"));

    if (end == QLatin1String("stop")) {
        // The operator starts another payment: nothing ends this run any more.
        QVERIFY(m_run->scheme->stopWithSubProcesses());
        bool passed = false;
        // The zero timer makes the event loop turn, so an end of the run that was only queued by
        // the stop would be delivered before the check for it.
        QTimer::singleShot(0, this, [&passed] { passed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(passed, TestSupport::untilTheTestTimesOut);
        QVERIFY(m_run->finished.isEmpty());
        // The next run on the same object moved no money: its close ends it
        // without success.
        PaymentWidget* fields = fieldsPage(dealProvider());
        QVERIFY(fields);
        QVERIFY(press(fields, "pushButtonClose"));
        // One signal in all: the stopped run has added none, and the success of its test payment
        // is not carried over to this run.
        QCOMPARE(m_run->finished.count(), 1);
        QCOMPARE(m_run->finished.first().first().toBool(), false);
        return;
    }
    if (end == QLatin1String("close")) {
        QVERIFY(press(again, "pushButtonClose"));
    } else if (end == QLatin1String("back and close")) {
        QVERIFY(press(again, "pushButtonLeft"));
        QVERIFY(dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>()));
        QVERIFY(press(current<PaymentWidget>(), "pushButtonClose"));
    } else {
        // The template is put back so that the deal's own receipts can print. The remaining 190 is
        // paid as two payments, which gives four stored rows with the check and the test payment,
        // and two receipts, as the test payment had none.
        QVERIFY(writeFile(templatePath, SchemeFixture::receiptTemplate().toUtf8()));
        QVERIFY(press(again, "pushButtonMain"));
        QCOMPARE(m_run->fixture.payments().size(), 4);
        QCOMPARE(m_receipts->registeredAmounts().size(), 2);
    }

    // However it ends, the run moved money: with success, once its
    // receipts are told.
    if (!receiptPrinted) {
        DialogWidget* notice = current<DialogWidget>();
        QCOMPARE(notice->title(), QStringLiteral("Receipt not printed"));
        QCOMPARE(notice->text(), QStringLiteral("The payment is stored, but its receipt was not printed: the receipt "
                                                "template is missing or cannot be read. The receipt stays due: open the "
                                                "payment in today's payments or in the notice above them and press "
                                                "\"Print the receipt\"; the button is there once the gateway has made "
                                                "the payment."));
        // The end of the run is held back until the operator has closed the notice, so a receipt
        // still due cannot go unnoticed.
        QVERIFY(m_run->finished.isEmpty());
        QVERIFY(press(notice, "pushButtonMain"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, outcomeWaitMs);
    // Success means that money was moved in this run, not that the gateway accepted it: the rows
    // with a refused test payment expect true as well.
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestDravikScheme::payStoresDealOnce()
{
    DialogWidget* page = confirmation(250, 100);
    QVERIFY(page);
    emit page->buttonClicked();
    // Both buttons go dead with the first press. The signals emitted next bypass the buttons, so
    // they test that the scheme itself refuses a second payment.
    QVERIFY(!page->isButtonEnable());
    QVERIFY(!page->isRightButtonEnable());
    emit page->buttonClicked();
    emit page->rightButtonClicked();

    const QStringList stored = m_run->fixture.payments();
    QCOMPARE(stored.size(), 4);
    QVERIFY(stored.at(1).startsWith(QStringLiteral("2|0|PsPrepared|100.00|0.00|")));
    QVERIFY(stored.at(2).startsWith(QStringLiteral("3|0|PsPrepared|90.00|0.00|")));
    QVERIFY(stored.at(3).startsWith(QStringLiteral("4|0|PsPrepared|60.00|0.00|")));
    // One fiscal receipt for each payment, in the order of storing; the online check gets none.
    QCOMPARE(m_receipts->registeredAmounts(),
             (QStringList{QStringLiteral("100.00"), QStringLiteral("90.00"), QStringLiteral("60.00")}));
    QCOMPARE(m_receipts->fiscalTexts().size(), 3);
    // Closing now does not undo the stored deal.
    emit page->closeButtonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, outcomeWaitMs);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestDravikScheme::failedStoreEndsRun_data()
{
    QTest::addColumn<QString>("button");
    // Counts the rows the database still takes, the check included. With 2, the check and the
    // first payment stand and the second payment fails. For the deal, the receipts printed are
    // thus one fewer than this number.
    QTest::addColumn<int>("storable");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<QString>("message");
    // Payments that stand are paid: the run ends with success.
    QTest::addColumn<bool>("endsWell");

    const QString nothingStored = QStringLiteral("Payment was not stored");
    QTest::newRow("first payment of the deal") << QStringLiteral("pay") << 1 << 0 << nothingStored << false;
    // The payments that stand are named: printed and on their way, they must
    // not be paid again.
    QTest::newRow("second payment of the deal")
        << QStringLiteral("pay") << 2 << 1
        << QStringLiteral("Payment 2 of 3 was not stored.\n"
                          "Stored, printed and being sent to the provider: No. 2 (100.00 RUB). "
                          "Do not take them again.\n"
                          "Not paid: 150.00 RUB.")
        << true;
    // Payments 2 and 3 stand with 100 and 90, so of the 250 the operator is told that 60 is not
    // paid. The numbers are those of the stored rows, while "3 of 3" counts within the deal.
    QTest::newRow("third payment of the deal")
        << QStringLiteral("pay") << 3 << 2
        << QStringLiteral("Payment 3 of 3 was not stored.\n"
                          "Stored, printed and being sent to the provider: No. 2 (100.00 RUB), No. 3 (90.00 RUB). "
                          "Do not take them again.\n"
                          "Not paid: 60.00 RUB.")
        << true;
    QTest::newRow("test payment") << QStringLiteral("test") << 1 << 0 << nothingStored << false;
}

void TestDravikScheme::failedStoreEndsRun()
{
    QFETCH(QString, button);
    QFETCH(int, storable);
    QFETCH(int, receipts);
    QFETCH(QString, message);
    QFETCH(bool, endsWell);
    DialogWidget* page = confirmation(250, 100);
    QVERIFY(page);
    // The check is stored already; the rows after it fail.
    QVERIFY(m_run->fixture.refuseNewPayments(storable));
    if (button == QLatin1String("pay"))
        emit page->buttonClicked();
    else
        emit page->rightButtonClicked();

    QCOMPARE(m_receipts->fiscalTexts().size(), receipts);
    DialogWidget* errorPage = current<DialogWidget>();
    QVERIFY(errorPage && errorPage != page);
    QCOMPARE(errorPage->text(), message);
    // The error page offers its main button alone, with no way back to the amounts from which the
    // deal could be paid a second time.
    QVERIFY(!errorPage->leftButtonIsVisible() && !errorPage->rightButtonIsVisible());
    // Nothing tries the deal again.
    const int failures = m_run->fixture.log().filter(QStringLiteral("was not stored")).size();
    emit page->buttonClicked();
    emit page->rightButtonClicked();
    QCOMPARE(m_run->fixture.payments().size(), storable);
    // The database refuses new rows, so the number of payments would stay the same even if the
    // scheme tried again. An unchanged count of log lines is what shows that it did not.
    QCOMPARE(m_run->fixture.log().filter(QStringLiteral("was not stored")).size(), failures);
    QCOMPARE(current<DialogWidget>(), errorPage);
    emit errorPage->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, outcomeWaitMs);
    QCOMPARE(m_run->finished.first().first().toBool(), endsWell);
    // Ending the run prints nothing further for the payments that stand.
    QCOMPARE(m_receipts->fiscalTexts().size(), receipts);
}

void TestDravikScheme::noPaymentOfCommissionAlone()
{
    // No provider minimum and a commission of at least 5: a test payment of
    // the minimum would pay the provider nothing.
    Provider provider = dealProvider(0, 5);
    provider.minAmount = 0;
    DialogWidget* page = confirmation(250, 100, provider);
    QVERIFY(page);
    QVERIFY(!page->rightButtonIsVisible());
    // The button is hidden, but the signal is emitted all the same to show that the scheme refuses
    // by itself. Only the check is stored.
    emit page->rightButtonClicked();
    QCOMPARE(m_run->fixture.payments().size(), 1);

    raiseBalance();
    emit page->buttonClicked();
    const QStringList stored = m_run->fixture.payments();
    QCOMPARE(stored.size(), 4);
    // With no minimum the last payment may be 50, so the deal is cut into 100, 100 and 50 without
    // the shift to 90 and 60. Each payment bears the least commission of 5.
    QVERIFY(stored.at(1).startsWith(QStringLiteral("2|0|PsPrepared|100.00|5.00|")));
    QVERIFY(stored.at(2).startsWith(QStringLiteral("3|0|PsPrepared|100.00|5.00|")));
    QVERIFY(stored.at(3).startsWith(QStringLiteral("4|0|PsPrepared|50.00|5.00|")));
}

void TestDravikScheme::notEnoughMoneyStoresNothing()
{
    // The spy is attached before the press because the refusal is reported by a signal of the
    // gateway during it.
    QSignalSpy refused(m_run->fixture.gateway(), &GatewayStandIn::paymentResultError);
    DialogWidget* page = confirmation(1000.01, 500);
    QVERIFY(page);
    emit page->buttonClicked();
    QCOMPARE(refused.count(), 1);
    QCOMPARE(m_run->fixture.payments().size(), 1);
    // A refusal for lack of money is no end: the same form stays, with its button live, so that
    // the operator can pay after topping up.
    QCOMPARE(current<DialogWidget>(), page);
    QVERIFY(page->isButtonEnable());

    // With the money there, the same page pays.
    raiseBalance();
    emit page->buttonClicked();
    // The check and three payments: 1000.01 at a limit of 500 would leave a last payment of 0.01,
    // so it is cut into 500.00, 440.01 and 60.00.
    QCOMPARE(m_run->fixture.payments().size(), 4);
}

void TestDravikScheme::payNeedsAcceptableAmounts()
{
    DialogWidget* page = confirmation(250, 100);
    QVERIFY(page);
    // Back on the amount page the operator types what the editor would
    // still correct; the confirmation left behind pays nothing meanwhile.
    emit page->leftButtonClicked();
    auto* amounts = dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>());
    QVERIFY(amounts);
    // The text is put straight into the spin box's line edit, as typing would do. Setting the
    // value instead would bring it into range and hide the state being tested.
    auto* typed = amounts->dealAmountSpinBox()->findChild<QLineEdit*>();
    QVERIFY(typed);
    // 7 is below the minimum but could be the start of 70, so the editor leaves it standing while
    // the page must already refuse to go on.
    typed->setText(QStringLiteral("7"));
    QVERIFY(!amounts->isButtonEnable());
    emit page->buttonClicked();
    emit page->rightButtonClicked();
    QCOMPARE(m_run->fixture.payments().size(), 1);
    QVERIFY(m_receipts->fiscalTexts().isEmpty());

    typed->setText(QStringLiteral("70"));
    QVERIFY(amounts->isButtonEnable());
    emit amounts->buttonClicked();
    DialogWidget* again = current<DialogWidget>();
    // 70 lies between the minimum and the limit of 100, so it is a single payment and the table
    // has no total row.
    QCOMPARE(tableRows(again), QStringList{QStringLiteral("1|70.00|0.00")});
    emit again->buttonClicked();
    QCOMPARE(m_receipts->registeredAmounts(), QStringList{QStringLiteral("70.00")});
}

void TestDravikScheme::receiptPlaceholders()
{
    // The placeholders are written in mixed case on purpose, as in AMOUNTNUM, commissionnum and
    // Time: they are matched without regard to case. The names agreement and Agreement_Date are
    // filled from fields of the provider.
    const QString templateText = QStringLiteral(
        "amount=%%AMOUNTNUM%%\ncommission=%%commissionnum%%\ntoPay=%%toPayNum%%\ndate=%%date%%\n"
        "time=%%Time%%\naccount=%%account%%\ncode=%%code%%\nagreement=%%agreement%%\n"
        "agreementDate=%%Agreement_Date%%\n");
    QSaveFile file(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/p100_check_payment.tmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(templateText.toUtf8());
    QVERIFY(file.commit());
    Provider provider = dealProvider();
    // Two percent of a deal of 100 is 2, which is added on top: the receipt shows 102.00 in all,
    // 2.00 commission and 100.00 to pay.
    provider.commission.percent = 2;
    provider = withField(provider, QStringLiteral("agreement"), QStringLiteral("text"), QStringLiteral("A-77"));
    provider = withField(provider, QStringLiteral("agreement_date"), QStringLiteral("text"), QStringLiteral("01.02.2026"));
    m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(),
                                           {Attribute(QStringLiteral("Receipt code"), QStringLiteral("K-9")),
                                            Attribute(QStringLiteral("_hidden"), QStringLiteral("x"))}};

    SplitPaymentWidget* amounts = amountPage(provider, QStringLiteral("4561261212345467"));
    QVERIFY(amounts);
    amounts->dealAmountSpinBox()->setValue(100);
    emit amounts->buttonClicked();
    emit current<DialogWidget>()->buttonClicked();

    QCOMPARE(m_receipts->fiscalTexts().size(), 1);
    const QStringList lines = m_receipts->fiscalTexts().first().split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("amount=102.00"));
    QCOMPARE(lines.at(1), QStringLiteral("commission=2.00"));
    QCOMPARE(lines.at(2), QStringLiteral("toPay=100.00"));
    // The day the payment was stored on, whenever the receipt came out.
    const QDate stored = m_run->fixture.db()->findPaymentById(2, operatorId).postDate.date();
    QVERIFY(stored.isValid());
    QCOMPARE(lines.at(3), QStringLiteral("date=") + stored.toString(QStringLiteral("dd MMMM yyyy")));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("time=")));
    // The account has the form of a card number, so the receipt must print it masked. The next
    // check makes sure that masking changed it at all.
    QCOMPARE(lines.at(5), QStringLiteral("account=") + Utillity::getMaskedCardNumber(QStringLiteral("4561261212345467")));
    QVERIFY(lines.at(5) != QStringLiteral("account=4561261212345467"));
    // Printed before the gateway answered: no code yet.
    QCOMPARE(lines.at(6), QStringLiteral("code="));
    QCOMPARE(lines.at(7), QStringLiteral("agreement=A-77"));
    QCOMPARE(lines.at(8), QStringLiteral("agreementDate=01.02.2026"));

    // A copy once the gateway has answered carries its printable values.
    const qlonglong paid = 2;
    // The copy can carry the code only after the gateway's answer has been stored, so the state of
    // payment 2 is awaited first.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->fixture.payments().at(1).startsWith(QStringLiteral("2|0|PsComplete|")), outcomeWaitMs);
    Payment copy;
    copy.ptId = paid;
    copy.userId = operatorId;
    // The amount given for a copy includes the commission: 100 and 2 make 102. The code is not
    // given, so the copy has to take it from the stored payment.
    copy.amount = 102;
    copy.commission = 2;
    QVERIFY(m_run->scheme->copyRecipe(copy, false));
    // The value prints as its caption and text. The two line feeds right behind it show that the
    // attribute "_hidden" was left out, as it would have stood there.
    QVERIFY(m_receipts->plainTexts().last().contains(QStringLiteral("code=Receipt code: K-9\n\n")));
}

void TestDravikScheme::receiptFiguresAddUp_data()
{
    QTest::addColumn<double>("dealerRate");
    QTest::addColumn<double>("deal");
    QTest::newRow("rate 1") << 1.0 << 100.0;
    // Converted back from the gateway currency the figures fall between
    // cents: each is rounded through cents once, and the to-pay figure is
    // what the other two leave.
    QTest::newRow("rate 0.7") << 0.7 << 100.0;
    QTest::newRow("rate 1.37") << 1.37 << 333.33;
}

void TestDravikScheme::receiptFiguresAddUp()
{
    QFETCH(double, dealerRate);
    QFETCH(double, deal);
    QSaveFile file(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/p100_check_payment.tmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Puts the three figures on one line, so that splitting at the bar gives them in a fixed
    // order.
    file.write("%%amountNum%%|%%commissionNum%%|%%toPayNum%%");
    QVERIFY(file.commit());
    Provider provider = dealProvider();
    provider.commission.percent = 2;
    provider.rate.dealerRate = dealerRate;
    // A rate below 1 makes the amount in the gateway currency larger than the deal, so the balance
    // is raised before paying.
    raiseBalance();

    SplitPaymentWidget* amounts = amountPage(provider, QStringLiteral("4561261212345467"));
    QVERIFY(amounts);
    amounts->dealAmountSpinBox()->setValue(deal);
    emit amounts->buttonClicked();
    emit current<DialogWidget>()->buttonClicked();

    QCOMPARE(m_receipts->fiscalTexts().size(), 1);
    const QStringList figures = m_receipts->fiscalTexts().first().split(QLatin1Char('|'));
    QCOMPARE(figures.size(), 3);
    // A copy prints the stored figures, kept in the gateway currency to the
    // cent: the receipt converts amount and commission with the rate, each
    // rounded to cents once, and the to-pay figure is what the other two
    // leave.
    const QString row = m_run->fixture.payments().value(1);
    Payment copy;
    copy.ptId = 2;
    copy.userId = operatorId;
    copy.commission = row.section(QLatin1Char('|'), 4, 4).toDouble();
    // Column 3 holds the amount without commission, so the commission from column 4 is added to
    // get the whole amount a copy expects.
    copy.amount = row.section(QLatin1Char('|'), 3, 3).toDouble() + copy.commission;
    // Absent columns convert to 0, and 0 is not above 0, so an absent or unreadable row fails here
    // and is printed in the message.
    QVERIFY2(copy.amount > copy.commission, qPrintable(row));
    QVERIFY(m_run->scheme->copyRecipe(copy, false));
    const QStringList copied = m_receipts->plainTexts().last().split(QLatin1Char('|'));
    QCOMPARE(copied.size(), 3);
    // The receipt figure is the stored one times the rate. If 100.00 at rate 0.7 is kept as
    // 142.86, the product is 100.002 and prints as 100.00.
    QCOMPARE(copied.at(0), Utillity::toAmountText(copy.amount * dealerRate));
    QCOMPARE(copied.at(1), Utillity::toAmountText(copy.commission * dealerRate));
    for (const QStringList& printed : {figures, copied}) {
        // Compared in whole cents, because sums of decimal fractions held as doubles need not be
        // exactly equal. This holds for the first receipt and for the copy.
        QCOMPARE(Utillity::toCents(printed.at(0).toDouble()),
                 Utillity::toCents(printed.at(1).toDouble()) + Utillity::toCents(printed.at(2).toDouble()));
    }
}

void TestDravikScheme::imageFields()
{
    QSharedPointer<FakeImageInput> imageInput(new FakeImageInput);
    imageInput->folder = m_run->fixture.documents();
    // Registered under the name by which the scheme asks for it when an image field is edited; the
    // host records that name as a started subprocess.
    InstanceHolder::instance()->put(QStringLiteral("input_image"), imageInput);
    const QString foreign = QDir(m_run->fixture.documents()).filePath(QStringLiteral("foreign.png"));
    const QString nested = QDir(m_run->fixture.documents()).filePath(QStringLiteral("sub/nested.png"));
    QVERIFY(writeFile(foreign));
    QVERIFY(writeFile(nested));

    // The type is spelled "Image" here and "image" in shownConfirmation(); both must give an image
    // field.
    PaymentWidget* page = fieldsPage(withField(dealProvider(), QStringLiteral("passport"), QStringLiteral("Image")));
    auto* image = qobject_cast<ImagePaymentFieldView*>(
        page->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("passport")));
    QVERIFY(image);
    emit image->editImageField(QStringLiteral("passport"), QStringLiteral("Passport"));
    QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("input_image")});
    QTRY_VERIFY_WITH_TIMEOUT(!image->value().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(imageInput->inputs.first(), (QVariantMap{{QStringLiteral("fieldName"), QStringLiteral("passport")},
                                                      {QStringLiteral("imageCaption"), QStringLiteral("Passport")},
                                                      {QStringLiteral("type"), QStringLiteral("input_image")}}));
    const QString made = image->value();
    QVERIFY(QFile::exists(made));
    // The path has to reach the provider's field as well as the editor, since the payment is made
    // from the provider's values.
    QCOMPARE(m_run->scheme->provider().fields.fieldValue(QStringLiteral("passport")), made);

    // Files the image input did not make in this run, or not directly in
    // documents, stay; the field is cleared all the same.
    for (const QString& kept : {foreign, nested}) {
        // The path is put into the field by hand, so there is something to clear, but the image
        // input did not make this file.
        image->setImageFieldValue(kept);
        emit image->removeImageField(QStringLiteral("passport"), kept);
        QVERIFY(QFile::exists(kept));
        QCOMPARE(image->value(), QString());
    }
    // This file was made by the image input in this run and lies directly in the documents folder,
    // so removing it from the field deletes it from disk too.
    emit image->removeImageField(QStringLiteral("passport"), made);
    QVERIFY(!QFile::exists(made));
    QCOMPARE(image->value(), QString());
}

void TestDravikScheme::prefilledFieldsAndDuplicate()
{
    // Given before the run starts, so that the page opens filled. The number 18 arrives as the
    // text "18", and a key that names no field is ignored.
    m_run->scheme->setInputData(QVariantMap{{QStringLiteral("account"), 18}, {QStringLiteral("unknown"), 1}});
    PaymentWidget* page = fieldsPage(dealProvider());
    QCOMPARE(page->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->value(),
             QStringLiteral("18"));
    // The prefilled account passes the same check as a typed one, so the operator can go on
    // without touching the field.
    QVERIFY(page->isButtonEnable());

    QVERIFY(!m_run->scheme->repeatPayment(Payment()));
    // Repeating is not supported and returns false, while duplicating opens a fresh form in place
    // of the present one and does not end the run.
    QVERIFY(m_run->scheme->duplicatePayment(Payment()));
    QVERIFY(current<PaymentWidget>() != page);
    QCOMPARE(m_run->finished.count(), 0);
}

QTEST_MAIN(TestDravikScheme)

#include "tst_dravikscheme.moc"
