#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/operatorscreen.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/identificationreplies.h>

#include <banktransfer/banktransferscheme.h>
#include <identification/identificationscheme.h>
#include <identitycheck/identitycheckprocess.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <common/requestresultcode.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace SchemeTest;

namespace {

// Answers come on the event loop, late on a busy machine.
const int answerWaitMs = TestSupport::untilTheTestTimesOut;

// The order counts: the values column of identifiedClientFillsTheForm_data is matched to these
// names by index, and forms and receipts are expected to show the fields in the order they are
// added from here.
const QStringList authFields{QStringLiteral("fname"), QStringLiteral("lname"), QStringLiteral("mname"),
                             QStringLiteral("phone"), QStringLiteral("PersonId")};

// A transfer provider: the account, the client's five fields and a scan of
// the passport.
Provider transferProvider()
{
    // withField() hands back the extended provider, so its result has to be assigned each time or
    // the field is lost.
    Provider provider = plainProvider();
    for (const QString& name : authFields)
        provider = withField(provider, name, QStringLiteral("text"));
    // Passport is added last and is not one of authFields, so the identification neither fills nor
    // locks it; clientAfterAnIdentification expects it empty at the end of the form.
    return withField(provider, QStringLiteral("passport"), QStringLiteral("image"));
}

// Needs a form that is already shown: the pointer is used unchecked, so callers first wait until
// form() is not null.
AbstractPaymentFieldView* fieldView(PaymentWidget* form, const QString& name)
{
    return form->paymentFieldListView()->getPaymentFieldViewByName(name);
}

} // namespace

// The transfer scheme: the client identified before the form, the identity
// locked on it, and stored payments started again without identification.
class TestBankTransferScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identifiedClientFillsTheForm_data();
    void identifiedClientFillsTheForm();
    void failedIdentificationEndsThePayment();
    void noIdentificationProcessRefusesTheStart();
    void imageFieldGoesToTheImageInput();
    void identityStaysLockedAfterTheCheck_data();
    void identityStaysLockedAfterTheCheck();
    void lockedPhoneSaysItIsLocked();
    void cardNumbersOnTheReceipt_data();
    void cardNumbersOnTheReceipt();
    void clientAfterAnIdentification_data();
    void clientAfterAnIdentification();
    void waitingCardTransferKeepsItsReceiptDue();
    void identifiedClientGoesWithHisPayments_data();
    void identifiedClientGoesWithHisPayments();

private:
    // Null as long as the host's current window is no payment form, which is what the waits in the
    // tests poll for. Ask again after a step that rebuilds the form, because the new one is
    // another widget.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }

    // Held by pointer so that init() can replace the whole run; nothing of a payment, window or
    // spy is carried from one data row to the next.
    QScopedPointer<SchemeRun<BankTransferScheme>> m_run;
    // Shared with the registry. The tests keep this handle to choose the client or the failure
    // before a start, and to count afterwards how often the identification was asked.
    QSharedPointer<FakeIdentificationCheck> m_identification;
};

void TestBankTransferScheme::init()
{
    // Qt Test calls init() before each data row as well as before each plain test, so payment
    // numbers start at 1 again in each of them.
    m_run.reset(new SchemeRun<BankTransferScheme>);
    // A failed check in init() makes Qt Test skip the test function, so no test runs on a broken
    // fixture.
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_run->scheme->setProvider(transferProvider());
    m_identification.reset(new FakeIdentificationCheck);
    // The registry is reached through a global instance and not through the run. Tests put other
    // objects, even a null one, under this name, so the fake has to be put back here for each
    // test.
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), m_identification);
}

void TestBankTransferScheme::cleanup()
{
    // The run goes first, while the identification it may have asked is still held here.
    m_run.reset();
    m_identification.reset();
}

void TestBankTransferScheme::identifiedClientFillsTheForm_data()
{
    // Each row gives what the identification answers, the phone the provider already has, and the
    // outcome for the five fields in the order of authFields.
    QTest::addColumn<QVariantMap>("client");
    QTest::addColumn<QString>("presetPhone");
    // The five fields as the form shows them, and which of them are locked.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("locked");

    const FakeIdentificationCheck standard;
    QTest::newRow("all five") << standard.client << QString()
                              << QStringList{"Ivan", "Petrov", "Sergeevich", "9161234567", "P-1001"} << authFields;

    QVariantMap noMiddleName = standard.client;
    // The key is present but its value is empty. Such a field is left open for the operator, so
    // mname is missing from the locked names.
    noMiddleName.insert(QStringLiteral("mname"), QString());
    QTest::newRow("empty middle name") << noMiddleName << QString()
                                       << QStringList{"Ivan", "Petrov", "", "9161234567", "P-1001"}
                                       << QStringList{"fname", "lname", "phone", "PersonId"};

    // A key that is absent leaves the provider's own value. The phone therefore stays 4951112233
    // and is locked although the client gave none, while mname has no value from either side and
    // stays open.
    QVariantMap withoutPhoneAndMiddleName = standard.client;
    withoutPhoneAndMiddleName.remove(QStringLiteral("phone"));
    withoutPhoneAndMiddleName.remove(QStringLiteral("mname"));
    QTest::newRow("missing keys keep the provider's values")
        << withoutPhoneAndMiddleName << QStringLiteral("4951112233")
        << QStringList{"Ivan", "Petrov", "", "4951112233", "P-1001"} << QStringList{"fname", "lname", "phone", "PersonId"};
}

void TestBankTransferScheme::identifiedClientFillsTheForm()
{
    QFETCH(QVariantMap, client);
    QFETCH(QString, presetPhone);
    QFETCH(QStringList, values);
    QFETCH(QStringList, locked);
    Provider provider = transferProvider();
    // The first two rows set an empty preset here, so the phone they expect can only come from the
    // client.
    provider.setFieldValue(QStringLiteral("phone"), presetPhone);
    m_run->scheme->setProvider(provider);
    m_identification->client = client;

    QVERIFY(m_run->scheme->start());
    // The identification is asked for within start(), but its answer needs the event loop. That is
    // why these two checks come before the wait: the sub-process is already recorded and no window
    // is shown yet.
    QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("checkidentification")});
    QVERIFY(m_run->host.shown.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);

    // One request with an empty map: the scheme hands the identification nothing about the
    // payment, not even the preset phone.
    QCOMPARE(m_identification->inputs, QList<QVariantMap>{QVariantMap()});
    QVERIFY(m_run->scheme->isActive());
    for (int i = 0; i < authFields.size(); ++i) {
        AbstractPaymentFieldView* view = fieldView(form(), authFields.at(i));
        QCOMPARE(view->value(), values.at(i));
        // Checked in both directions, so a field locked without being listed fails just as a
        // listed one left open does.
        QCOMPARE(view->isReadOnly(), locked.contains(authFields.at(i)));
    }
    // The account is not part of the identity, so it must stay editable or the operator could not
    // enter it.
    QVERIFY(!fieldView(form(), QStringLiteral("account"))->isReadOnly());
    QVERIFY(m_run->finished.isEmpty());
    // The log entry carries the method's full signature, so a change to the name, class or return
    // type of start() changes this text too.
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[virtual bool BankTransferScheme::start()]")));
}

void TestBankTransferScheme::failedIdentificationEndsThePayment()
{
    m_identification->succeed = false;
    QVERIFY(m_run->scheme->start());
    // QSignalSpy::wait() sees only a signal that comes after the call. The failure must therefore
    // arrive through the event loop; a finish sent inside start() would make this wait run out.
    QVERIFY(m_run->finished.wait(answerWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    // A failed identification ends the run before a form is shown or a payment is stored, so there
    // is nothing to undo.
    QVERIFY(m_run->host.shown.isEmpty());
    QVERIFY(!m_run->scheme->isActive());
    QVERIFY(m_run->fixture.payments().isEmpty());

    // The next payment identifies its client anew.
    m_identification->succeed = true;
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
    // Two requests for two starts: the scheme keeps no result, good or bad, from the run before.
    QCOMPARE(m_identification->inputs.size(), 2);
}

void TestBankTransferScheme::noIdentificationProcessRefusesTheStart()
{
    // A null pointer under the name stands for a process that is not there.
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), QSharedPointer<QObject>());
    QVERIFY(!m_run->scheme->start());
    // The request is recorded even though it could not be met, so this list tells what was asked
    // for and not what ran.
    QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("checkidentification")});
    QVERIFY(m_run->host.shown.isEmpty());
    QVERIFY(!m_run->scheme->isActive());
    // A refused start is told by the return value alone. There is no finished signal, so a caller
    // must not wait for one after false.
    QVERIFY(m_run->finished.isEmpty());

    // Nothing is left waiting: once there is one, the identification runs.
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), m_identification);
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
}

void TestBankTransferScheme::imageFieldGoesToTheImageInput()
{
    QSharedPointer<FakeImageInput> imageInput(new FakeImageInput);
    // The fake puts its scans in this folder, which is why the path expected below is built from
    // the same documents directory.
    imageInput->folder = m_run->fixture.documents();
    InstanceHolder::instance()->put(QStringLiteral("input_image"), imageInput);
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
    // Kept on purpose instead of calling form() again: the checks after the scan must hold for
    // this very widget.
    PaymentWidget* shown = form();

    // The cast gives null if the field type "image" did not produce an image view, and the next
    // check then stops the test.
    auto* passport = qobject_cast<ImagePaymentFieldView*>(fieldView(shown, QStringLiteral("passport")));
    QVERIFY(passport);
    // Emitted by hand in place of the operator's click. The name and the caption must come through
    // to the image input as fieldName and imageCaption.
    emit passport->editImageField(QStringLiteral("passport"), QStringLiteral("Passport scan"));
    QTRY_VERIFY_WITH_TIMEOUT(!passport->value().isEmpty(), answerWaitMs);

    QCOMPARE(passport->value(), QDir(m_run->fixture.documents()).filePath(QStringLiteral("scan_1.png")));
    QCOMPARE(imageInput->inputs.size(), 1);
    QCOMPARE(imageInput->inputs.first().value(QStringLiteral("fieldName")).toString(), QStringLiteral("passport"));
    QCOMPARE(imageInput->inputs.first().value(QStringLiteral("imageCaption")).toString(),
             QStringLiteral("Passport scan"));
    QCOMPARE(m_run->host.subProcesses,
             (QStringList{QStringLiteral("checkidentification"), QStringLiteral("input_image")}));
    // Coming back from the image input is not a new start, so the client is not identified a
    // second time.
    QCOMPARE(m_identification->inputs.size(), 1);
    // The same form goes on, the identity still on it and locked.
    QCOMPARE(m_run->host.shown.size(), 1);
    QCOMPARE(fieldView(shown, QStringLiteral("fname"))->value(), QStringLiteral("Ivan"));
    QVERIFY(fieldView(shown, QStringLiteral("fname"))->isReadOnly());
    QVERIFY(m_run->finished.isEmpty());
}

void TestBankTransferScheme::identityStaysLockedAfterTheCheck_data()
{
    QTest::addColumn<bool>("checkPasses");
    QTest::newRow("check error done") << false;
    QTest::newRow("check complete") << true;
}

void TestBankTransferScheme::identityStaysLockedAfterTheCheck()
{
    QFETCH(bool, checkPasses);
    // Set before the start, so that it is in place when the form's button sends the check.
    m_run->fixture.gateway()->checkAnswer.state = checkPasses ? PaymentStateCode::PsChecked : PaymentStateCode::PsCheckError;
    m_run->fixture.gateway()->checkAnswer.error = checkPasses ? QString() : QStringLiteral("Account closed");
    Provider provider = checkProvider();
    for (const QString& name : authFields)
        provider = withField(provider, name, QStringLiteral("text"));
    m_run->scheme->setProvider(provider);
    // With an empty middle name the field opens unlocked, which lets the operator type one below.
    m_identification->client.insert(QStringLiteral("mname"), QString());

    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
    // Remembered to prove afterwards that the form was really built anew and the locks were not
    // just left over on the old one.
    PaymentWidget* checking = form();
    enter(checking, QStringLiteral("account"), QStringLiteral("12"));
    // Typed by the operator, not identified: it stays the operator's.
    enter(checking, QStringLiteral("mname"), QStringLiteral("Sergeevich"));
    emit checking->buttonClicked();
    if (!checkPasses) {
        // A failed check first shows its error in a dialog; only its main button leads back to the
        // form.
        QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), answerWaitMs);
        QVERIFY(press(m_run->host.current<DialogWidget>(), "pushButtonMain"));
    } else {
        // Waiting for form() would succeed at once with the old form, so the number of windows is
        // awaited: the first form and the rebuilt one make 2.
        QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 2, answerWaitMs);
    }

    PaymentWidget* rebuilt = form();
    QVERIFY(rebuilt && rebuilt != checking);
    QCOMPARE(fieldView(rebuilt, QStringLiteral("fname"))->value(), QStringLiteral("Ivan"));
    for (const char* name : {"fname", "lname", "phone", "PersonId"})
        QVERIFY2(fieldView(rebuilt, QLatin1String(name))->isReadOnly(), name);
    // By now mname holds "Sergeevich", yet it must stay open. The rebuilt form cannot simply lock
    // each field that has a value; it has to go by what the identification gave.
    for (const char* name : {"mname", "account"})
        QVERIFY2(!fieldView(rebuilt, QLatin1String(name))->isReadOnly(), name);
}

void TestBankTransferScheme::lockedPhoneSaysItIsLocked()
{
    // The sender's phone as a catalogue gives it, eleven digits in a mask.
    Provider provider = transferProvider();
    // The loop takes references, since a copy would leave the provider's own phone field
    // unchanged.
    for (Field& field : provider.fields) {
        if (field.name == QLatin1String("phone")) {
            field.type = QStringLiteral("number");
            field.format = QStringLiteral("+0 (000) 000-00-00;0");
        }
    }
    m_run->scheme->setProvider(provider);
    m_identification->client.insert(QStringLiteral("phone"), QStringLiteral("79161234567"));
    // Opened before the start so that the form comes up on a screen where fields can take the
    // keyboard focus that the steps below depend on.
    OperatorScreen screen(m_run->host);
    QVERIFY(screen.open());
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
    AbstractPaymentFieldView* phone = fieldView(form(), QStringLiteral("phone"));
    QVERIFY(phone->isReadOnly());
    auto* edit = phone->findChild<QLineEdit*>();
    // The eleven digits fill the eleven places of the mask, so 79161234567 is shown as +7 (916)
    // 123-45-67 while value() below still gives the bare digits.
    QCOMPARE(edit->displayText(), QStringLiteral("+7 (916) 123-45-67"));

    // The operator goes to the locked phone and tries to change it, key by
    // key: nothing changes, and the field says why, not that it is full.
    edit->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(screen.focusedField(), QStringLiteral("phone"), TestSupport::untilTheTestTimesOut);
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_5, Qt::Key_Backspace, Qt::Key_Home, Qt::Key_Delete}) {
        QTest::keyClick(edit, key);
        QCOMPARE(edit->displayText(), QStringLiteral("+7 (916) 123-45-67"));
        // End only moves the cursor and raises no message. The 5 that follows tries to edit and
        // raises it, and it then stays through the remaining keys, including Home, which by itself
        // changes nothing.
        QCOMPARE(phone->message(), key == Qt::Key_End ? QString() : QStringLiteral("This field cannot be changed"));
    }
    QCOMPARE(phone->value(), QStringLiteral("79161234567"));
    // Said until the keyboard leaves the field.
    screen.enter();
    QTRY_COMPARE_WITH_TIMEOUT(screen.focusedField(), QStringLiteral("account"), TestSupport::untilTheTestTimesOut);
    QCOMPARE(phone->message(), QString());
}

void TestBankTransferScheme::cardNumbersOnTheReceipt_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("printedCard");

    // As the payment's details show it: the first six and last four digits.
    QTest::newRow("card transfer") << "cardtransfer" << "4276 1234 5678 9014" << "427612******9014";
    // Separators are dropped before counting: these 19 digits give 427612, then 19 - 10 = 9 stars,
    // then 2349. The capitals in the scheme name show that its case does not matter.
    QTest::newRow("card transfer, dashes") << "CardTransfer" << "4276-1234-5678-9012-349"
                                           << "427612*********2349";
    // The check digit wrong: a card typed wrong is hidden all the same.
    QTest::newRow("card transfer, check digit wrong") << "cardtransfer" << "4111 1111 1111 1112"
                                                      << "411111******1112";
    // Eight digits are too few for a card number, so the value is printed as it was typed.
    QTest::newRow("card transfer, no card number") << "cardtransfer" << "40817810" << "40817810";
    // Only the card transfer hides the number. Under the bank transfer the same kind of value is
    // printed whole, spaces included.
    QTest::newRow("bank transfer") << "banktransfer" << "4276 1234 5678 9012" << "4276 1234 5678 9012";
}

void TestBankTransferScheme::cardNumbersOnTheReceipt()
{
    QFETCH(QString, scheme);
    QFETCH(QString, card);
    QFETCH(QString, printedCard);
    Provider provider = withField(transferProvider(), QStringLiteral("card"), QStringLiteral("text"));
    // One scheme class serves both kinds of transfer; the provider's payment scheme name decides
    // whether card numbers are hidden.
    provider.paySchemas = QStringList{scheme};
    m_run->scheme->setProvider(provider);
    QSignalSpy printed(m_run->scheme.data(), &AbstractPaymentProcess::printReceipt);
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
    enter(form(), QStringLiteral("account"), QStringLiteral("12"));
    enter(form(), QStringLiteral("card"), card);
    amountEditor(form())->amountSpinBox()->setValue(100);
    emit form()->buttonClicked();
    // No wait is needed: the receipt is printed while the button's signal is handled, before the
    // gateway's final state is known.
    QCOMPARE(printed.count(), 1);
    const QString receipt = printed.first().first().value<PrintablePaymentReceipt>().text;
    // The line break is part of the search, so a number with anything printed after it does not
    // pass.
    QVERIFY2(receipt.contains(QStringLiteral("card: ") + printedCard + QLatin1Char('\n')), qPrintable(receipt));

    // The gateway's answer with the card number, on the copy.
    m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(),
                                       AttributeList{Attribute(QStringLiteral("RecipientCard"), card)}};
    // The fixture's database is new for each row, so the payment just made is number 1.
    QVERIFY(QTest::qWaitFor([&] {
        return m_run->fixture.db()->getPaymentState(1, operatorId) == PaymentStateCode::PsComplete;
    }, answerWaitMs));
    // The finish must still be ahead when this line is reached, because wait() does not count
    // signals that came earlier.
    QVERIFY(m_run->finished.wait(answerWaitMs));
    m_run->scheme->copyRecipe(m_run->fixture.db()->getPaymentById(1, operatorId), false);
    QCOMPARE(printed.count(), 2);
    const QString copy = printed.last().first().value<PrintablePaymentReceipt>().text;
    QVERIFY2(copy.contains(QStringLiteral("card: ") + printedCard + QLatin1Char('\n')), qPrintable(copy));
    // The gateway's own attribute is hidden by the same rule as the typed field, although it
    // reached the payment only with the answer.
    QVERIFY2(copy.contains(QStringLiteral("RecipientCard: ") + printedCard + QLatin1Char('\n')), qPrintable(copy));
}

void TestBankTransferScheme::clientAfterAnIdentification_data()
{
    QTest::addColumn<QString>("left");

    // Each text is both the row's name and the value the test branches on. The last one has no
    // branch of its own and falls to the final else, so a text changed here alone would silently
    // run that path.
    for (const char* left : {"identified", "closed at its form", "stopped at its form", "refused by the gateway",
                             "fields missing, then closed"})
        QTest::newRow(left) << left;
}

void TestBankTransferScheme::clientAfterAnIdentification()
{
    QFETCH(QString, left);

    // The identification of the main window's tile, then a bank transfer,
    // whose identity check runs that same identification object.
    using namespace IdentificationReplies;
    GatewayStandIn* gateway = m_run->fixture.gateway();
    // From here the test answers each identification request itself with answer(). The reply takes
    // effect at once, so the checks that follow need no waiting.
    keepIdentificationsWaiting(gateway);
    QSharedPointer<IdentificationScheme> identification(new IdentificationScheme);
    identification->setUserId(operatorId);
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("identification"), identification);
    // Replaces the fake from init() by the real identity check, which finds the identification
    // under the name registered just above.
    registry->put(QStringLiteral("checkidentification"), QSharedPointer<IdentityCheckProcess>::create());
    m_run->host.attach(identification.data());
    OperatorScreen screen(m_run->host);
    QVERIFY(screen.open());
    // Looks up the current window at each call, as nearly every step below replaces it.
    const auto shownForm = [this] { return m_run->host.current<DialogWidget>(); };

    QVERIFY(identification->start());
    answer(gateway, reply(personFields()));
    QCOMPARE(OperatorScreen::fields(shownForm()), (QStringList{"lname=", "fname=", "mname=", "phone="}));
    if (left == QLatin1String("stopped at its form")) {
        // The first client is left half entered, one field complete and the next only typed, so
        // that there is something that could leak into the transfer.
        QVERIFY(screen.fill({{"lname", "Smirnova"}}));
        screen.type(QStringLiteral("Olga"));
        // The operator picks the transfer's tile.
        QVERIFY(identification->stopWithSubProcesses());
    } else if (left == QLatin1String("closed at its form")) {
        QVERIFY(screen.fill({{"lname", "Smirnova"}}));
        screen.escape();
    } else {
        QVERIFY(screen.fill(
            {{"lname", "Smirnova"}, {"fname", "Olga"}, {"mname", "Ivanovna"}, {"phone", "79267770011"}}));
        if (left == QLatin1String("identified")) {
            // A reply without fields but with a person id means identified; a reply that lists
            // fields asks for them.
            answer(gateway, reply(FieldList(), QStringLiteral("P-3003")));
            QCOMPARE(shownForm()->title(), QStringLiteral("Thank you"));
            screen.enter();
        } else if (left == QLatin1String("refused by the gateway")) {
            answer(gateway, failed(RequestResultCode::AccessDenied));
            QCOMPARE(shownForm()->text(), QStringLiteral("Process error"));
            screen.enter();
        } else {
            // The reply asks for a field that was not on the form. The operator gets an error
            // naming its caption, and the next form still has the four values entered before.
            answer(gateway, reply(FieldList() << field(QStringLiteral("doc"), QStringLiteral("Passport"))));
            QCOMPARE(shownForm()->text(), QStringLiteral("Some required fields not set: Passport"));
            screen.enter();
            QCOMPARE(OperatorScreen::fields(shownForm()),
                     (QStringList{"lname=Smirnova", "fname=Olga", "mname=Ivanovna", "phone=79267770011"}));
            screen.escape();
        }
    }
    // Whichever way it ended, the shared object must be idle here, because the transfer is about
    // to start it again.
    QVERIFY(!identification->isActive());

    // The transfer's client is identified on an empty form, as who he is.
    Provider provider = transferProvider();
    m_run->scheme->setProvider(provider);
    QVERIFY(m_run->scheme->start());
    QCOMPARE(shownForm()->title(), QStringLiteral("Identification"));
    // Smirnova's values were entered in this same object, so empty fields prove that a new start
    // clears what the last one left.
    QCOMPARE(OperatorScreen::fields(shownForm()), (QStringList{"lname=", "fname=", "mname=", "phone="}));
    QVERIFY(screen.fill({{"lname", "Sidorova"}, {"fname", "Anna"}, {"mname", "Petrovna"}, {"phone", "79035550101"}}));
    answer(gateway, reply(FieldList(), QStringLiteral("P-2002")));
    screen.enter();
    QVERIFY(form());
    QCOMPARE(OperatorScreen::fields(form()),
             (QStringList{"account=", "fname=Anna (read-only)", "lname=Sidorova (read-only)",
                          "mname=Petrovna (read-only)", "phone=79035550101 (read-only)",
                          "PersonId=P-2002 (read-only)", "passport="}));
    // The focus skips the locked identity and lands on a field the operator can fill.
    QTRY_COMPARE_WITH_TIMEOUT(screen.focusedField(), QStringLiteral("account"), TestSupport::untilTheTestTimesOut);
    // Takes this test's identification out of the registry so that later tests do not meet it;
    // init() replaces the identity check but not this name.
    registry->put(QStringLiteral("identification"), QSharedPointer<QObject>());
}

void TestBankTransferScheme::waitingCardTransferKeepsItsReceiptDue()
{
    // A card transfer whose receipt waits for the gateway's final state.
    Provider provider = transferProvider();
    provider.paySchemas = QStringList{QStringLiteral("cardtransfer")};
    // Only the tags are borrowed: they make the run wait for the gateway's final state, while the
    // fields stay those of a transfer.
    provider.tags = waitProvider().tags;
    m_run->scheme->setProvider(provider);
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), answerWaitMs);
    enter(form(), QStringLiteral("account"), QStringLiteral("12"));
    amountEditor(form())->amountSpinBox()->setValue(100);
    emit form()->buttonClicked();
    auto* wait = m_run->host.current<DialogWidget>();
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));

    // The run ends during the wait; the gateway pays afterwards.
    QVERIFY(m_run->scheme->stop());
    AbstractDb* db = m_run->fixture.db();
    m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsComplete;
    QVERIFY(QTest::qWaitFor([db] { return db->getPaymentState(1, operatorId) == PaymentStateCode::PsComplete; },
                            answerWaitMs));
    // With no run left the completed payment prints nothing, but the database still marks its
    // receipt as due.
    QCOMPARE(m_run->printed.count(), 0);
    QVERIFY(db->isReceiptNotPrinted(1, operatorId));

    // Its details have the transfer's own receipt printed, fiscal as its run
    // would have printed it.
    QVERIFY(m_run->scheme->printDueReceipt(db->getPaymentById(1, operatorId)));
    QCOMPARE(m_run->printed.count(), 1);
    const auto receipt = m_run->printed.first().first().value<PrintablePaymentReceipt>();
    QVERIFY(receipt.isDueReceipt);
    QVERIFY(receipt.isFiscal);
    QCOMPARE(receipt.paymentId, 1);
    // The identified client's name is on the receipt, so it was read back from the stored payment
    // and not from a form.
    QVERIFY2(receipt.text.contains(QStringLiteral("Account: 12\nfname: Ivan\n")), qPrintable(receipt.text));
    QVERIFY(m_run->finished.wait(answerWaitMs));
    // Being the first finish recorded, it also shows that stop() did not report a failed one
    // earlier.
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestBankTransferScheme::identifiedClientGoesWithHisPayments_data()
{
    QTest::addColumn<bool>("repeated");
    QTest::newRow("repeated") << true;
    QTest::newRow("duplicated") << false;
}

// All a client showed is kept with his transfer, beside the fields it fills;
// the next client's transfer keeps his own, and a stored transfer started
// again keeps the client it was made for.
void TestBankTransferScheme::identifiedClientGoesWithHisPayments()
{
    QFETCH(bool, repeated);
    AbstractDb* db = m_run->fixture.db();
    // A run begun, and its payment made on the form it shows.
    const auto pay = [this](const std::function<bool()>& begin) {
        // The form of the payment before may still be current, so form() alone proves nothing; a
        // window more than before is required as well.
        const int shownBefore = m_run->host.shown.size();
        QVERIFY(begin());
        QTRY_VERIFY_WITH_TIMEOUT(m_run->host.shown.size() > shownBefore && form(), answerWaitMs);
        enter(form(), QStringLiteral("account"), QStringLiteral("12"));
        amountEditor(form())->amountSpinBox()->setValue(100);
        const int finishedBefore = m_run->finished.count();
        emit form()->buttonClicked();
        QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), finishedBefore + 1, answerWaitMs);
    };
    // Neither of these two keys is among the fields the identification fills, so they can reach
    // the payment only as part of the client kept beside it.
    m_identification->client.insert(QStringLiteral("passport"), QStringLiteral("4510 123456"));
    m_identification->client.insert(QStringLiteral("birthDate"), QStringLiteral("01.02.1980"));
    pay([this] { return m_run->scheme->start(); });
    const QStringList first{"identification.PersonId=P-1001", "identification.birthDate=01.02.1980",
                            "identification.fname=Ivan",       "identification.lname=Petrov",
                            "identification.mname=Sergeevich", "identification.passport=4510 123456",
                            "identification.phone=9161234567"};
    QCOMPARE(m_run->fixture.storedServiceFields(1), first);

    // The whole map is replaced, not merged. Any phone, passport or birth date in payment 2 would
    // have to come from the client before.
    m_identification->client = {{QStringLiteral("fname"), QStringLiteral("Anna")},
                                {QStringLiteral("lname"), QStringLiteral("Sidorova")},
                                {QStringLiteral("PersonId"), QStringLiteral("P-2002")}};
    m_run->scheme->setProvider(transferProvider());
    pay([this] { return m_run->scheme->start(); });
    QCOMPARE(m_run->fixture.storedServiceFields(2), (QStringList{"identification.PersonId=P-2002",
                                                                 "identification.fname=Anna",
                                                                 "identification.lname=Sidorova"}));

    // Payment 1 is taken although the last client was that of payment 2, so a scheme that used the
    // most recent identity would store Anna here and fail.
    const Payment stored = db->getPaymentById(1, operatorId);
    pay([&] { return repeated ? m_run->scheme->repeatPayment(stored) : m_run->scheme->duplicatePayment(stored); });
    // Still 2 after three payments: starting a stored payment again does not identify anyone.
    QCOMPARE(m_identification->answered, 2);
    QCOMPARE(m_run->fixture.storedServiceFields(3), first);
}

// The test class is declared in this source file, so its moc output has to be included at the end
// or the Q_OBJECT code would not link.
QTEST_MAIN(TestBankTransferScheme)

#include "tst_banktransferscheme.moc"
