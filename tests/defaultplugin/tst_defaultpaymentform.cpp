#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/filedialoganswer.h>
#include <support/pdfpages.h>

#include <default/defaultpaymentscheme.h>

#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/doublespinboxfieldsview.h>
#include <forms/dialogwidget.h>
#include <forms/fieldview.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/transparentwidget.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Images come on the event loop, late on a busy machine.
const int imageWaitMs = TestSupport::untilTheTestTimesOut;

// Finds the field by the fixed name "passport", so a test has to add its image field under that
// name. The result is null when the field is shown by another kind of view.
ImagePaymentFieldView* imageField(PaymentWidget* form)
{
    return qobject_cast<ImagePaymentFieldView*>(
        form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("passport")));
}

// Makes a picture that can really be decoded, which the real image input needs to build its PDF.
// QImage::save() takes the format from the suffix of the path.
bool writeImage(const QString& path)
{
    // Neither QImage::save() nor QFile::open() creates missing folders, so the parent path is made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path);
}

// Writes five bytes that are no picture. That is enough where a test only asks whether the file
// still exists.
bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("image") == 5;
}

} // namespace

// The payment form of the default scheme: the amount editor between the
// limits, the buttons, the precheck and the image fields.
class TestDefaultPaymentForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, and cleanup() after it,
    // also when the test has failed. No row sees the settings, payments or files of the one
    // before.
    void init();
    void cleanup();

    void limitsCarryTheCommission();
    void amountAndToPay_data();
    void amountAndToPay();
    void providerCurrencyTexts();
    void header_data();
    void header();
    void buttons_data();
    void buttons();
    void precheckSetting_data();
    void precheckSetting();
    void precheckAndCorrect();
    void precheckOfACheckedPayment();
    void precheckOfARepeatKeepsTheAmount();
    void precheckNeedsTheBalance();
    void imageFromTheImageInput();
    void imageInputFailureKeepsTheValue();
    void imageRemoval_data();
    void imageRemoval();
    void whatIsPaidIsWhatIsShown_data();
    void whatIsPaidIsWhatIsShown();
    void otherEditorShowsTheExactFigure_data();
    void otherEditorShowsTheExactFigure();
    void keyboardWalksTheFormInItsOrder();
    void clickIntoAMaskedFieldTakesTheDigits_data();
    void clickIntoAMaskedFieldTakesTheDigits();

private:
    // The form on a view stack in an active window, as the main window shows it.
    PaymentWidget* showOnStack(const Provider& provider);

    // Null when the scheme does not start.
    PaymentWidget* start(const Provider& provider);
    // The image input the program loads from bin/plugins, in place of the stand-in.
    void useRealImageInput();
    // Looked up anew on each call, because the scheme can put up another form during a test, as it
    // does after a check.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }

    // Holds the scheme with its fixture, host and the record of printed receipts. It is empty
    // between tests.
    QScopedPointer<SchemeRun<DefaultPaymentScheme>> m_run;
    // Shared with InstanceHolder, where the scheme finds it by name. The typed pointer stays here
    // so that a test can change the folder while the scheme uses the same object.
    QSharedPointer<FakeImageInput> m_imageInput;
    // Set by showOnStack() alone, so it is null in the tests that need no window.
    QScopedPointer<TransparentWidget> m_stack;
};

void TestDefaultPaymentForm::init()
{
    // QScopedPointer::reset() builds the new object before it deletes the old one. Since cleanup()
    // has emptied the pointer, two runs are never alive together.
    m_run.reset(new SchemeRun<DefaultPaymentScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_imageInput.reset(new FakeImageInput);
    // By default the fake saves into the documents folder of this run, so it has to be set after
    // the run exists.
    m_imageInput->folder = m_run->fixture.documents();
    InstanceHolder::instance()->put(QStringLiteral("input_image"), m_imageInput);
}

void TestDefaultPaymentForm::cleanup()
{
    // The window goes first, while the scheme behind the form is still alive, and the image input
    // is let go last, after the scheme that may call it. Resetting a stack that was never made
    // does nothing.
    m_stack.reset();
    m_run.reset();
    m_imageInput.reset();
}

// The provider has to be set before start(), which builds the form from it. Changes a test makes
// to its Provider object belong before this call.
PaymentWidget* TestDefaultPaymentForm::start(const Provider& provider)
{
    m_run->scheme->setProvider(provider);
    return m_run->scheme->start() ? form() : nullptr;
}

// Needed by tests that send keys and clicks or look at the focus, since Qt gives the keyboard
// focus only inside an active window. Tests that set values or emit signals can do with start().
PaymentWidget* TestDefaultPaymentForm::showOnStack(const Provider& provider)
{
    m_stack.reset(new TransparentWidget);
    m_stack->resize(1000, 900);
    m_stack->show();
    QApplication::setActiveWindow(m_stack.data());
    // The window is active before the form is made, so the focus the form sets for itself can take
    // effect. If it does not become active the result is null, and the callers check for that.
    if (!QTest::qWaitForWindowActive(m_stack.data(), TestSupport::untilTheTestTimesOut))
        return nullptr;
    PaymentWidget* shown = start(provider);
    if (shown)
        m_stack->addToStack(shown);
    // Null as well when the scheme did not start; the stack then stays empty.
    return shown;
}

// Puts the built plug-in under the same name as the fake from init(), so the scheme finds it there
// instead. Call it before the image field is edited.
void TestDefaultPaymentForm::useRealImageInput()
{
    const QSharedPointer<QObject> imageInput = TestSupport::loadBuiltPlugin(QStringLiteral("input_image"));
    QVERIFY(imageInput);
    InstanceHolder::instance()->put(QStringLiteral("input_image"), imageInput);
}

void TestDefaultPaymentForm::limitsCarryTheCommission()
{
    // 2 % but at least 5: on 10 the minimum applies, on 1000 the percent.
    QVERIFY(start(plainProvider()));
    // 2 % of 10 is 0.20, so the minimum of 5 counts and the lower limit is 10 + 5 = 15. At the top
    // 2 % of 1000 is 20, which gives 1020.
    QCOMPARE(m_run->scheme->minAmount(), 15.0);
    QCOMPARE(m_run->scheme->maxAmount(), 1020.0);
    // A new form opens at the lower limit, not at zero.
    QCOMPARE(amountEditor(form())->amount(), 15.0);
    QCOMPARE(amountEditor(form())->toPay(), 10.0);
}

void TestDefaultPaymentForm::amountAndToPay_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("toPay");

    // The commission is reckoned on the sum to pay, not on the amount: 510 splits into 500 and 10,
    // since 2 % of 500 is 10. For 100 the percent would stay below 5, so 95 is left to pay.
    QTest::newRow("amount below the minimum") << "amount" << 3.0 << 15.0 << 10.0;
    QTest::newRow("amount, minimum commission") << "amount" << 100.0 << 100.0 << 95.0;
    QTest::newRow("amount, percent commission") << "amount" << 510.0 << 510.0 << 500.0;
    QTest::newRow("amount above the maximum") << "amount" << 5000.0 << 1020.0 << 1000.0;
    QTest::newRow("to-pay, minimum commission") << "toPay" << 95.0 << 100.0 << 95.0;
    QTest::newRow("to-pay, percent commission") << "toPay" << 500.0 << 510.0 << 500.0;
    QTest::newRow("to-pay below the minimum") << "toPay" << 1.0 << 15.0 << 10.0;
    QTest::newRow("to-pay above the maximum") << "toPay" << 2000.0 << 1020.0 << 1000.0;
}

// Sets one editor and reads both, which shows that the two follow each other in either direction.
// A value set by the program is pulled to the nearest limit: 3 becomes 15, and 5000 becomes 1020.
// Typed text is treated otherwise, see whatIsPaidIsWhatIsShown().
void TestDefaultPaymentForm::amountAndToPay()
{
    QFETCH(QString, editor);
    QFETCH(double, entered);
    QFETCH(double, amount);
    QFETCH(double, toPay);

    CommissionCalculatorView* view = amountEditor(start(plainProvider()));
    if (editor == QLatin1String("amount"))
        view->amountSpinBox()->setValue(entered);
    else
        view->toPaySpinBox()->setValue(entered);
    QCOMPARE(view->amount(), amount);
    QCOMPARE(view->toPay(), toPay);
}

void TestDefaultPaymentForm::providerCurrencyTexts()
{
    Provider provider = plainProvider();
    // The two currencies have to differ here, and the rate turns the dealer's sums into the
    // provider's.
    provider.rate.dealerCurr = 643;
    provider.rate.provCurr = 840;
    provider.rate.provRate = 0.5;
    CommissionCalculatorView* view = amountEditor(start(provider));
    view->amountSpinBox()->setValue(100);
    // findChildren() follows the order in which the children were created, so the amount editor
    // comes first and the to-pay editor second. A change of that order in the view would swap the
    // two expectations.
    const QList<FieldView*> editors = view->findChildren<FieldView*>();
    QCOMPARE(editors.size(), 2);
    // The amount of 100 times 0.5 is 50.00. After the commission of 5 there are 95 to pay, and 95
    // times 0.5 is 47.50.
    QCOMPARE(editors.at(0)->description(), QStringLiteral("50.00"));
    QCOMPARE(editors.at(1)->description(), QStringLiteral("47.50"));
}

void TestDefaultPaymentForm::header_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("hint");

    // The hint names the provider's own limits, 10 and 1000, while the amount editor works with 15
    // and 1020, the same limits with the commission added. The spaces inside the figures and
    // before the currency are no-break spaces.
    QTest::newRow("plain") << "City water" << false
                           << "Commission 2%, at least 5.00\u00a0RUB. Amount from 10.00\u00a0RUB to 1\u00a0000.00\u00a0RUB";
    // The short name of the rouble closes the commission text with its own
    // full stop: one full stop between the two texts.
    QTest::newRow("in Russian") << "City water" << true
                                << "Комиссия 2%, не менее 5.00\u00a0руб. Сумма от 10.00\u00a0руб. до 1\u00a0000.00\u00a0руб.";
    // The catalogue's name is shown as sent, not read as markup.
    QTest::newRow("markup in the name") << "<b>Water</b> & <i>heat</i>" << false
                                        << "Commission 2%, at least 5.00\u00a0RUB. Amount from 10.00\u00a0RUB to 1\u00a0000.00\u00a0RUB";
}

void TestDefaultPaymentForm::header()
{
    QFETCH(QString, name);
    QFETCH(bool, russian);
    QFETCH(QString, hint);
    QTranslator language;
    if (russian) {
        // Needs TELLARY_BUILD_DIR in the environment and the built Russian catalogue below it.
        // Without them the row fails here rather than later on an English text.
        QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
        QCoreApplication::installTranslator(&language);
    }
    Provider provider = plainProvider();
    provider.name = name;
    PaymentWidget* shown = start(provider);
    // The texts are fetched while the form is being built, so the translator can go as soon as
    // start() returns. Taking it out before the first comparison keeps a failing row from leaving
    // it installed.
    QCoreApplication::removeTranslator(&language);
    QCOMPARE(shown->commissionText(), hint);
    QCOMPARE(shown->providerName(), name);
    // With plain text set, a QLabel does not guess whether its text is markup. Comparing the
    // stored string alone would not show that, as it is the same either way.
    for (const char* label : {"providerName", "commissionText"})
        QCOMPARE(shown->findChild<QLabel*>(QLatin1String(label))->textFormat(), Qt::PlainText);
    QCOMPARE(shown->helpId(), 90);
    QVERIFY(shown->closeButtonIsVisible());
    QVERIFY(!shown->leftButtonIsVisible());
    QVERIFY(!shown->rightButtonIsVisible());
    // The text looked for holds the method's whole signature, so renaming createPaymentWidget() or
    // changing its return type breaks this line.
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[void DefaultPaymentScheme::createPaymentWidget()]")));
}

void TestDefaultPaymentForm::buttons_data()
{
    QTest::addColumn<double>("providerMinimum");
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("required field empty") << 10.0 << QString() << 100.0 << false;
    QTest::newRow("field not digits") << 10.0 << "12a" << 100.0 << false;
    QTest::newRow("valid") << 10.0 << "12" << 100.0 << true;
    // With a provider minimum of 0 an amount of 5 is eaten up by the commission and leaves 0 to
    // pay, so both buttons stay off. An amount of 6 leaves 1 to pay and turns them on.
    QTest::newRow("nothing to pay") << 0.0 << "12" << 5.0 << false;
    QTest::newRow("amount entered after the fields") << 0.0 << "12" << 6.0 << true;
}

void TestDefaultPaymentForm::buttons()
{
    QFETCH(double, providerMinimum);
    QFETCH(QString, account);
    QFETCH(double, amount);
    QFETCH(bool, enabled);

    // The second button depends on this setting, which therefore has to be there before start().
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    Provider provider = plainProvider();
    provider.minAmount = providerMinimum;
    PaymentWidget* shown = start(provider);
    // The field is filled before the amount on purpose: the button state must be worked out again
    // when the amount changes, not only when a field does.
    enter(shown, QStringLiteral("account"), account);
    amountEditor(shown)->amountSpinBox()->setValue(amount);
    QCOMPARE(shown->isButtonEnable(), enabled);
    QCOMPARE(shown->isSecondButtonEnable(), enabled);
}

void TestDefaultPaymentForm::precheckSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("shown");
    // Any whole number above zero shows the button, so 2 does the same as 1. Zero, a negative
    // number, an empty value and a text that is no number hide it.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("not a number") << "yes" << false;
}

void TestDefaultPaymentForm::precheckSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, shown);
    // Stored before start(), because the scheme decides on the button while it sets up the form.
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, setting);
    PaymentWidget* payment = start(plainProvider());
    QCOMPARE(payment->secondButtonIsVisible(), shown);
    if (shown)
        QCOMPARE(payment->secondButtonText(), QStringLiteral("Print precheck"));
}

// Walks the second button through its two states. The first click prints and locks the fields and
// the amount; the next one unlocks them and prints nothing.
void TestDefaultPaymentForm::precheckAndCorrect()
{
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    PaymentWidget* shown = start(plainProvider());
    enter(shown, QStringLiteral("account"), QStringLiteral("123456"));
    amountEditor(shown)->amountSpinBox()->setValue(100);

    // The signal is emitted directly, so the scheme gets it whatever the enabled state of the
    // button is.
    emit shown->secondButtonClicked();
    QCOMPARE(m_run->printed.count(), 1);
    const auto precheck = m_run->printed.first().first().value<PrintablePaymentReceipt>();
    // This is what tells a precheck from the receipt of a payment made.
    QVERIFY(!precheck.isFiscal);
    QCOMPARE(precheck.amount, QStringLiteral("100.00"));
    QVERIFY(precheck.text.contains(QStringLiteral("Account: 123456\n")));
    QCOMPARE(shown->secondButtonText(), QStringLiteral("Correct"));
    QVERIFY(!shown->paymentFieldListView()->isEnabled());
    QVERIFY(!amountEditor(shown)->isEnabled());
    QCOMPARE(shown->buttonText(), QStringLiteral("Pay"));
    // A precheck prints the data but stores no payment.
    QVERIFY(m_run->fixture.payments().isEmpty());

    emit shown->secondButtonClicked();
    // Still one receipt: the click on "Correct" must not print a second precheck.
    QCOMPARE(m_run->printed.count(), 1);
    QCOMPARE(shown->secondButtonText(), QStringLiteral("Print precheck"));
    QVERIFY(shown->secondButtonIsVisible());
    QVERIFY(shown->paymentFieldListView()->isEnabled());
    QVERIFY(amountEditor(shown)->isEnabled());
    QCOMPARE(shown->buttonText(), QStringLiteral("Pay"));
}

// With a provider that checks first, the form starts at "Check" without a precheck. After a
// positive answer it offers "Pay" and the precheck, and a correction takes it back to the start,
// since the answer held for the old data.
void TestDefaultPaymentForm::precheckOfACheckedPayment()
{
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    // The answer has to be set before the click that sends the check.
    m_run->fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    PaymentWidget* checking = start(checkProvider());
    // No precheck before the check.
    QVERIFY(!checking->secondButtonIsVisible());
    QCOMPARE(checking->buttonText(), QStringLiteral("Check"));
    enter(checking, QStringLiteral("account"), QStringLiteral("123456"));
    emit checking->buttonClicked();
    // The answer comes through the event loop. A second entry in the host's list means that the
    // scheme has shown the form for the checked payment.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 2, TestSupport::untilTheTestTimesOut);

    // Fetched again rather than using "checking", because the scheme has shown a form anew since
    // then.
    PaymentWidget* checked = form();
    QVERIFY(checked->secondButtonIsVisible());
    QCOMPARE(checked->secondButtonText(), QStringLiteral("Print precheck"));
    QCOMPARE(checked->buttonText(), QStringLiteral("Pay"));
    emit checked->secondButtonClicked();
    QCOMPARE(m_run->printed.count(), 1);
    QCOMPARE(checked->secondButtonText(), QStringLiteral("Correct"));

    // The corrected payment is checked again.
    emit checked->secondButtonClicked();
    QVERIFY(!checked->secondButtonIsVisible());
    QCOMPARE(checked->buttonText(), QStringLiteral("Check"));
    QVERIFY(checked->paymentFieldListView()->isEnabled());
    QVERIFY(amountEditor(checked)->isEnabled());
    // Puts the answer back to its default, so the second check does not get the positive state set
    // above.
    m_run->fixture.gateway()->checkAnswer = GatewayStandIn::Answer();
    emit checked->buttonClicked();
    // The second check stores a new payment beside the first and does not reuse it. The payment is
    // there as soon as the signal returns, so no waiting is needed.
    QCOMPARE(m_run->fixture.payments().size(), 2);
    QVERIFY(m_run->fixture.payments().last().startsWith(QStringLiteral("2|1|")));
}

// In a repeated payment the amount comes from the source payment and stays locked. "Correct" may
// therefore give back the fields but not the amount editor.
void TestDefaultPaymentForm::precheckOfARepeatKeepsTheAmount()
{
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    Provider stored = plainProvider();
    stored.fields.setFieldValue(QStringLiteral("account"), QStringLiteral("777"));
    // The scheme needs the provider with its stored field values before repeatPayment(), which
    // takes the place of start() here.
    m_run->scheme->setProvider(stored);
    Payment source;
    source.ptId = 12;
    source.userId = operatorId;
    source.amount = 100;
    QVERIFY(m_run->scheme->repeatPayment(source));
    PaymentWidget* shown = form();

    emit shown->secondButtonClicked();
    QCOMPARE(m_run->printed.count(), 1);
    QVERIFY(!m_run->printed.first().first().value<PrintablePaymentReceipt>().isFiscal);
    emit shown->secondButtonClicked();
    QVERIFY(shown->paymentFieldListView()->isEnabled());
    QVERIFY(!amountEditor(shown)->isEnabled());
}

void TestDefaultPaymentForm::precheckNeedsTheBalance()
{
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    QSignalSpy refused(m_run->fixture.gateway(), &GatewayStandIn::paymentResultError);
    PaymentWidget* shown = start(plainProvider());
    enter(shown, QStringLiteral("account"), QStringLiteral("123456"));
    // 1010 lies within the form's limits of 15 to 1020, so the refusal cannot come from them.
    amountEditor(shown)->amountSpinBox()->setValue(1010);

    emit shown->secondButtonClicked();
    QCOMPARE(refused.count(), 1);
    QVERIFY(m_run->printed.isEmpty());
    // A refused precheck leaves the form as it was: nothing is printed, the button keeps its text
    // and the fields stay open.
    QCOMPARE(shown->secondButtonText(), QStringLiteral("Print precheck"));
    QVERIFY(shown->paymentFieldListView()->isEnabled());
}

// Goes the whole way with the built plug-in: the field asks for an image, the scheme starts the
// sub-process, the operator picks a file, and the finished file lands in the field.
void TestDefaultPaymentForm::imageFromTheImageInput()
{
    useRealImageInput();
    const QDir home(m_run->fixture.home());
    const QString picked = home.filePath(QStringLiteral("picked/passport.png"));
    const QString earlier = home.filePath(QStringLiteral("documents/earlier.png"));
    QVERIFY(writeImage(picked));
    QVERIFY(touch(earlier));
    // The type is written "Image" here and "image" in the other tests; both have to give an image
    // field.
    PaymentWidget* shown = start(withField(plainProvider(), QStringLiteral("passport"), QStringLiteral("Image")));
    ImagePaymentFieldView* image = imageField(shown);
    QVERIFY(image);

    emit image->editImageField(QStringLiteral("passport"), QStringLiteral("Passport scan"));
    QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("input_image")});
    auto* edit = m_run->host.top<DialogWidget>();
    QVERIFY(edit);
    QCOMPARE(edit->title(), QStringLiteral("Passport scan"));
    // The answer has to be waiting before the button is pressed, since the press is what opens the
    // file dialog.
    answerNextFileDialog(picked);
    QVERIFY(press(edit, "pushButtonMain"));
    // The top dialog is asked for again, as the first press may have brought up another page.
    QVERIFY(press(m_run->host.top<DialogWidget>(), "pushButtonMain"));

    // A PDF of the documents folder in the field, the payment form on top again.
    const QString made = image->value();
    // Both paths go through absolutePath(), so a different spelling of the same folder does not
    // matter.
    QCOMPARE(QFileInfo(made).absolutePath(), QDir(m_run->fixture.documents()).absolutePath());
    QCOMPARE(QFileInfo(made).suffix(), QStringLiteral("pdf"));
    QCOMPARE(pdfPageCount(made), 1);
    // The windows of the sub-process are gone from the host, and the form below is the same object
    // as before, not a new one.
    QVERIFY(m_run->host.pushed.isEmpty());
    QCOMPARE(form(), shown);
    QVERIFY(m_run->fixture.log().contains(
        QStringLiteral("[virtual void DefaultPaymentScheme::finishSubProcess(bool)]\nsuccess")));

    // Removing it deletes that file only.
    emit image->removeImageField(QStringLiteral("passport"), made);
    QVERIFY(image->value().isEmpty());
    QVERIFY(!QFile::exists(made));
    QVERIFY(QFile::exists(picked));
    QVERIFY(QFile::exists(earlier));
}

void TestDefaultPaymentForm::imageInputFailureKeepsTheValue()
{
    useRealImageInput();
    // Just a path: no file is made there, because this test looks at the value of the field alone.
    const QString earlier = QDir(m_run->fixture.documents()).filePath(QStringLiteral("earlier.png"));
    PaymentWidget* shown = start(withField(plainProvider(), QStringLiteral("passport"), QStringLiteral("image"), earlier));
    emit imageField(shown)->editImageField(QStringLiteral("passport"), QStringLiteral("Passport scan"));
    // The operator closes the image input.
    QVERIFY(press(m_run->host.top<DialogWidget>(), "pushButtonClose"));
    QVERIFY(m_run->host.pushed.isEmpty());
    // Closing has to reach the scheme as a failed sub-process. The log shows that it did; without
    // this, an unchanged value could also mean that nothing had been reported yet.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->fixture.log().contains(
        QStringLiteral("[virtual void DefaultPaymentScheme::finishSubProcess(bool)]\nfailed")), imageWaitMs);
    QCOMPARE(imageField(shown)->value(), earlier);
}

void TestDefaultPaymentForm::imageRemoval_data()
{
    QTest::addColumn<QString>("madeIn");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<bool>("deleted");

    // madeIn: the folder under the writable one where the image input saves,
    // empty when it is not asked; removed: the path the field asks to remove.
    QTest::newRow("made now, in documents") << "documents" << "documents/scan_1.png" << true;
    QTest::newRow("made now, in a sub-folder of documents") << "documents/sub" << "documents/sub/scan_1.png" << false;
    QTest::newRow("made now, outside documents") << "other" << "other/scan_1.png" << false;
    QTest::newRow("in documents, not made now") << QString() << "documents/old.png" << false;
    // The link is not what the image input made, so neither the link nor the file it points to may
    // go.
    QTest::newRow("link in documents to a file made now") << "documents" << "documents/link.png" << false;
    // The same file by another spelling: with the dot-dot resolved the path is
    // documents/scan_1.png, so it counts as made now.
    QTest::newRow("made now, reached through dot-dot") << "documents" << "documents/../documents/scan_1.png" << true;
}

void TestDefaultPaymentForm::imageRemoval()
{
    QFETCH(QString, madeIn);
    QFETCH(QString, removed);
    QFETCH(bool, deleted);

    const QDir home(m_run->fixture.home());
    QVERIFY(touch(home.filePath(QStringLiteral("documents/old.png"))));
    PaymentWidget* shown = start(withField(plainProvider(), QStringLiteral("passport"), QStringLiteral("image")));
    ImagePaymentFieldView* image = imageField(shown);
    QString made;
    if (!madeIn.isEmpty()) {
        // Set before the edit signal, which makes the fake save its scan_1.png in this folder.
        m_imageInput->folder = home.filePath(madeIn);
        emit image->editImageField(QStringLiteral("passport"), QStringLiteral("Passport scan"));
        QTRY_VERIFY_WITH_TIMEOUT(!image->value().isEmpty(), imageWaitMs);
        // Kept because the path to remove can be another one, as in the row with the link.
        made = image->value();
    }
    const QString path = home.filePath(removed);
    // The link can only be made now, once the file it points to exists.
    if (removed.endsWith(QLatin1String("link.png")))
        QVERIFY(QFile::link(made, path));

    emit image->removeImageField(QStringLiteral("passport"), path);
    QVERIFY(image->value().isEmpty());
    // QFile::exists() follows links, so for link.png a true answer means that both the link and
    // its target are still there.
    QCOMPARE(!QFile::exists(path), deleted);
    if (!made.isEmpty())
        QCOMPARE(!QFile::exists(made), deleted);
    // The older file in the same folder must survive in each row, also when its neighbour is
    // deleted.
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("documents/old.png"))));
}

void TestDefaultPaymentForm::whatIsPaidIsWhatIsShown_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    // The stored payment, "toPay|commission", empty when none is stored.
    QTest::addColumn<QString>("stored");

    // Limits 15.00 to 510.00 with the commission (10 to 500 to pay), all
    // within the operator's balance.
    QTest::newRow("below the minimum") << "amount" << "0.5" << false << QString();
    QTest::newRow("above the maximum") << "amount" << "20000" << false << QString();
    QTest::newRow("nothing typed") << "amount" << QString() << false << QString();
    // 15 is 10 to pay and the minimum commission of 5. At 510 the percent takes over: 500 to pay
    // and 2 % of it, 10. For 100.55 the percent is still below 5, so 95.55 remains.
    QTest::newRow("the minimum") << "amount" << "15" << true << "10.00|5.00";
    QTest::newRow("within the limits") << "amount" << "100" << true << "95.00|5.00";
    QTest::newRow("cents") << "amount" << "100.55" << true << "95.55|5.00";
    QTest::newRow("the maximum") << "amount" << "510" << true << "500.00|10.00";
    QTest::newRow("to pay below the minimum") << "toPay" << "5" << false << QString();
    QTest::newRow("to pay above the maximum") << "toPay" << "1500" << false << QString();
    QTest::newRow("to pay within the limits") << "toPay" << "400" << true << "400.00|8.00";
}

// Types into one editor as an operator would and follows the sum to the stored payment and the
// printed receipt. A text outside the limits is neither corrected nor paid.
void TestDefaultPaymentForm::whatIsPaidIsWhatIsShown()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(QString, stored);

    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    Provider provider = plainProvider();
    // 2 % of 500 is 10, so the upper limit of the amount is 510.
    provider.maxAmount = 500;
    PaymentWidget* shown = showOnStack(provider);
    QVERIFY(shown);
    enter(shown, QStringLiteral("account"), QStringLiteral("123456"));
    CommissionCalculatorView* view = amountEditor(shown);
    QDoubleSpinBox* typedInto = editor == QLatin1String("amount") ? view->amountSpinBox() : view->toPaySpinBox();
    typedInto->setFocus();
    // Selecting all and pressing Backspace empties the editor, so the typed digits do not join the
    // amount it opened with. In the row with nothing typed it stays empty.
    typedInto->selectAll();
    QTest::keyClick(typedInto, Qt::Key_Backspace);
    QTest::keyClicks(typedInto, typed);

    // Every digit stays, and the pay buttons follow what the editors show.
    QCOMPARE(typedInto->text(), typed);
    QCOMPARE(shown->isButtonEnable(), enabled);
    QCOMPARE(shown->isSecondButtonEnable(), enabled);
    auto* pay = shown->findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
    QCOMPARE(pay->isEnabled(), enabled);
    // The message belongs to the row widget that is the direct parent of the spin box. Another
    // layer between them would make this cast fail.
    const auto* row = qobject_cast<DoubleSpinBoxFieldsView*>(typedInto->parentWidget());
    QVERIFY(row);
    QCOMPARE(row->message().isEmpty(), enabled);
    if (!enabled) {
        // The message names the limits of the editor typed into: with the commission for the
        // amount, without it for the sum to pay.
        const QString limits = editor == QLatin1String("amount") ? QStringLiteral("from 15.00 to 510.00")
                                                                 : QStringLiteral("from 10.00 to 500.00");
        QVERIFY2(row->message().contains(limits), qPrintable(row->message()));
    }

    // Leaving the editor, Enter and a click on "Pay" keep a text that cannot
    // be taken as typed; one that can shows as the amount taken.
    QTest::keyClick(typedInto, Qt::Key_Enter);
    QTest::keyClick(typedInto, Qt::Key_Tab);
    // An accepted "100" is now shown as "100.00", while a refused "20000" stays "20000" and is not
    // pulled to 510.00.
    QCOMPARE(typedInto->text(), enabled ? QString::number(typed.toDouble(), 'f', 2) : typed);
    QTest::mouseClick(pay, Qt::LeftButton);

    const QStringList payments = m_run->fixture.payments();
    // For a refused text the click on "Pay" must have had no effect: no payment, no receipt, and
    // the text still as typed.
    if (stored.isEmpty()) {
        QVERIFY2(payments.isEmpty(), qPrintable(payments.join(QLatin1Char('\n'))));
        QVERIFY(m_run->printed.isEmpty());
        QCOMPARE(typedInto->text(), typed);
        return;
    }
    QCOMPARE(payments.size(), 1);
    // Sections 3 and 4 of the stored line, counted from 0, are the sum to pay and the commission.
    // For 400 typed as the sum to pay they read "400.00|8.00".
    QCOMPARE(payments.first().section(QLatin1Char('|'), 3, 4), stored);
    const double toPay = stored.section(QLatin1Char('|'), 0, 0).toDouble();
    const double commission = stored.section(QLatin1Char('|'), 1, 1).toDouble();
    QCOMPARE(view->amount(), toPay + commission);
    QCOMPARE(view->toPay(), toPay);
    // The payment is stored at once, but its receipt is printed later from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->printed.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_run->printed.first().first().value<PrintablePaymentReceipt>().amount,
             QString::number(toPay + commission, 'f', 2));
}

void TestDefaultPaymentForm::otherEditorShowsTheExactFigure_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    // Backspaces pressed after the typing.
    QTest::addColumn<int>("erased");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<bool>("enabled");

    // Limits 15.00 to 510.00 with the commission (10 to 500 to pay); 2 %,
    // at least 5. Figures the program writes part the thousands by no-break
    // spaces. Beside an amount out of the limits the other editor shows
    // nothing and the commission no figure.
    QTest::newRow("amount above the maximum") << "amount" << "20000" << 0 << "" << "—" << false;
    QTest::newRow("amount within the limits") << "amount" << "100" << 0 << "95.00" << "5.00" << true;
    QTest::newRow("to pay above the maximum") << "toPay" << "20000" << 0 << "" << "—" << false;
    QTest::newRow("to pay just above the maximum") << "toPay" << "1500" << 0 << "" << "—" << false;
    // The figure follows the digit taken away as well.
    QTest::newRow("to pay corrected, still above") << "toPay" << "20000" << 1 << "" << "—" << false;
    QTest::newRow("to pay corrected into the limits") << "toPay" << "4000" << 1 << "408.00" << "8.00" << true;
}

void TestDefaultPaymentForm::otherEditorShowsTheExactFigure()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(QString, other);
    QFETCH(QString, commission);
    QFETCH(bool, enabled);

    Provider provider = plainProvider();
    provider.maxAmount = 500;
    PaymentWidget* shown = showOnStack(provider);
    QVERIFY(shown);
    enter(shown, QStringLiteral("account"), QStringLiteral("123456"));
    CommissionCalculatorView* view = amountEditor(shown);
    const bool amountTyped = editor == QLatin1String("amount");
    QDoubleSpinBox* typedInto = amountTyped ? view->amountSpinBox() : view->toPaySpinBox();
    // The editor that is not typed into. Its text is compared, not its value, because it has to be
    // empty beside a sum outside the limits.
    QDoubleSpinBox* counterpart = amountTyped ? view->toPaySpinBox() : view->amountSpinBox();
    typedInto->setFocus();
    typedInto->selectAll();
    QTest::keyClick(typedInto, Qt::Key_Backspace);
    QTest::keyClicks(typedInto, typed);
    for (int i = 0; i < erased; ++i)
        QTest::keyClick(typedInto, Qt::Key_Backspace);

    // Neither a limit nor a thousands space may touch the text while it is being typed.
    QCOMPARE(typedInto->text(), typed.left(typed.size() - erased));
    QCOMPARE(counterpart->text(), other);
    QCOMPARE(view->commissionText(), QStringLiteral("Commission: ") + commission);
    QCOMPARE(shown->isButtonEnable(), enabled);
    QCOMPARE(view->hasAcceptableInput(), enabled);
}

void TestDefaultPaymentForm::keyboardWalksTheFormInItsOrder()
{
    Provider provider = plainProvider();
    // Drops the provider's own fields, so the order of the walk depends on the three added here
    // alone.
    provider.fields = FieldList();
    Field account;
    account.name = QStringLiteral("account");
    account.caption = QStringLiteral("Account");
    // A field that already has a value is passed over when the form picks where to start, so the
    // focus goes to the phone.
    account.defaultValue = QStringLiteral("4321");
    provider.fields.addField(account);
    Field phone;
    phone.name = QStringLiteral("phone");
    phone.caption = QStringLiteral("Phone number");
    phone.format = QStringLiteral("(000) 000-00-00;0;_");
    provider.fields.addField(phone);
    Field note;
    note.name = QStringLiteral("note");
    note.caption = QStringLiteral("Note");
    provider.fields.addField(note);

    PaymentWidget* shown = showOnStack(provider);
    QVERIFY(shown);
    PaymentFieldListView* fields = shown->paymentFieldListView();
    auto editorOf = [fields](const QString& name) {
        return fields->getPaymentFieldViewByName(name)->findChild<QLineEdit*>();
    };
    // The focus may sit on the widget itself or on a child inside it, so both count.
    auto holds = [](QWidget* widget) {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == widget || widget->isAncestorOf(focused));
    };

    // The first empty field has the focus: what is typed goes into it.
    QTRY_VERIFY_WITH_TIMEOUT(holds(editorOf(QStringLiteral("phone"))), TestSupport::untilTheTestTimesOut);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9161234567"));
    // The field shows the digits as (916) 123-45-67, but its value is the ten digits without
    // brackets, space or dashes.
    QCOMPARE(fields->getPaymentFieldViewByName(QStringLiteral("phone"))->value(), QStringLiteral("9161234567"));

    // Tab leads from the last field to the amount, the sum to pay and then the pay button. A
    // disabled button takes no focus, so the last step also needs a form that can be paid, with
    // the note left empty.
    const QList<QWidget*> order = {editorOf(QStringLiteral("note")), amountEditor(shown)->amountSpinBox(),
                                   amountEditor(shown)->toPaySpinBox(),
                                   shown->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))};
    for (QWidget* next : order) {
        // The key goes to whichever widget has the focus at that moment, so one wrong step also
        // shows in the steps after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(holds(next), qPrintable(next->objectName()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(holds(amountEditor(shown)->toPaySpinBox()));
}

void TestDefaultPaymentForm::clickIntoAMaskedFieldTakesTheDigits_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("after the mask") << "end";
    QTest::newRow("in the middle") << "middle";
    QTest::newRow("on the first character") << "start";
}

// A click puts the cursor where the mouse is, which in an empty masked field can be behind the
// places for the digits. Wherever the click lands, all ten digits have to arrive in order.
void TestDefaultPaymentForm::clickIntoAMaskedFieldTakesTheDigits()
{
    QFETCH(QString, where);
    Provider provider = plainProvider();
    provider.fields = FieldList();
    Field phone;
    phone.name = QStringLiteral("phone");
    phone.caption = QStringLiteral("Phone number");
    phone.format = QStringLiteral("(000) 000-00-00;0;_");
    provider.fields.addField(phone);
    PaymentWidget* shown = showOnStack(provider);
    QVERIFY(shown);
    auto* edit = shown->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("phone"))->findChild<QLineEdit*>();
    QVERIFY(edit);
    // Moves the focus away from the phone field, which as the first empty one would have it
    // already. The click then has to bring it back.
    amountEditor(shown)->amountSpinBox()->setFocus();

    // Four pixels from the right edge lies behind the mask, and two pixels from the left is on its
    // first character.
    const int x = where == QLatin1String("end") ? edit->width() - 4 : where == QLatin1String("middle") ? edit->width() / 2 : 2;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, edit->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), TestSupport::untilTheTestTimesOut);
    QTest::keyClicks(edit, QStringLiteral("9161234567"));
    QCOMPARE(shown->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("phone"))->value(),
             QStringLiteral("9161234567"));
}

QTEST_MAIN(TestDefaultPaymentForm)

#include "tst_defaultpaymentform.moc"
