#include "payoutreplies.h"
#include "xmllint.h"

#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/identificationreplies.h>

#include <grantmoneytransfer/grantmoneytransfer.h>
#include <identification/identificationscheme.h>
#include <identitycheck/identitycheckprocess.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <gatewire/response.h>
#include <operationflow/paymentstatechecker.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <optional>
#include <tuple>

using namespace PayOutReplies;
using namespace SchemeTest;
using TestSupport::FakeHandler;

namespace {

// Polls of the check and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// Passes a null form through as null, so a caller can ask for the list before it knows that a form
// is shown.
PaymentFieldListView* fieldList(DialogWidget* form)
{
    return form ? form->findChild<PaymentFieldListView*>() : nullptr;
}

// The form has to be shown already and has to hold a field of that name, as neither lookup is
// checked here.
void enter(DialogWidget* form, const QString& name, const QString& value)
{
    fieldList(form)->getPaymentFieldViewByName(name)->setValue(value);
}

// The receipt is the signal's first argument. The index must lie below spy.count(), so callers
// compare the count first and read the receipt afterwards.
PrintablePaymentReceipt receiptAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).first().value<PrintablePaymentReceipt>();
}

} // namespace

// The pay-out against the real database worker: the find and code replies
// through a stand-in handler, the check answered by the gateway stand-in, the
// client identified by a stand-in "checkidentification" (once by the real one).
class TestGrantMoneyTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void payOutPrintsTheOrder();
    void payOutThroughTheIdentification();
    void inputFormAcceptsOnlyCompleteEntries_data();
    void inputFormAcceptsOnlyCompleteEntries();
    void findReplyIsChecked_data();
    void findReplyIsChecked();
    // The amount the gateway wrote is shown, stored, taken from the box and
    // printed on the order as the same kopecks.
    void amountIsPaidOutAsWritten_data();
    void amountIsPaidOutAsWritten();
    void foreignAndRepeatedRepliesAreLeftAlone();
    void failedIdentificationClosesAtOnce();
    void codeReminderFailure_data();
    void codeReminderFailure();
    void codeMustBeComplete();
    void rejectedChecksReturnToTheCode();
    void timeOuts_data();
    void timeOuts();
    void checkPaymentNotStored();
    void cashThatCannotLeaveTheBox();
    void payNotConfirmed_data();
    void payNotConfirmed();
    void lateConfirmationIsHandedOutOnce_data();
    void lateConfirmationIsHandedOutOnce();
    // A pay-out sent whose run ended before the gateway answered may be
    // owed its cash: a new pay-out's check names it so, and as owed once
    // the gateway has paid it.
    void payOutNotFinalMayBeOwed();
    // Cash owed to a pay-out the gateway has paid is not paid out to
    // another: neither at the search nor at "Print".
    void cashOwedToAPaidPayOutIsKept_data();
    void cashOwedToAPaidPayOutIsKept();
    // What the box holds or owes cannot be read: nothing is paid out, and
    // the operator is told why.
    void cashThatCannotBeReadIsNotPaidOut_data();
    void cashThatCannotBeReadIsNotPaidOut();
    // A stored pay-out whose amount cannot be read has no cash handed out
    // and no order printed, and says why.
    void amountNotReadIsNotHandedOutOrPrinted_data();
    void amountNotReadIsNotHandedOutOrPrinted();
    // A hand-out the box cannot cover says what it lacks and what to do;
    // the pay-out stays owed and is handed out after a cash-in.
    void handOutTheBoxCannotCover_data();
    void handOutTheBoxCannotCover();
    void identifiedClientMustBeTheRecipient();
    void namesakeIsNotTheRecipient_data();
    void namesakeIsNotTheRecipient();
    void identificationWithoutTheRecipientsNames();
    void stoppedPayOutSendsNoCodeReminder();
    void noReceiptCopy();
    // The order of a handed-out pay-out is printed again, by this process
    // object or a new one; never a fiscal copy.
    void orderPrintedAgain();
    // Without its template no order is made: a pay-out whose cash left
    // the box tells it before it ends.
    void orderTemplateMissing();

private:
    // Looks the form up anew on each call, because the scheme replaces its form from step to step.
    // Tests keep the old pointer and wait until form() differs from it; that is how they notice
    // that a step is over.
    DialogWidget* form() const { return m_run->host.current<DialogWidget>(); }
    // Starts and fills the input form as the operator would; returns it.
    DialogWidget* startWith(const QString& fname = QStringLiteral("Ivan"), const QString& lname = QStringLiteral("Petrov"));
    // Answers the queued command of that type with the reply.
    void answer(CommandType::TypeId type, const QString& reply);
    // From the start to the code form, its reminder answered.
    DialogWidget* codeForm();
    // Enters the code and presses "Cashout" on the code form.
    void cashOut(DialogWidget* code);
    // From the start through a code the gateway accepts to the form that
    // pays the transfer out; null when it does not come.
    DialogWidget* checkedTransferForm();
    // Starts, searches and answers the search; the identification the
    // transfer starts waits for its own answers.
    void searchWhileTheIdentificationWaits();
    // A pay-out of that amount the gateway has paid, its cash not handed
    // out; its number.
    qlonglong storePaidPayOut(const QString& amount);

    // Owns the scheme together with its fixture, its host and its signal spies. A new one is made
    // for each test, so payment numbers start at 1 again and the tests may name payment 1
    // outright.
    QScopedPointer<SchemeRun<GrantMoneyTransfer>> m_run;
    // Shared with the instance registry, where init() registers it under "handler"; the tests keep
    // this pointer to set replies and to read the commands taken.
    QSharedPointer<FakeHandler> m_handler;
    QSharedPointer<FakeIdentificationCheck> m_identification;
};

void TestGrantMoneyTransfer::init()
{
    m_run.reset(new SchemeRun<GrantMoneyTransfer>);
    SchemeFixture& fixture = m_run->fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));

    // The replies come from this handler; the gateway stand-in still
    // answers the stored payments.
    m_handler.reset(new FakeHandler(fixture.db()));
    InstanceHolder::instance()->put(QStringLiteral("handler"), m_handler);
    m_identification.reset(new FakeIdentificationCheck);
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), m_identification);

    ProviderList catalogue{grantProvider()};
    QVERIFY(fixture.db()->updateProvider(catalogue, operatorId));
    // The box holds exactly the 1500.05 that the default transfer pays out. A search for 1500.06
    // is therefore one kopeck too much, and a completed default pay-out leaves 0.00.
    QVERIFY(fixture.db()->registerCashIn(1500.05, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    // Each test works on its own copy of the template, so the tests that remove it leave the
    // delivered file alone.
    QVERIFY(QFile::copy(QStringLiteral(TELLARY_TEMPLATES "/ru/rko_template.html"),
                        QDir(fixture.home()).filePath(QStringLiteral("templates/ru/rko_template.html"))));
    // The ampersand lets the printed order show that settings are escaped too: it has to come out
    // as &amp;.
    fixture.settings()->values.insert(SettingKey::DealerName, QStringLiteral("Romashka & Co"));
    fixture.settings()->values.insert(SettingKey::DirectorName, QStringLiteral("Sidorov"));

    m_run->scheme->setProvider(grantProvider());
}

void TestGrantMoneyTransfer::cleanup()
{
    // The length is set on the class, not on one form, so a test that shortened it would otherwise
    // shorten the waits of the next test as well.
    BaseWidget::setWaitSecondLength(1000);
    // The handler was built with the fixture's database, so this pointer is let go before the run
    // that owns the fixture.
    m_handler.reset();
    m_identification.reset();
    m_run.reset();
}

// Leaves the form complete but not sent: the caller presses the button. The defaults are the names
// of the recipient in findReply(), and other names test the comparison with the transfer. Returns
// null when the scheme does not start.
DialogWidget* TestGrantMoneyTransfer::startWith(const QString& fname, const QString& lname)
{
    if (!m_run->scheme->start())
        return nullptr;
    DialogWidget* input = form();
    enter(input, QStringLiteral("number"), transferNumber);
    enter(input, QStringLiteral("phone"), QStringLiteral("79161234567"));
    enter(input, QStringLiteral("fname"), fname);
    enter(input, QStringLiteral("lname"), lname);
    return input;
}

// Runs the handler once and then checks that the last command it took is of the expected type, so
// a wrong or absent command is reported here. QVERIFY and QCOMPARE return only from this helper:
// the failure is recorded, but the calling test goes on.
void TestGrantMoneyTransfer::answer(CommandType::TypeId type, const QString& reply)
{
    FakeHandler::Answer answer;
    answer.reply = reply;
    m_handler->setAnswer(type, answer);
    QVERIFY(m_handler->runOnce());
    QCOMPARE(m_handler->takenCommands().last().type, type);
}

// The search reply is handled within answer(), but the identification ends later, so the change of
// form has to be waited for. The code form comes up waiting for its reminder; answering that ends
// the wait and keeps the same form, which is returned.
DialogWidget* TestGrantMoneyTransfer::codeForm()
{
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    if (!QTest::qWaitFor([&] { return form() != input; }, outcomeWaitMs))
        return nullptr;
    answer(CommandType::MoneyTransferCodeRemind, codeReply());
    return form();
}

void TestGrantMoneyTransfer::cashOut(DialogWidget* code)
{
    enter(code, QStringLiteral("code"), smsCode);
    emit code->buttonClicked();
}

// The check's answer is set before the code is sent, so the stored payment finds it at its first
// poll. payAnswer is left to the caller, who sets it before or after pressing "Print". The result
// is whatever form follows the code form, which would include an error, so tests that depend on it
// look at its button.
DialogWidget* TestGrantMoneyTransfer::checkedTransferForm()
{
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    DialogWidget* code = codeForm();
    if (!code)
        return nullptr;
    cashOut(code);
    if (!QTest::qWaitFor([&] { return form() != code; }, outcomeWaitMs))
        return nullptr;
    return form();
}

// Does by hand what answer() does, without its check of the last command. With the real
// identification the found transfer queues an Identification command that the same run of the
// handler takes, so the last command is no longer the search.
void TestGrantMoneyTransfer::searchWhileTheIdentificationWaits()
{
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    FakeHandler::Answer found;
    found.reply = findReply();
    m_handler->setAnswer(CommandType::FindMoneyTransfer, found);
    QVERIFY(m_handler->runOnce());
}

// Follows one pay-out from the input form to the finished signal and looks at the stored payment,
// the cash box and the printer after each step. The order matters most: the cash stays in the box
// until the gateway has answered the payment, and the order is printed only after that.
void TestGrantMoneyTransfer::payOutPrintsTheOrder()
{
    SchemeFixture& fixture = m_run->fixture;
    fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};

    // The input form, then the search by the number entered.
    DialogWidget* input = startWith(QStringLiteral("IVAN"), QStringLiteral("petrov"));
    QCOMPARE(input->title(), QStringLiteral("Transfer cashout"));
    QCOMPARE(input->buttonText(), QStringLiteral("Next"));
    QCOMPARE(input->helpId(), 140);
    QVERIFY(input->isButtonEnable());
    // Pressed twice, as an impatient operator would. The second press has to be lost in the wait
    // state; that only one command was queued is seen below, where a second runOnce() finds
    // nothing.
    emit input->buttonClicked();
    emit input->buttonClicked();
    QVERIFY(input->isWaitState() && input->isWaitTimeoutPending());
    // Nothing is taken yet because the handler works only when a test runs it.
    QCOMPARE(m_handler->takenCommands().size(), 0);
    answer(CommandType::FindMoneyTransfer, findReply());
    const Command find = m_handler->takenCommands().first();
    QVERIFY(!m_handler->runOnce());
    QCOMPARE(find.params, Utillity::comFindMoneyTransferQuestion(QString(), transferNumber).params);

    // Names match in any letter case: the client is identified with what
    // the operator entered, the recipient's names fixed.
    QTRY_COMPARE_WITH_TIMEOUT(m_identification->inputs.size(), 1, outcomeWaitMs);
    QCOMPARE(m_identification->inputs.first(),
             (QVariantMap{{"number", transferNumber}, {"phone", "79161234567"}, {"fname", "IVAN"}, {"lname", "petrov"},
                          {"readOnlyFields", QStringList{"fname", "lname"}}}));
    QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);

    // The code form names the first transfer; its reminder carries its id.
    DialogWidget* code = form();
    QCOMPARE(code->title(), QStringLiteral("Transfer cashout"));
    QCOMPARE(code->buttonText(), QStringLiteral("Cashout"));
    // The form waits from the moment it appears, as the reminder is requested without any action
    // by the operator.
    QVERIFY(code->isWaitState());
    QCOMPARE(code->findChild<QLabel*>(QStringLiteral("grantTransferLabel"))->text(),
             QStringLiteral("Transfer in the amount of %1 is ready for cashout")
                 .arg(Utillity::currencyToString(643, 1500.05, true, false)));
    // The recipient as the transfer names him, to compare with the client.
    QCOMPARE(code->findChild<QLabel*>(QStringLiteral("grantRecipientLabel"))->text(),
             QStringLiteral("Recipient: Petrov Ivan Sergeevich\nBorn: 01.02.1980\nDocument: Passport <RF> 4510 123456"));
    answer(CommandType::MoneyTransferCodeRemind, codeReply());
    QCOMPARE(m_handler->takenCommands().last().params,
             Utillity::comMoneyTransferCodeRemindQuestion(QString(), transferNumber).params);
    // The reply ends the wait, yet the button stays off: the code field is still empty.
    QVERIFY(!code->isWaitState());
    QVERIFY(!code->isButtonEnable());

    // The code stores a check-only payment that carries the number and the
    // code; the cash leaves only once the gateway has paid.
    cashOut(code);
    // The second press must not store a second payment, so the list below holds one row.
    emit code->buttonClicked();
    // The second column is the check-only mark: 1 here, 0 once "Print" has sent the payment. The
    // two sums stay 0.00 through the whole pay-out, because the amount is kept in the service
    // field "amount" and read back as payOutAmount.
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|1|PsPrepared|0.00|0.00|")});
    QCOMPARE(fixture.storedFields(1), (QStringList{"number=" + transferNumber, "code=" + smsCode, "doctype="}));
    const FindedPayment stored = fixture.db()->findPaymentById(1, operatorId);
    QCOMPARE(stored.serviceFields.first().name, QStringLiteral("amount"));
    QCOMPARE(stored.serviceFields.first().value, QStringLiteral("1500.05"));
    QVERIFY(stored.payOut);
    QCOMPARE(stored.payOutAmount, 1500.05);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);
    QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);

    DialogWidget* done = form();
    QCOMPARE(done->buttonText(), QStringLiteral("Print"));
    QCOMPARE(done->text(), QStringLiteral("Print receipt"));
    QVERIFY(!done->closeButtonIsVisible());
    emit done->buttonClicked();
    emit done->buttonClicked();
    // "Print" has cleared the check-only mark, but the state is still PsChecked as the gateway has
    // not answered. At this point no cash has moved and nothing is printed, and the second press
    // has changed nothing.
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|0.00|0.00|")});
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);
    QVERIFY(done->isWaitState());
    QCOMPARE(m_run->printed.count(), 0);

    // The order, once, as a document, after the gateway's answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->printed.count(), 1, outcomeWaitMs);
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|0.00|0.00|")});
    // The cash is already out of the box when the order is printed: 1500.05 less 1500.05.
    QCOMPARE(fixture.db()->getAmountInCashBox(), 0.0);
    const PrintablePaymentReceipt order = receiptAt(m_run->printed, 0);
    QVERIFY(order.isDocument && !order.isFiscal && !order.toDevice && order.isSale);
    // It names the pay-out it is recorded with once printed; till then it
    // is due.
    QVERIFY(order.isCashOutOrder);
    QCOMPARE(order.paymentId, qint64(1));
    QCOMPARE(order.userId, operatorId);
    QCOMPARE(fixture.db()->findPaymentById(1, operatorId).cashOutOrder, FindedPayment::CashOutOrder::NotPrinted);
    QVERIFY(order.amount.isEmpty());
    QCOMPARE(order.providerName, QStringLiteral("Transfer pay-out"));
    QString problems;
    QVERIFY2(XmlLint::acceptsHtml(order.text, &problems), qPrintable(problems));
    // The day is taken from the stored payment and not from the clock, so the comparison also
    // holds when the test runs across midnight.
    const QString date = stored.postDate.date().toString(QStringLiteral("dd.MM.yyyy"));
    for (const QString& part : {QStringLiteral("Romashka &amp; Co"), QStringLiteral("Petrov Ivan Sergeevich"),
                                QStringLiteral("Passport &lt;RF&gt; 4510 123456"), QStringLiteral("1\u00a0500.05"),
                                QStringLiteral("Payout money transfer № ") + transferNumber, date})
        QVERIFY2(order.text.contains(part), qPrintable(part));
    QVERIFY(!order.text.contains(QStringLiteral("%%")));

    // wait() needs an emission that is still to come. It works here because the scheme reports its
    // end only after the order has been handed to the printer, in a later turn of the event loop.
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);

    // The one-time code is in no log line.
    const QStringList log = fixture.log();
    // The code is searched for in the whole log, while the lines checked after it show that the
    // log was being written at all.
    QVERIFY(!log.filter(smsCode).size());
    for (const char* line : {"[virtual bool GrantMoneyTransfer::start()]", "add process", "code remind success",
                             "[void GrantMoneyTransfer::onEnterCodeComplete()]"})
        QVERIFY2(!log.filter(QLatin1String(line)).isEmpty(), line);
}

void TestGrantMoneyTransfer::payOutThroughTheIdentification()
{
    // The identity check and the identification as the program loads them;
    // the gateway's identification answers come through the handler.
    SchemeFixture& fixture = m_run->fixture;
    fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    // Identification commands are kept open from the start, so the test can answer them one at a
    // time: first with the fields to ask for, then with the identified person.
    IdentificationReplies::keepIdentificationsWaiting(m_handler.data());
    InstanceHolder* registry = InstanceHolder::instance();
    for (const char* name : {"checkidentification", "identification"}) {
        const QSharedPointer<QObject> process = TestSupport::loadBuiltPlugin(QLatin1String(name));
        QVERIFY2(process, name);
        registry->put(QLatin1String(name), process);
    }

    // The found transfer starts the identification, which asks its fields.
    searchWhileTheIdentificationWaits();
    QCOMPARE(m_run->host.subProcesses,
             (QStringList{QStringLiteral("checkidentification"), QStringLiteral("identification")}));
    // One run of the handler took both commands: the search, and the identification that its reply
    // set off.
    QCOMPARE(m_handler->takenCommands().size(), 2);
    QCOMPARE(m_handler->takenCommands().last().type, CommandType::Identification);
    IdentificationReplies::answer(m_handler.data(),
                                  IdentificationReplies::reply(IdentificationReplies::personFields()));

    // The identification asks for the recipient the operator entered, whose
    // names the operator cannot change there.
    DialogWidget* identification = form();
    QCOMPARE(identification->title(), QStringLiteral("Identification"));
    // The two names came from the search and may not be altered, or another person could be
    // identified in the recipient's place. The phone is passed on as well, but stays open to
    // change.
    for (const auto& [name, value, readOnly] : {std::tuple<const char*, const char*, bool>{"fname", "Ivan", true},
                                                {"lname", "Petrov", true}, {"phone", "79161234567", false}}) {
        AbstractPaymentFieldView* view = fieldList(identification)->getPaymentFieldViewByName(QLatin1String(name));
        QVERIFY2(view, name);
        QCOMPARE(view->value(), QLatin1String(value));
        QCOMPARE(view->isReadOnly(), readOnly);
    }
    // The middle name was not asked for in the input form, so it is entered here and has to reach
    // the gateway along with the names carried over.
    enter(identification, QStringLiteral("mname"), QStringLiteral("Sergeevich"));
    QVERIFY(identification->isButtonEnable());
    emit identification->buttonClicked();
    const Command asked = m_handler->takenCommands().last();
    QCOMPARE(asked.type, CommandType::Identification);
    QVERIFY(asked.attachment.fields());
    QCOMPARE(asked.attachment.fields()->fieldValue(QStringLiteral("lname")), QStringLiteral("Petrov"));
    QCOMPARE(asked.attachment.fields()->fieldValue(QStringLiteral("mname")), QStringLiteral("Sergeevich"));
    // A reply with a person's number and no further fields ends the identification, which then
    // shows its closing form.
    IdentificationReplies::answer(m_handler.data(), IdentificationReplies::reply(FieldList(), QStringLiteral("P-3003")));
    QCOMPARE(form()->title(), QStringLiteral("Thank you"));
    emit form()->buttonClicked();

    // Identified: the code form, then the cash-out and its order.
    QTRY_COMPARE_WITH_TIMEOUT(form()->buttonText(), QStringLiteral("Cashout"), outcomeWaitMs);
    DialogWidget* code = form();
    answer(CommandType::MoneyTransferCodeRemind, codeReply());
    cashOut(code);
    // The person's number returned by the identification has become part of the pay-out's own
    // data.
    QCOMPARE(m_run->scheme->getOutputData().toMap().value(QStringLiteral("PersonId")).toString(),
             QStringLiteral("P-3003"));
    QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);
    QCOMPARE(form()->buttonText(), QStringLiteral("Print"));
    emit form()->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_run->printed.count(), 1, outcomeWaitMs);
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|0.00|0.00|")});
    const PrintablePaymentReceipt order = receiptAt(m_run->printed, 0);
    QVERIFY(order.isDocument);
    for (const QString& part : {QStringLiteral("Petrov Ivan Sergeevich"), QStringLiteral("1\u00a0500.05"),
                                QStringLiteral("Payout money transfer № ") + transferNumber})
        QVERIFY2(order.text.contains(part), qPrintable(part));
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    // init() sets "handler" and "checkidentification" anew but not "identification", so the entry
    // is emptied here before the next test.
    registry->put(QStringLiteral("identification"), QSharedPointer<QObject>());
}

// The number is accepted at 9 and at 20 digits and refused at 8; the phone is refused at 10
// digits, one short of the 11 that startWith() enters. Both names are required.
void TestGrantMoneyTransfer::inputFormAcceptsOnlyCompleteEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("number of 9") << "number" << "123456789" << true;
    QTest::newRow("number of 20") << "number" << "12345678901234567890" << true;
    QTest::newRow("number of 8") << "number" << "12345678" << false;
    QTest::newRow("phone of 10") << "phone" << "9161234567" << false;
    QTest::newRow("no first name") << "fname" << "" << false;
    QTest::newRow("no last name") << "lname" << "" << false;
}

// Starts from a complete form and changes one field, so the result depends on that field alone.
void TestGrantMoneyTransfer::inputFormAcceptsOnlyCompleteEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, valid);

    DialogWidget* input = startWith();
    QVERIFY(input->isButtonEnable());
    const QStringList captions{"Transfer number", "Phone number", "First name", "Last name"};
    QStringList shown;
    for (AbstractPaymentFieldView* view : fieldList(input)->fieldViews())
        shown << view->paymentField().caption;
    QCOMPARE(shown, captions);

    enter(input, field, value);
    QCOMPARE(input->isButtonEnable(), valid);
    // The signal is emitted directly and so gets past a disabled button. An incomplete form has to
    // ignore it: no wait begins and the handler finds no command to take.
    emit input->buttonClicked();
    QCOMPARE(input->isWaitState(), valid);
    QCOMPARE(m_handler->runOnce(), valid);
}

// An empty error marks the replies that go on to identification; the others name the exact text
// the operator sees. The rows cover the cash box limit, the comparison of names, amounts that
// cannot be paid and replies without a usable transfer.
void TestGrantMoneyTransfer::findReplyIsChecked_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("lname");
    // Empty when the transfer passes and the client is identified.
    QTest::addColumn<QString>("error");

    QTest::newRow("amount equal to the cash box") << findReply("1500.05") << "Petrov" << QString();
    // The box holds 1500.05, so 1500.05 passes in the row above and 1500.06 does not: the limit is
    // inclusive and exact to the kopeck.
    QTest::newRow("one cent more") << findReply("1500.06") << "Petrov"
                                   << "Insufficient funds to grant a transfer";
    QTest::newRow("last name in capitals") << findReply() << "PETROV" << QString();
    // Names are compared without regard to letter case, but spaces are not trimmed away: "Petrov "
    // is a different name.
    QTest::newRow("trailing space") << findReply() << "Petrov " << "Recipient information not correct";
    QTest::newRow("other first name") << findReply("10", "Ivana") << "Petrov" << "Recipient information not correct";
    // An amount not read, or nothing to pay, is never paid out; the
    // operator is shown what came.
    const QString notRead = QStringLiteral("The gateway gives this transfer's amount as \"%1\", which is not an "
                                           "amount in roubles and kopecks: the transfer is not paid out and no cash "
                                           "is handed out. Call support.");
    // Forms that a lenient number parser might take are refused as well: a third decimal, an
    // exponent, a sign and a decimal comma. The operator sees the text exactly as it came.
    for (const char* amount : {"1500.135", "1e3", "1e20", "-5", "abc", "1500,00"})
        QTest::addRow("amount %s", amount) << findReply(amount) << "Petrov" << notRead.arg(amount);
    // One readable amount does not make up for an unreadable one beside it. Picking the readable
    // amount would hide that the gateway contradicts itself.
    QTest::newRow("amount not read, then one read")
        << findReplyWithAmounts({"abc", "1500.00"}) << "Petrov"
        << "The gateway gives this transfer amounts that do not agree: \"abc\", \"1500.00\". The transfer is not "
           "paid out and no cash is handed out. Call support.";
    QTest::newRow("two amounts that disagree")
        << findReplyWithAmounts({"1500.05", "1500.00"}) << "Petrov"
        << "The gateway gives this transfer amounts that do not agree: \"1500.05\", \"1500.00\". The transfer is "
           "not paid out and no cash is handed out. Call support.";
    QTest::newRow("no amount") << findReplyWithAmounts({}) << "Petrov"
                               << "The gateway's answer gives no amount for this transfer: the transfer is not paid "
                                  "out and no cash is handed out. Call support.";
    // Zero can be read, so it gets its own message instead of the one for amounts that are not
    // amounts.
    QTest::newRow("amount 0") << findReply("0.00") << "Petrov"
                              << QString::fromUtf8("The gateway gives this transfer an amount of 0.00 \u20bd: a "
                                                   "transfer of nothing is not paid out.");
    QTest::newRow("no reply") << QString() << "Petrov" << "Transfer search error";
    QTest::newRow("reply without result") << emptyReply() << "Petrov" << "Transfer search error";
    QTest::newRow("no transfer")
        << QStringLiteral("<response>%1<moneyTransfers/></response>").arg(successResult()) << "Petrov"
        << "Transfer not found";
}

// Handles both outcomes: the accepted replies end at the code form, the refused ones at an error
// that stops everything before a client is identified.
void TestGrantMoneyTransfer::findReplyIsChecked()
{
    QFETCH(QString, reply);
    QFETCH(QString, lname);
    QFETCH(QString, error);

    DialogWidget* input = startWith(QStringLiteral("Ivan"), lname);
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, reply);
    if (error.isEmpty()) {
        // The identification is started while the reply is being handled, so it is already listed
        // here; only its result has to be waited for.
        QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("checkidentification")});
        QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);
        QCOMPARE(form()->buttonText(), QStringLiteral("Cashout"));
        // Takes the code reminder that the new form has queued, which shows that the pay-out went
        // on to ask for it.
        QVERIFY(m_handler->runOnce());
        return;
    }

    DialogWidget* shown = form();
    QCOMPARE(shown->title(), QStringLiteral("Error"));
    QCOMPARE(shown->text(), error);
    QCOMPARE(shown->buttonText(), QStringLiteral("Close"));
    QVERIFY(m_run->host.subProcesses.isEmpty());
    // The process is not over while the error is shown. It ends, with false, when the operator
    // presses "Close".
    QVERIFY(m_run->finished.isEmpty());
    // Nothing more goes to the gateway: no code is sent, nothing is paid.
    QVERIFY(!m_handler->runOnce());
    emit shown->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->fixture.payments().isEmpty());
    QCOMPARE(m_run->fixture.db()->getAmountInCashBox(), 1500.05);
}

// The last column is what remains of 150005 kopecks: 150005 - 120050 = 29955, 150005 - 100000 =
// 50005, and 150005 - 99990 = 50015. The last row gives the amount twice, once with spaces around
// it and one decimal; both read as 999.90 and so agree.
void TestGrantMoneyTransfer::amountIsPaidOutAsWritten_data()
{
    QTest::addColumn<QStringList>("amounts");
    // On the code form and the order.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("centsLeftInTheBox");

    QTest::newRow("two decimals") << QStringList{"1500.05"} << "1\u00a0500.05" << "1500.05" << qint64(0);
    QTest::newRow("one decimal") << QStringList{"1200.5"} << "1\u00a0200.50" << "1200.50" << qint64(29955);
    QTest::newRow("no point") << QStringList{"1000"} << "1\u00a0000.00" << "1000.00" << qint64(50005);
    QTest::newRow("two that agree") << QStringList{" 999.9 ", "999.90"} << "999.90" << "999.90" << qint64(50015);
}

// Follows one amount through all the places where it appears: the label on the code form, the
// stored field, the cash box and the order. A rounding step in between would show up as a
// difference of a kopeck.
void TestGrantMoneyTransfer::amountIsPaidOutAsWritten()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(qint64, centsLeftInTheBox);

    SchemeFixture& fixture = m_run->fixture;
    fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReplyWithAmounts(amounts));
    QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);
    DialogWidget* code = form();
    QCOMPARE(code->findChild<QLabel*>(QStringLiteral("grantTransferLabel"))->text(),
             QString::fromUtf8("Transfer in the amount of %1 \u20bd is ready for cashout").arg(shown));
    answer(CommandType::MoneyTransferCodeRemind, codeReply());
    cashOut(code);
    QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);
    // Stored with a point, two decimals and no grouping space: 1200.5 is shown as 1 200.50 but
    // kept as 1200.50.
    QCOMPARE(fixture.db()->findPaymentById(1, operatorId).serviceFields.first().value, stored);

    emit form()->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_run->printed.count(), 1, outcomeWaitMs);
    // Compared in whole kopecks, because a difference of two doubles such as 1500.05 - 1200.50
    // need not equal 299.55 exactly.
    QCOMPARE(Utillity::toCents(fixture.db()->getAmountInCashBox()), centsLeftInTheBox);
    const QString order = receiptAt(m_run->printed, 0).text;
    QVERIFY2(order.contains(shown), qPrintable(order));
}

// Shows that the scheme acts on a response only if it carries the id of the command it is waiting
// for, and only once. The test emits the handler's signal itself, so it chooses the id and the
// moment.
void TestGrantMoneyTransfer::foreignAndRepeatedRepliesAreLeftAlone()
{
    // The gateway has not answered yet: the command is in flight.
    FakeHandler::Answer inFlight;
    // With the state Sent the handler takes the command but gives no reply, which leaves the
    // scheme waiting with a known command id.
    inFlight.state = CommandState::Sent;
    m_handler->setAnswer(CommandType::FindMoneyTransfer, inFlight);
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    QVERIFY(m_handler->runOnce());
    const QString id = m_handler->takenCommands().first().id;
    QVERIFY(!id.isEmpty());

    // Returns a QPointer, which turns null when the object is deleted. That makes it visible
    // whether the scheme took the response over.
    const auto reply = [](const QString& text) {
        auto* response = new Response;
        response->init(CommandType::FindMoneyTransfer, text);
        return QPointer<Response>(response);
    };
    QPointer<Response> foreign = reply(findReply());
    emit m_handler->getResponse(QStringLiteral("another-command"), foreign.data());
    // A response to another command is left undeleted, as it belongs to somebody else, and the
    // form goes on waiting.
    QVERIFY(foreign);
    QCOMPARE(form(), input);
    QVERIFY(input->isWaitState());

    QPointer<Response> own = reply(findReply("1500.06"));
    emit m_handler->getResponse(id, own.data());
    // The scheme deletes its own response while handling the signal, so the pointer is null at
    // once. The amount of 1500.06 leads to an error form, which makes a later change easy to see.
    QVERIFY(!own);
    QCOMPARE(form()->text(), QStringLiteral("Insufficient funds to grant a transfer"));

    // The same id again, now with a reply that would pass. It has already been answered, so this
    // one is neither acted on nor deleted.
    QPointer<Response> repeated = reply(findReply());
    emit m_handler->getResponse(id, repeated.data());
    QVERIFY(repeated);
    QCOMPARE(form()->text(), QStringLiteral("Insufficient funds to grant a transfer"));
    QVERIFY(m_run->host.subProcesses.isEmpty());
    // The scheme took neither of these two, so the test has to delete them.
    delete foreign.data();
    delete repeated.data();
}

// After a failed identification the pay-out ends with false and shows no error of its own: the
// input form is still the only one that was shown, and no code reminder is queued.
void TestGrantMoneyTransfer::failedIdentificationClosesAtOnce()
{
    m_identification->succeed = false;
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(form(), input);
    QCOMPARE(m_run->host.shown.size(), 1);
    QVERIFY(!m_handler->runOnce());
}

void TestGrantMoneyTransfer::codeReminderFailure_data()
{
    QTest::addColumn<QString>("reply");

    QTest::newRow("no reply") << QString();
    QTest::newRow("reply without result") << emptyReply();
}

// A failed reminder ends the pay-out instead of leaving a code form for which no code was sent. An
// empty reply and one without a result are treated alike.
void TestGrantMoneyTransfer::codeReminderFailure()
{
    QFETCH(QString, reply);

    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);
    answer(CommandType::MoneyTransferCodeRemind, reply);
    QCOMPARE(form()->text(), QStringLiteral("Get code error"));
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

// Five digits are one short. While the code is incomplete the button is off, the code is kept out
// of the output data, and a press that is forced through stores no payment.
void TestGrantMoneyTransfer::codeMustBeComplete()
{
    DialogWidget* code = codeForm();
    QVERIFY(code);
    AbstractPaymentFieldView* field = fieldList(code)->getPaymentFieldViewByName(QStringLiteral("code"));
    QCOMPARE(field->paymentField().caption, QStringLiteral("Enter SMS code"));
    QCOMPARE(field->paymentField().format, QStringLiteral("000000;0;*"));

    field->setValue(QStringLiteral("48291"));
    QVERIFY(!code->isButtonEnable());
    QVERIFY(!m_run->scheme->getOutputData().toMap().contains(QStringLiteral("code")));
    emit code->buttonClicked();
    QVERIFY(m_run->fixture.payments().isEmpty());

    field->setValue(smsCode);
    QVERIFY(code->isButtonEnable());
    QCOMPARE(m_run->scheme->getOutputData().toMap().value(QStringLiteral("code")).toString(), smsCode);
    // The identification's answer is the working data from now on.
    QCOMPARE(m_run->scheme->getOutputData().toMap().value(QStringLiteral("PersonId")).toString(),
             QStringLiteral("P-1001"));
}

// Counts the attempts: the first code and the four forms that follow a rejection make five codes
// and five payments. Closing the fifth error ends the pay-out with false.
void TestGrantMoneyTransfer::rejectedChecksReturnToTheCode()
{
    SchemeFixture& fixture = m_run->fixture;
    // The angle brackets show that the gateway's text is set as plain text; as rich text the <1>
    // would be taken for a tag.
    fixture.gateway()->checkAnswer = {PaymentStateCode::PsCheckError, QStringLiteral("Wrong code <1>"), {}};
    DialogWidget* code = codeForm();
    QVERIFY(code);
    cashOut(code);
    QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);

    // The gateway's text, shown as it is; each rejection leads to a new code
    // form, four times, and a new check-only payment for each code. Escape
    // closes the error as its button does.
    for (int rejection = 1; rejection <= 5; ++rejection) {
        DialogWidget* error = form();
        QCOMPARE(error->title(), QStringLiteral("Error"));
        QCOMPARE(error->text(), QStringLiteral("Wrong code <1>"));
        QCOMPARE(error->getTextLabel()->textFormat(), Qt::PlainText);
        // Escape is tried on the first error only, the button on the others; both have to lead to
        // the same next step.
        if (rejection == 1)
            QTest::keyClick(error, Qt::Key_Escape);
        else
            emit error->buttonClicked();
        if (rejection == 5)
            break;
        DialogWidget* again = form();
        // The new form has to be a different object with an empty code, so a rejected code cannot
        // be sent again by pressing the button.
        QVERIFY(again != error && again != code);
        QCOMPARE(again->buttonText(), QStringLiteral("Cashout"));
        QVERIFY(!again->isButtonEnable());
        cashOut(again);
        // After rejection number n there are n + 1 payments, because each code is checked by a
        // payment of its own. Earlier ones keep their state, as the first row shows at the end.
        QCOMPARE(fixture.payments().size(), rejection + 1);
        QTRY_VERIFY_WITH_TIMEOUT(form() != again, outcomeWaitMs);
    }
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(fixture.payments().first(), QStringLiteral("1|1|PsCheckError|0.00|0.00|"));
    QCOMPARE(fixture.payments().size(), 5);
    QCOMPARE(m_run->printed.count(), 0);
}

void TestGrantMoneyTransfer::timeOuts_data()
{
    QTest::addColumn<QString>("unanswered");

    QTest::newRow("no find reply") << QStringLiteral("find");
    QTest::newRow("no code reply") << QStringLiteral("code");
    QTest::newRow("no check answer") << QStringLiteral("check polls");
    QTest::newRow("no check answer within the code form's wait") << QStringLiteral("check wait");
}

// Lets one answer stay out, checks the time-out error, and then delivers that answer late. The
// late answer must neither show a form nor end the process; only closing the error does that.
void TestGrantMoneyTransfer::timeOuts()
{
    QFETCH(QString, unanswered);

    // An optional lets the quick polls begin in the middle of the test and last until its end,
    // when the destructor undoes them.
    std::optional<QuickPolls> quickPolls;
    if (unanswered == QLatin1String("check polls")) {
        DialogWidget* code = codeForm();
        QVERIFY(code);
        // The check's polls run out long before the form's wait.
        quickPolls.emplace();
        cashOut(code);
        QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);
    } else if (unanswered == QLatin1String("check wait")) {
        DialogWidget* code = codeForm();
        QVERIFY(code);
        // The code form's wait runs out long before the check's polls.
        BaseWidget::setWaitSecondLength(2);
        cashOut(code);
        QVERIFY(code->isWaitState() && code->isWaitTimeoutPending());
        QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);
    } else if (unanswered == QLatin1String("code")) {
        BaseWidget::setWaitSecondLength(2);
        DialogWidget* input = startWith();
        emit input->buttonClicked();
        answer(CommandType::FindMoneyTransfer, findReply());
        QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);
        DialogWidget* code = form();
        QCOMPARE(code->buttonText(), QStringLiteral("Cashout"));
        QVERIFY(code->isWaitState() && code->isWaitTimeoutPending());
        QTRY_VERIFY_WITH_TIMEOUT(form() != code, outcomeWaitMs);
    } else {
        BaseWidget::setWaitSecondLength(2);
        DialogWidget* input = startWith();
        emit input->buttonClicked();
        QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);
    }
    DialogWidget* error = form();
    QCOMPARE(error->text(), QStringLiteral("Operation timeout error"));
    // The number of forms shown so far is the mark against which the late answer is measured.
    const int shown = m_run->host.shown.size();

    // The answer that comes after the wait ended takes the pay-out no further.
    if (unanswered == QLatin1String("find")) {
        answer(CommandType::FindMoneyTransfer, findReply());
        // The late reply names a valid transfer, so without the time-out it would have started the
        // identification.
        QVERIFY(m_identification->inputs.isEmpty());
    } else if (unanswered == QLatin1String("code")) {
        answer(CommandType::MoneyTransferCodeRemind, codeReply());
    } else {
        // A checker left behind would poll as often as the check's did.
        const int checkPollMs = PaymentStateChecker::pollInterval();
        // emplace() first ends quick polls that are still on and then starts them anew, so both
        // check cases go on from the same state.
        quickPolls.emplace();
        m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
        // The stored payment is checked after all, since it lives on in the database without the
        // form. Only when that has happened and enough time for another poll has passed do the
        // counts below prove anything.
        QTRY_VERIFY_WITH_TIMEOUT(m_run->fixture.payments().value(0).contains(QStringLiteral("|PsChecked|")),
                                 outcomeWaitMs);
        QVERIFY(statePollsCameRound(checkPollMs));
    }
    QCOMPARE(m_run->host.shown.size(), shown);
    QCOMPARE(form(), error);
    QVERIFY(m_run->finished.isEmpty());

    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

// Storage is refused only after the code form is up, so the failure falls on the check payment
// itself. The error comes at once, without a wait.
void TestGrantMoneyTransfer::checkPaymentNotStored()
{
    DialogWidget* code = codeForm();
    QVERIFY(code);
    QVERIFY(m_run->fixture.refuseNewPayments());
    cashOut(code);
    QCOMPARE(form()->text(), QStringLiteral("Payment was not stored"));
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    // No late "Payment was not stored" from the checker either: it would
    // come as a queued call, and every one queued so far is delivered.
    QCoreApplication::sendPostedEvents();
    // Exactly three forms: the input, the code and one error. A second message from the checker
    // would make it four.
    QCOMPARE(m_run->host.shown.size(), 3);
    QCOMPARE(m_run->printed.count(), 0);
}

// The box is looked at again on "Print", not only at the search, as much can happen to it in
// between. Here it is emptied by an encashment after the gateway has accepted the code.
void TestGrantMoneyTransfer::cashThatCannotLeaveTheBox()
{
    SchemeFixture& fixture = m_run->fixture;
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    QCOMPARE(done->buttonText(), QStringLiteral("Print"));

    // The box was emptied meanwhile: the gateway is not asked to pay.
    QVERIFY(fixture.db()->registerEncashment(QStringLiteral("Ivanov"), 0, operatorId) > 0);
    emit done->buttonClicked();
    // No wait is needed: the refusal comes within the button press, before anything is sent.
    QVERIFY(form() != done);
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), QStringLiteral("Insufficient funds to grant a transfer"));
    QCOMPARE(m_run->printed.count(), 0);
    // The check-only mark is still 1, so the payment was never released to the gateway.
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|1|PsChecked|0.00|0.00|")});
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

void TestGrantMoneyTransfer::payNotConfirmed_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");

    QTest::newRow("refused") << true << "Transfer already paid <2>";
    QTest::newRow("no answer") << false
                               << "The gateway has not confirmed the pay-out yet: hand out no cash. The pay-out is "
                                  "stored and is still being sent; its details show its state.";
}

// Covers a refusal by the gateway and its silence. In both cases no cash leaves the box and
// nothing is printed, but the texts differ: a refusal shows the gateway's reason, while silence
// warns the operator that the pay-out is still under way.
void TestGrantMoneyTransfer::payNotConfirmed()
{
    QFETCH(bool, refused);
    QFETCH(QString, shown);

    SchemeFixture& fixture = m_run->fixture;
    if (refused)
        fixture.gateway()->payAnswer = {PaymentStateCode::PsPayError, QStringLiteral("Transfer already paid <2>"), {}};
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    // Unanswered, the payment's polls run out at once.
    std::optional<QuickPolls> quickPolls;
    if (!refused)
        quickPolls.emplace();
    emit done->buttonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(form() != done, outcomeWaitMs);

    // The gateway's reason once, and nothing leaves the box.
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), shown);
    QCOMPARE(form()->getTextLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);
    QCOMPARE(m_run->printed.count(), 0);
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    // Looked at a second time because closing the error must not move the cash either.
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);
}

void TestGrantMoneyTransfer::lateConfirmationIsHandedOutOnce_data()
{
    QTest::addColumn<bool>("restarted");

    QTest::newRow("the window stopped waiting") << false;
    QTest::newRow("the program restarted") << true;
}

// The gateway confirms only after the window has given up. The pay-out is then paid while its cash
// is still in the box, and handOutCash() has to settle it exactly once, from the same process
// object or from one that knows nothing of the earlier run.
void TestGrantMoneyTransfer::lateConfirmationIsHandedOutOnce()
{
    QFETCH(bool, restarted);

    SchemeFixture& fixture = m_run->fixture;
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    {
        // The gateway does not answer while the window waits: it is closed.
        QuickPolls quickPolls;
        emit done->buttonClicked();
        QTRY_VERIFY_WITH_TIMEOUT(form() != done, outcomeWaitMs);
    }
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);

    // The gateway pays afterwards: the pay-out is paid, its cash still in the box.
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    QTRY_COMPARE_WITH_TIMEOUT(fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|0.00|0.00|")},
                              outcomeWaitMs);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);
    QCOMPARE(m_run->printed.count(), 0);
    const FindedPayment paid = fixture.db()->findPaymentById(1, operatorId);
    // Paid by the gateway, but its cash not handed out: this is the state in which handOutCash()
    // works and copyRecipe() declines.
    QVERIFY(paid.awaitsCashHandOut());
    QCOMPARE(paid.payOutAmount, 1500.05);

    // After a restart a new process object hands it out: it keeps nothing of the run.
    QScopedPointer<GrantMoneyTransfer> fresh;
    GrantMoneyTransfer* scheme = m_run->scheme.data();
    if (restarted) {
        // A new object needs the user, the currency and the provider set by hand, and has to be
        // attached to the host for its forms to show up there.
        fresh.reset(new GrantMoneyTransfer);
        fresh->setUserId(operatorId);
        fresh->setUserCurrencyId(643);
        fresh->setProvider(grantProvider());
        m_run->host.attach(fresh.data());
        scheme = fresh.data();
    }
    // These spies watch whichever object does the hand-out; those in m_run are tied to the first
    // one.
    QSignalSpy printed(scheme, &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(scheme, &OperationFlow::processFinished);
    // Only the number and the user are given. The recipient, the document, the amount and the date
    // on the order all have to come from the stored pay-out.
    Payment payment;
    payment.ptId = 1;
    payment.userId = operatorId;
    // Its cash is still in the box: it has no order to print yet.
    QVERIFY(!scheme->copyRecipe(payment, false));
    QVERIFY(scheme->handOutCash(payment));
    // The cash is out and the order printed by the time the call returns; only the finished signal
    // comes later.
    QCOMPARE(fixture.db()->getAmountInCashBox(), 0.0);
    QCOMPARE(printed.count(), 1);
    const PrintablePaymentReceipt order = receiptAt(printed, 0);
    QVERIFY(order.isDocument && !order.isFiscal && order.isCashOutOrder);
    QCOMPARE(order.paymentId, qint64(1));
    QCOMPARE(order.userId, operatorId);
    for (const QString& part : {QStringLiteral("Petrov Ivan Sergeevich"), QStringLiteral("Passport &lt;RF&gt; 4510 123456"),
                                QStringLiteral("1\u00a0500.05"), QStringLiteral("Payout money transfer № ") + transferNumber,
                                paid.postDate.date().toString(QStringLiteral("dd.MM.yyyy"))})
        QVERIFY2(order.text.contains(part), qPrintable(part));
    QVERIFY(finished.wait(outcomeWaitMs));
    QCOMPARE(finished.first().first().toBool(), true);
    const FindedPayment handedOut = fixture.db()->findPaymentById(1, operatorId);
    QVERIFY(handedOut.cashHandedOut && !handedOut.awaitsCashHandOut());

    // A second press hands out nothing and prints nothing.
    QVERIFY(scheme->handOutCash(payment));
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), QStringLiteral("The cash of this pay-out has already been handed out"));
    emit form()->buttonClicked();
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.last().first().toBool(), false);
    QCOMPARE(printed.count(), 1);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 0.0);
}

// A pay-out that has been sent is counted against the box before its fate is known, since the
// gateway may still pay it. Searching for the same transfer twice shows the two wordings: first
// "may be owed", then "are owed".
void TestGrantMoneyTransfer::payOutNotFinalMayBeOwed()
{
    SchemeFixture& fixture = m_run->fixture;
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    // "Print" sends it, and the run ends before the gateway answers.
    emit done->buttonClicked();
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|0.00|0.00|")});
    // Stopping ends the run but not the stored payment, which stays sent and can still be
    // completed by the gateway.
    QVERIFY(m_run->scheme->stop());
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);

    // The next run is asked for the same transfer: its cash may be owed,
    // and nobody is identified for it.
    const int identifications = m_run->host.subProcesses.size();
    // Runs a new search up to its reply and returns the text shown. The refusal comes while the
    // reply is handled, so no wait is needed.
    const auto searched = [this] {
        DialogWidget* input = startWith();
        emit input->buttonClicked();
        answer(CommandType::FindMoneyTransfer, findReply());
        return form()->text();
    };
    // The sums follow from the box of 1500.05: all of it may be owed to pay-out 1, nothing is
    // free, so the new transfer of 1500.05 needs that much more cash. Only the sentence about the
    // owed pay-outs changes, and it is filled in through %1.
    const QString refusal = QStringLiteral("The cash box holds 1\u00a0500.05 ₽. %1 Paying out this transfer of "
                                           "1\u00a0500.05 ₽ would take their cash. Cash in at least 1\u00a0500.05 ₽, "
                                           "then start the pay-out again.");
    QCOMPARE(searched(), refusal.arg(QStringLiteral("Pay-outs sent and not confirmed by the gateway yet may be owed "
                                                    "1\u00a0500.05 ₽: No. 1.")));
    QCOMPARE(m_run->host.subProcesses.size(), identifications);
    emit form()->buttonClicked();

    // The gateway pays it: owed now, and still in the box.
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    QTRY_COMPARE_WITH_TIMEOUT(fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|0.00|0.00|")},
                              outcomeWaitMs);
    QCOMPARE(searched(), refusal.arg(QStringLiteral("Pay-outs paid by the gateway and not handed out yet are owed "
                                                    "1\u00a0500.05 ₽: No. 1.")));
    QCOMPARE(m_run->host.subProcesses.size(), identifications);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 1500.05);
    QCOMPARE(m_run->printed.count(), 0);
}

// Writes the pay-out straight to the database, with no form and no gateway: stored as prepared,
// its check-only mark cleared, then set to complete. Its cash stays in the box and is therefore
// owed. The payment sums are 0 because the amount lives in the "amount" field, as in a real
// pay-out. Returns -1 if a step fails, so callers check for a number above 0.
qlonglong TestGrantMoneyTransfer::storePaidPayOut(const QString& amount)
{
    AbstractDb* db = m_run->fixture.db();
    Provider provider = grantProvider();
    provider.setFieldValue(QStringLiteral("number"), QStringLiteral("771249999"));
    FieldShortInfo kept;
    kept.name = QStringLiteral("amount");
    kept.value = amount;
    kept.type = QStringLiteral("text");
    const qlonglong ptId = db->addPayment(provider, {kept}, 0, 0, operatorId, false, PaymentStateCode::PsPrepared,
                                          PaymentResultCode::Success, true, QString(), 0, 0);
    if (ptId <= 0 || !db->resetOnlyCheck(ptId, operatorId, false)
        || !db->changePaymentState(ptId, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(),
                                   operatorId))
        return -1;
    return ptId;
}

void TestGrantMoneyTransfer::cashOwedToAPaidPayOutIsKept_data()
{
    QTest::addColumn<bool>("atPrint");

    QTest::newRow("owed before the search") << false;
    QTest::newRow("owed by the time of Print") << true;
}

void TestGrantMoneyTransfer::cashThatCannotBeReadIsNotPaidOut_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    // At the hand-out of a pay-out the gateway has paid, or at the search.
    QTest::addColumn<bool>("atHandOut");
    QTest::addColumn<QString>("said");

    QTest::newRow("which providers pay out")
        << "static" << "providerPaySchemas" << false
        << "Whether cash in the box is owed to pay-outs paid by the gateway could not be read: this transfer is not "
           "paid out. Start the pay-out again.";
    QTest::newRow("the cash in the box, at the search")
        << "base" << "cashbox" << false
        << "How much cash the box holds could not be read from the database: this transfer is not paid out. Start "
           "the pay-out again.";
    QTest::newRow("the cash in the box, at the hand-out")
        << "base" << "cashbox" << true
        << "The gateway has paid the transfer out, but how much cash the box holds could not be read from the "
           "database. Hand out no cash yet: the pay-out stays owed. Hand the cash out from the pay-out's details "
           "(\"Hand out the cash\") once the cash box can be read.";
}

// A renamed table makes the query fail while the rest of the database keeps working. A failed read
// must not pass for an empty box or for nothing owed, so each row expects its own explanation.
void TestGrantMoneyTransfer::cashThatCannotBeReadIsNotPaidOut()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(bool, atHandOut);
    QFETCH(QString, said);
    AbstractDb* db = m_run->fixture.db();
    // Stored before the table is renamed, as that needs a working database. Its 300 are well
    // within the 1500.05 in the box, so a refusal can only come from the failed read.
    const qlonglong paid = atHandOut ? storePaidPayOut(QStringLiteral("300")) : 0;
    // With false as the second argument the call returns the connection by its name without trying
    // to open it.
    QSqlQuery rename(QSqlDatabase::database(database, false));
    QVERIFY(rename.exec(QStringLiteral("ALTER TABLE %1 RENAME TO unreadable").arg(table)));
    if (atHandOut) {
        Payment payment;
        payment.ptId = paid;
        payment.userId = operatorId;
        QVERIFY(m_run->scheme->handOutCash(payment));
    } else {
        DialogWidget* input = startWith();
        emit input->buttonClicked();
        answer(CommandType::FindMoneyTransfer, findReply());
    }
    // The name is put back before the results are checked, because the last check reads the
    // pay-out from the database again.
    QVERIFY(rename.exec(QStringLiteral("ALTER TABLE unreadable RENAME TO %1").arg(table)));

    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), said);
    QVERIFY(m_run->host.subProcesses.isEmpty());
    QCOMPARE(m_run->printed.count(), 0);
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    // The failed hand-out must leave the pay-out owed, so that it can be repeated later.
    if (atHandOut)
        QVERIFY(db->findPaymentById(paid, operatorId).awaitsCashHandOut());
}

void TestGrantMoneyTransfer::amountNotReadIsNotHandedOutOrPrinted_data()
{
    QTest::addColumn<bool>("handedOut");
    QTest::newRow("its cash in the box") << false;
    QTest::newRow("its order printed again") << true;
}

// The stored amount is damaged after the pay-out has been completed. Handing out the cash and
// printing the order again both depend on it, so both have to refuse with the same text.
void TestGrantMoneyTransfer::amountNotReadIsNotHandedOutOrPrinted()
{
    QFETCH(bool, handedOut);
    AbstractDb* db = m_run->fixture.db();
    const qlonglong ptId = storePaidPayOut(QStringLiteral("300"));
    QVERIFY(ptId > 0);
    if (handedOut)
        QVERIFY(db->registerPayOutCash(ptId, operatorId));
    // Taken after the optional hand-out: 1500.05 with the cash still in the box, 1200.05 after the
    // 300 have left it. The check at the end wants this same value back.
    const double inBox = db->getAmountInCashBox();
    QSqlQuery damage(QSqlDatabase::database(QStringLiteral("base"), false));
    // Replaces the number between the markup of the stored data with a word. The field is still
    // there, but its value can no longer be read as an amount.
    QVERIFY(damage.exec(QStringLiteral("UPDATE payTransaction SET data=replace(data, '>300<', '>триста<')")));

    Payment payment;
    payment.ptId = ptId;
    payment.userId = operatorId;
    // Both calls return true, as each takes the request up and answers it with an error form.
    QVERIFY(handedOut ? m_run->scheme->copyRecipe(payment, false) : m_run->scheme->handOutCash(payment));
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), QStringLiteral("The amount of this pay-out could not be read from the database: no cash "
                                            "is handed out and no cash-out order is printed for it. Call support."));
    QCOMPARE(m_run->printed.count(), 0);
    QCOMPARE(db->getAmountInCashBox(), inBox);
    // The refusal must not alter the record of the cash either: it stays handed out or not, as it
    // was before.
    QCOMPARE(db->findPaymentById(ptId, operatorId).cashHandedOut, handedOut);
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

// Another pay-out's cash lies in the same box. The test creates that debt either before the search
// or between the check and "Print", and expects the same refusal at both places.
void TestGrantMoneyTransfer::cashOwedToAPaidPayOutIsKept()
{
    QFETCH(bool, atPrint);

    SchemeFixture& fixture = m_run->fixture;
    AbstractDb* db = fixture.db();
    DialogWidget* done = nullptr;
    qlonglong owed = 0;
    if (atPrint) {
        done = checkedTransferForm();
        QVERIFY(done);
        // Another pay-out is confirmed meanwhile: its cash is in the box.
        owed = storePaidPayOut(QStringLiteral("1000"));
        emit done->buttonClicked();
    } else {
        owed = storePaidPayOut(QStringLiteral("1000"));
        DialogWidget* input = startWith();
        emit input->buttonClicked();
        answer(CommandType::FindMoneyTransfer, findReply());
    }
    QVERIFY(owed > 0);

    // The box holds the transfer, but not beside what it owes.
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    // Of the 1500.05 in the box 1000.00 are owed, which leaves 500.05 free. The transfer needs
    // 1500.05, so 1000.00 have to be cashed in.
    QCOMPARE(form()->text(),
             QStringLiteral("The cash box holds 1\u00a0500.05 ₽. Pay-outs paid by the gateway and not handed out "
                            "yet are owed 1\u00a0000.00 ₽: No. %1. Paying out this transfer of 1\u00a0500.05 ₽ would "
                            "take their cash. Cash in at least 1\u00a0000.00 ₽, then start the pay-out again.")
                 .arg(owed));
    // On "Print" the client has long been identified, at the search nobody has been: the refusal
    // comes first there.
    QVERIFY(m_run->host.subProcesses.size() == (atPrint ? 1 : 0));
    QCOMPARE(db->getAmountInCashBox(), 1500.05);
    QCOMPARE(m_run->printed.count(), 0);
    if (atPrint)
        QCOMPARE(fixture.payments().first(), QStringLiteral("1|1|PsChecked|0.00|0.00|"));
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(db->findPaymentById(owed, operatorId).awaitsCashHandOut());

    // Once the box holds both, the same transfer is searched and identified.
    QVERIFY(db->registerCashIn(1000, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);
    QCOMPARE(form()->buttonText(), QStringLiteral("Cashout"));
    QVERIFY(m_handler->runOnce());
}

void TestGrantMoneyTransfer::handOutTheBoxCannotCover_data()
{
    QTest::addColumn<bool>("windowWaits");

    QTest::newRow("paid after the window stopped waiting") << false;
    QTest::newRow("paid while the window waits") << true;
}

// The box is emptied after "Print" has passed its check but before the gateway pays. The transfer
// is then paid and cannot be handed out, whether the window is still waiting or has given up. The
// pay-out has to stay owed and be settled after a cash-in.
void TestGrantMoneyTransfer::handOutTheBoxCannotCover()
{
    QFETCH(bool, windowWaits);

    SchemeFixture& fixture = m_run->fixture;
    AbstractDb* db = fixture.db();
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    {
        // Only the case in which the window gives up needs quick polls. They end with the block,
        // so the later steps run at the usual pace.
        std::optional<QuickPolls> quickPolls;
        if (!windowWaits)
            quickPolls.emplace();
        emit done->buttonClicked();
        // The box is emptied before the gateway pays.
        QVERIFY(db->registerEncashment(QStringLiteral("Ivanov"), 0, operatorId) > 0);
        if (windowWaits) {
            fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
            QTRY_VERIFY_WITH_TIMEOUT(form() != done, outcomeWaitMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(form() != done, outcomeWaitMs);
            QCOMPARE(form()->title(), QStringLiteral("Error"));
            emit form()->buttonClicked();
            fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
            QTRY_COMPARE_WITH_TIMEOUT(fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|0.00|0.00|")},
                                      outcomeWaitMs);
        }
    }
    Payment payment;
    payment.ptId = 1;
    payment.userId = operatorId;
    // While the window waits, the scheme tries the hand-out by itself as soon as the gateway has
    // paid. Otherwise it has to be asked for, as from the pay-out's details.
    if (!windowWaits)
        QVERIFY(m_run->scheme->handOutCash(payment));

    // What the box lacks and what to do; nothing leaves it, nothing is printed.
    const QString shortfall = QStringLiteral(
        "The gateway has paid the transfer out, but the cash box holds 0.00 ₽ and the pay-out needs 1\u00a0500.05 ₽: "
        "1\u00a0500.05 ₽ short. Hand out no cash yet: cash in at least 1\u00a0500.05 ₽, then hand the cash out from "
        "the pay-out's details.");
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), shortfall);
    QCOMPARE(m_run->printed.count(), 0);
    QCOMPARE(db->getAmountInCashBox(), 0.0);
    QVERIFY(db->findPaymentById(1, operatorId).awaitsCashHandOut());
    emit form()->buttonClicked();
    // The last emission is read, because in the case without a waiting window the first error has
    // already ended the process once.
    QCOMPARE(m_run->finished.last().first().toBool(), false);

    // Cashed in, the same pay-out is handed out from its details, once.
    QVERIFY(db->registerCashIn(1500.05, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    // The same pay-out is taken up again after its failed attempt; with 1500.05 back in the box
    // the cash leaves it and the order is printed once.
    QVERIFY(m_run->scheme->handOutCash(payment));
    QCOMPARE(m_run->printed.count(), 1);
    QCOMPARE(db->getAmountInCashBox(), 0.0);
    QVERIFY(db->findPaymentById(1, operatorId).cashHandedOut);
}

void TestGrantMoneyTransfer::identifiedClientMustBeTheRecipient()
{
    // The identity check names someone else than the transfer's recipient.
    m_identification->client.insert(QStringLiteral("fname"), QStringLiteral("Anna"));
    m_identification->client.insert(QStringLiteral("lname"), QStringLiteral("Sidorova"));
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);

    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), QStringLiteral("The identified client is not the recipient of the transfer"));
    // No code goes to the recipient, nothing is stored.
    QVERIFY(!m_handler->runOnce());
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->fixture.payments().isEmpty());
}

// The transfer names 01.02.1980 and document 4510 123456. A different year or number is refused,
// while a number written without its space still matches. Details that the client did not show do
// not count against him.
void TestGrantMoneyTransfer::namesakeIsNotTheRecipient_data()
{
    QTest::addColumn<QVariantMap>("shown");
    QTest::addColumn<bool>("recipient");

    QTest::newRow("another birth date") << QVariantMap{{"birthDate", "1981-02-01"}} << false;
    QTest::newRow("another document") << QVariantMap{{"passport", "4510 654321"}} << false;
    QTest::newRow("the same person") << QVariantMap{{"birthDate", "01.02.1980"}, {"passport", "4510123456"}} << true;
    QTest::newRow("no document shown") << QVariantMap{} << true;
}

void TestGrantMoneyTransfer::namesakeIsNotTheRecipient()
{
    QFETCH(QVariantMap, shown);
    QFETCH(bool, recipient);

    // Names as the transfer's: what else the client showed decides.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        m_identification->client.insert(it.key(), it.value());
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    QTRY_VERIFY_WITH_TIMEOUT(form() != input, outcomeWaitMs);

    if (recipient) {
        QCOMPARE(form()->buttonText(), QStringLiteral("Cashout"));
        return;
    }
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), QStringLiteral("The identified client is not the recipient of the transfer"));
    QVERIFY(!m_handler->runOnce());
    QVERIFY(m_run->fixture.payments().isEmpty());
}

// The identification asks for "lastName" instead of the names the pay-out passes on, so the
// recipient's names cannot be confirmed. The client counts as somebody else even though the
// gateway has identified a person.
void TestGrantMoneyTransfer::identificationWithoutTheRecipientsNames()
{
    // The real identity check and identification, new to the gateway, which
    // asks for the person by other names: nobody identified by them is taken
    // for the recipient.
    IdentificationReplies::keepIdentificationsWaiting(m_handler.data());
    InstanceHolder* registry = InstanceHolder::instance();
    // Created directly instead of being loaded as plug-ins; the registry works with them in the
    // same way.
    registry->put(QStringLiteral("checkidentification"), QSharedPointer<IdentityCheckProcess>::create());
    registry->put(QStringLiteral("identification"), QSharedPointer<IdentificationScheme>::create());
    searchWhileTheIdentificationWaits();
    FieldList fields;
    fields << IdentificationReplies::field(QStringLiteral("lastName"), QStringLiteral("Last name"))
           << IdentificationReplies::field(QStringLiteral("phone"), QStringLiteral("Phone"));
    IdentificationReplies::answer(m_handler.data(), IdentificationReplies::reply(fields));
    DialogWidget* identification = form();
    QCOMPARE(identification->title(), QStringLiteral("Identification"));
    enter(identification, QStringLiteral("lastName"), QStringLiteral("Sidorova"));
    emit identification->buttonClicked();
    IdentificationReplies::answer(m_handler.data(), IdentificationReplies::reply(FieldList(), QStringLiteral("P-4004")));
    emit form()->buttonClicked();

    QTRY_COMPARE_WITH_TIMEOUT(form()->title(), QStringLiteral("Error"), outcomeWaitMs);
    QCOMPARE(form()->text(), QStringLiteral("The identified client is not the recipient of the transfer"));
    const QList<Command> taken = m_handler->takenCommands();
    // The identification is the last command taken, so no code reminder followed it.
    QCOMPARE(taken.last().type, CommandType::Identification);
    emit form()->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->fixture.payments().isEmpty());
    // Emptied for the next test, because init() does not set this entry.
    registry->put(QStringLiteral("identification"), QSharedPointer<QObject>());
}

// A stopped pay-out must not go on when its identification ends later. Otherwise a code would be
// sent to the recipient of a pay-out that nobody is working on.
void TestGrantMoneyTransfer::stoppedPayOutSendsNoCodeReminder()
{
    DialogWidget* input = startWith();
    emit input->buttonClicked();
    answer(CommandType::FindMoneyTransfer, findReply());
    QCOMPARE(m_identification->inputs.size(), 1);

    // The operator starts another payment while the client is identified.
    QVERIFY(m_run->scheme->stopWithSubProcesses());
    QVERIFY(!m_identification->isActive());
    // The identification still comes to an end: the pay-out hears nothing of it.
    QTRY_COMPARE_WITH_TIMEOUT(m_identification->answered, 1, outcomeWaitMs);
    QCOMPARE(form(), input);
    QVERIFY(!m_handler->runOnce());
    // Stopping is not an outcome, so the finished signal is not emitted, neither with true nor
    // with false.
    QVERIFY(m_run->finished.isEmpty());
    QVERIFY(m_run->fixture.payments().isEmpty());
}

// No payment is stored in this test, so number 3 does not exist. Nothing is printed, and no error
// form appears either.
void TestGrantMoneyTransfer::noReceiptCopy()
{
    Payment stored;
    stored.ptId = 3;
    stored.userId = operatorId;
    QVERIFY(!m_run->scheme->copyRecipe(stored, false));
    m_run->scheme->createPaymentReceipt(true);
    QCOMPARE(m_run->printed.count(), 0);
    QVERIFY(m_run->host.shown.isEmpty());
}

// Prints the order of a finished pay-out again from the stored data, with the object that paid it
// out and with a new one. The text has to be the same as the first time, and the cash box must not
// change.
void TestGrantMoneyTransfer::orderPrintedAgain()
{
    SchemeFixture& fixture = m_run->fixture;
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    emit done->buttonClicked();
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->printed.count(), 1);
    const PrintablePaymentReceipt first = receiptAt(m_run->printed, 0);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 0.0);

    Payment payment;
    payment.ptId = 1;
    payment.userId = operatorId;
    // Asked for a fiscal copy, the scheme declines with false and prints nothing; the same payment
    // without that request is accepted below.
    QVERIFY(!m_run->scheme->copyRecipe(payment, true));
    QCOMPARE(m_run->printed.count(), 1);

    // The same order again, from what the stored pay-out keeps; no cash
    // moves. Then once more, by the object of a program started anew.
    GrantMoneyTransfer fresh;
    fresh.setUserId(operatorId);
    fresh.setUserCurrencyId(643);
    fresh.setProvider(grantProvider());
    m_run->host.attach(&fresh);
    // Counts what the new object prints over the whole test, while the spies in the loop below are
    // made anew for each object.
    QSignalSpy freshPrinted(&fresh, &AbstractPaymentProcess::printReceipt);
    for (GrantMoneyTransfer* scheme : {m_run->scheme.data(), &fresh}) {
        QSignalSpy printed(scheme, &AbstractPaymentProcess::printReceipt);
        QSignalSpy finished(scheme, &OperationFlow::processFinished);
        const int shown = m_run->host.shown.size();
        QVERIFY(scheme->copyRecipe(payment, false));
        QCOMPARE(printed.count(), 1);
        const PrintablePaymentReceipt again = receiptAt(printed, 0);
        // Equal to the last character, date included, so nothing in the text may depend on when or
        // by which object it is printed.
        QCOMPARE(again.text, first.text);
        QVERIFY(again.isCashOutOrder && again.isDocument && !again.isFiscal && !again.toDevice);
        QCOMPARE(again.paymentId, qint64(1));
        QCOMPARE(again.userId, operatorId);
        QVERIFY(finished.wait(outcomeWaitMs));
        QCOMPARE(finished.first().first().toBool(), true);
        // A successful reprint shows no form; the number of forms shown stays as it was.
        QCOMPARE(m_run->host.shown.size(), shown);
    }
    QCOMPARE(fixture.db()->getAmountInCashBox(), 0.0);
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|0.00|0.00|")});

    // Without its template the order cannot be made: said, and nothing printed.
    QVERIFY(QFile::remove(QDir(fixture.home()).filePath(QStringLiteral("templates/ru/rko_template.html"))));
    QSignalSpy finished(&fresh, &OperationFlow::processFinished);
    // Returns true because the request is answered, by an error that tells how to print the order
    // later. The process then ends with false.
    QVERIFY(fresh.copyRecipe(payment, false));
    QCOMPARE(form()->title(), QStringLiteral("Error"));
    QCOMPARE(form()->text(), QStringLiteral("The cash-out order was not printed: the order template is missing or "
                                            "cannot be read. The cash-out order stays due: open pay-out No. 1 in "
                                            "today's payments or in the notice above them, press \"Print the "
                                            "cash-out order\" and have the recipient sign it."));
    // Still the single order from the loop above.
    QCOMPARE(freshPrinted.count(), 1);
    emit form()->buttonClicked();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
}

// First looks at the loading alone, with the template and without it, then at a whole pay-out
// without it. By the time the template turns out to be gone the cash has left the box, so the
// pay-out cannot be called off and has to tell that its order is still due.
void TestGrantMoneyTransfer::orderTemplateMissing()
{
    QVERIFY(!m_run->scheme->loadReceiptTempate().isEmpty());
    QVERIFY(QFile::remove(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/rko_template.html"))));
    QVERIFY(m_run->scheme->loadReceiptTempate().isEmpty());
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[virtual QString GrantMoneyTransfer::loadReceiptTempate()]\n"
                                                         "Not found check template for provider 'mt_grant'")));
    // Without a template the call reports false and does not send an empty order to the printer.
    QVERIFY(!m_run->scheme->createPaymentReceipt(false));
    QCOMPARE(m_run->printed.count(), 0);

    // A pay-out whose cash has left the box without its order says so, and
    // ends with success only on the operator's "Close".
    SchemeFixture& fixture = m_run->fixture;
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
    DialogWidget* done = checkedTransferForm();
    QVERIFY(done);
    emit done->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(form()->title(), QStringLiteral("Receipt not printed"), outcomeWaitMs);
    QCOMPARE(fixture.db()->getAmountInCashBox(), 0.0);
    QCOMPARE(m_run->printed.count(), 0);
    QCOMPARE(form()->text(), QStringLiteral("The cash of the transfer is handed out, but its cash-out order was not "
                                            "printed: the order template is missing or cannot be read. The cash-out "
                                            "order stays due: open pay-out No. 1 in today's payments or in the "
                                            "notice above them, press \"Print the cash-out order\" and have the "
                                            "recipient sign it."));
    // The process stays open until the operator has closed the message, so it cannot be
    // overlooked.
    QCOMPARE(m_run->finished.count(), 0);
    emit form()->buttonClicked();
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    // True, because the cash was paid out; only the paper is still due. A reprint that fails for
    // the same reason ends with false, as nothing was achieved there.
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

// Forms are widgets, so this test needs an application object and its event loop.
QTEST_MAIN(TestGrantMoneyTransfer)

#include "tst_grantmoneytransfer.moc"
