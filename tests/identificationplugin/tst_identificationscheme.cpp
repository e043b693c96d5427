/*
 * Runs an identification scheme against a test handler and checks the forms it shows, the commands
 * it sends and how the run ends. A run goes from a wait form to an input form once the field list
 * has come, then through a second wait to a result or an error form. Both requests have the same
 * command type, so the tests tell them apart by the number of commands taken and by the fields
 * sent. Each test gets its own run from init(), while the length of a wait second is shared by all
 * forms and is put back in cleanup().
 */
#include "identificationrun.h"

#include <support/eventwaits.h>

#include <common/commandtype.h>
#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/basewidget.h>
#include <forms/paymentfieldlistview.h>

#include <QPointer>
#include <QTimer>
#include <QPixmap>
#include <QtTest>

using namespace IdentificationReplies;
using SchemeTest::press;

namespace {

// Gives null for a null form and also for a form whose content is some other widget, so a caller
// can ask it of whatever form is on screen.
PaymentFieldListView* fieldList(DialogWidget* form)
{
    return form ? qobject_cast<PaymentFieldListView*>(form->contentWidget()) : nullptr;
}

// The marker keeps a missing field apart from an empty one: an untouched "fname" reads as an empty
// string, a name outside the list as "<no field>".
QString valueOf(DialogWidget* form, const QString& name)
{
    AbstractPaymentFieldView* view = fieldList(form) ? fieldList(form)->getPaymentFieldViewByName(name) : nullptr;
    return view ? view->value() : QStringLiteral("<no field>");
}

// Has no null checks, unlike valueOf(): the form must show a field list that contains this name.
void enter(DialogWidget* form, const QString& name, const QString& value)
{
    fieldList(form)->getPaymentFieldViewByName(name)->setValue(value);
}

// The running wait of a form: its one active single-shot timer.
QTimer* waitTimer(DialogWidget* form)
{
    // Only direct children are searched, so a timer owned by a widget inside the form is not
    // mistaken for the form's own wait.
    for (QTimer* timer : form->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->isActive() && timer->isSingleShot())
            return timer;
    }
    return nullptr;
}

// Fills just what the Next button needs. "mname" stays empty, and the form can still be sent.
void fillPerson(DialogWidget* form)
{
    enter(form, QStringLiteral("lname"), QStringLiteral("Petrov"));
    enter(form, QStringLiteral("fname"), QStringLiteral("Ivan"));
    enter(form, QStringLiteral("phone"), QStringLiteral("9161234567"));
}

} // namespace

// The identification's exchange with the gateway: the field list asked for
// once, the entered data sent, the person id as the only success, and the
// errors on the way.
class TestIdentificationScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldListAskedOnceAndKept();
    void emptyFieldListAskedAgain();
    void inputDataPrefillsTheFields_data();
    void inputDataPrefillsTheFields();
    void nextWaitsForValidFields();
    void personIdIsTheOnlySuccess();
    void missingFieldsReturnToTheInput();
    void gatewayErrors_data();
    void gatewayErrors();
    void foreignAndRepeatedRepliesUntouched();
    void replyWithoutResultWaitsForTheTimeout();
    void waitTimesOut();
    void closeEndsTheRunWithoutOutput();

private:
    QScopedPointer<IdentificationRun> m_run;
};

void TestIdentificationScheme::init()
{
    // A new scheme for every test means no field list kept from the test before. When the check
    // below fails, Qt Test skips the test function itself.
    m_run.reset(new IdentificationRun);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
}

void TestIdentificationScheme::cleanup()
{
    m_run.reset();
    // The setting is static and outlives the run. Some tests cut it to 1 to make a wait end
    // quickly, and cleanup() runs even after a failed check, so the next test gets full-length
    // waits again.
    BaseWidget::setWaitSecondLength(1000);
}

void TestIdentificationScheme::fieldListAskedOnceAndKept()
{
    QVERIFY(m_run->scheme->start());
    DialogWidget* wait = m_run->form();
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Initialization"));
    QCOMPARE(wait->text(), QStringLiteral("Wait for identification process"));
    QCOMPARE(wait->icon().toImage(), QPixmap(QStringLiteral(":/wait.png")).toImage());
    QVERIFY(wait->isWaitState());
    QVERIFY(wait->isWaitTimeoutPending());
    QVERIFY(waitTimer(wait));
    // The wait lasts 60 of these seconds: with a length of 1000 the interval is 60000 ms, with a
    // length of 1 it is 60 ms.
    QCOMPARE(waitTimer(wait)->interval(), 60 * BaseWidget::waitSecondLength());
    const QList<Command> asked = m_run->handler->takenCommands();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().type, CommandType::Identification);
    // The request for the field list carries no fields; that is what sets it apart from the later
    // request with the entered data.
    QVERIFY(m_run->sentFields().isEmpty());
    // The expected text includes the signature of the method that logs, so renaming start() or
    // changing its signature fails this check as well as a changed message does.
    QVERIFY(m_run->fixture.log().contains(
        QStringLiteral("[virtual bool IdentificationScheme::start()]\nStart loading fields")));

    m_run->answer(reply(personFields()));
    DialogWidget* input = m_run->form();
    QCOMPARE(input->title(), QStringLiteral("Identification"));
    QCOMPARE(input->helpId(), 100);
    // The first form is read again after the input form has taken its place: its countdown has to
    // end with the reply, or a timeout could still strike while the operator types.
    QVERIFY(!wait->isWaitTimeoutPending());
    QVERIFY(input->closeButtonIsVisible());
    QVERIFY(!input->leftButtonIsVisible());
    QVERIFY(!input->rightButtonIsVisible());
    QCOMPARE(input->buttonText(), QStringLiteral("Next"));
    QCOMPARE(fieldList(input)->fieldViews().size(), 4);
    QCOMPARE(fieldList(input)->minVisibleFields(), 4);
    QCOMPARE(fieldList(input)->getPaymentFieldViewByName(QStringLiteral("phone"))->description(),
             Utillity::getPhoneDescription());

    // The next run shows the kept list at once.
    QVERIFY(press(input, "pushButtonClose"));
    QVERIFY(m_run->scheme->start());
    // The count covers both runs, so 1 means that the second start sent nothing.
    QCOMPARE(m_run->handler->takenCommands().size(), 1);
    QCOMPARE(m_run->form()->title(), QStringLiteral("Identification"));
    QCOMPARE(fieldList(m_run->form())->fieldViews().size(), 4);
}

// An empty list is shown as a form without fields but does not count as a kept one. The second
// start therefore sends a second command and shows the wait form, where a kept list would bring up
// the input form directly.
void TestIdentificationScheme::emptyFieldListAskedAgain()
{
    DialogWidget* input = m_run->startWith(FieldList());
    QCOMPARE(input->title(), QStringLiteral("Identification"));
    QVERIFY(fieldList(input)->fieldViews().isEmpty());
    QVERIFY(press(input, "pushButtonClose"));

    QVERIFY(m_run->scheme->start());
    QCOMPARE(m_run->handler->takenCommands().size(), 2);
    QCOMPARE(m_run->form()->title(), QStringLiteral("Initialization"));
}

void TestIdentificationScheme::inputDataPrefillsTheFields_data()
{
    QTest::addColumn<bool>("listKept");

    QTest::newRow("applied to the list that comes") << false;
    QTest::newRow("applied to the kept list") << true;
}

void TestIdentificationScheme::inputDataPrefillsTheFields()
{
    QFETCH(bool, listKept);

    // An earlier run, closed at its input form, leaves the list with the scheme. The input data
    // then meets fields that are already known instead of ones that arrive later.
    if (listKept) {
        QVERIFY(press(m_run->startWith(personFields()), "pushButtonClose"));
        QVERIFY(m_run->scheme->getOutputData().isNull());
    }
    QVariantMap input;
    input.insert(QStringLiteral("lname"), QStringLiteral("Petrov"));
    // Handed in as a number on purpose: the field has to show it as the plain digits "9161234567".
    input.insert(QStringLiteral("phone"), 9161234567LL);
    input.insert(QStringLiteral("number"), QStringLiteral("transfer 5"));
    DialogWidget* form = m_run->startWith(personFields(), input);
    QCOMPARE(valueOf(form, QStringLiteral("lname")), QStringLiteral("Petrov"));
    QCOMPARE(valueOf(form, QStringLiteral("phone")), QStringLiteral("9161234567"));
    QCOMPARE(valueOf(form, QStringLiteral("fname")), QString());
    // A key that names no field is not made one.
    QCOMPARE(valueOf(form, QStringLiteral("number")), QStringLiteral("<no field>"));
}

// The button follows the fields in both directions: it is off with two of the three needed values,
// on with the third, and off again when one of them is cleared.
void TestIdentificationScheme::nextWaitsForValidFields()
{
    DialogWidget* form = m_run->startWith(personFields());
    QVERIFY(!form->isButtonEnable());
    enter(form, QStringLiteral("lname"), QStringLiteral("Petrov"));
    enter(form, QStringLiteral("fname"), QStringLiteral("Ivan"));
    QVERIFY(!form->isButtonEnable());
    enter(form, QStringLiteral("phone"), QStringLiteral("9161234567"));
    QVERIFY(form->isButtonEnable());
    enter(form, QStringLiteral("fname"), QString());
    QVERIFY(!form->isButtonEnable());
    // press() returns false for the disabled button, and the count of 1 below, the field list
    // request, shows that no data went out.
    QVERIFY(!press(form, "pushButtonMain"));
    QCOMPARE(m_run->handler->takenCommands().size(), 1);
}

void TestIdentificationScheme::personIdIsTheOnlySuccess()
{
    DialogWidget* form = m_run->startWith(personFields());
    fillPerson(form);
    enter(form, QStringLiteral("mname"), QStringLiteral("Sergeevich"));
    // Without a photo field the data goes to the gateway at once.
    QVERIFY(press(form, "pushButtonMain"));
    // The first command asked for the fields, the second carries the entered data.
    QCOMPARE(m_run->handler->takenCommands().size(), 2);
    QCOMPARE(m_run->form()->title(), QStringLiteral("Initialization"));
    const FieldList sent = m_run->sentFields();
    QCOMPARE(sent.fieldValue(QStringLiteral("lname")), QStringLiteral("Petrov"));
    QCOMPARE(sent.fieldValue(QStringLiteral("phone")), QStringLiteral("9161234567"));
    QCOMPARE(m_run->handler->takenCommands().last().type, CommandType::Identification);
    QVERIFY(m_run->finished.isEmpty());

    // The reply has no fields to ask for and names a person, which is the combination that ends in
    // success.
    m_run->answer(reply(FieldList(), QStringLiteral("P-1001")));
    DialogWidget* result = m_run->form();
    QCOMPARE(result->title(), QStringLiteral("Thank you"));
    QCOMPARE(result->text(), QStringLiteral("Identification complete"));
    QCOMPARE(result->buttonText(), QStringLiteral("Finish"));
    QVERIFY(!result->closeButtonIsVisible());
    QVERIFY(m_run->fixture.log().contains(
        QStringLiteral("[void IdentificationScheme::checkLastCommand(QString, Response*)]\nidentification complete")));
    // The person id alone does not end the run. The caller hears of the success when the operator
    // presses Finish.
    QVERIFY(m_run->finished.isEmpty());

    QVERIFY(press(result, "pushButtonMain"));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    // The output is the entered values plus "PersonId". The maps are compared whole, so an extra
    // key would fail the test too.
    QVariantMap expected;
    expected.insert(QStringLiteral("phone"), QStringLiteral("9161234567"));
    expected.insert(QStringLiteral("fname"), QStringLiteral("Ivan"));
    expected.insert(QStringLiteral("lname"), QStringLiteral("Petrov"));
    expected.insert(QStringLiteral("mname"), QStringLiteral("Sergeevich"));
    expected.insert(QStringLiteral("PersonId"), QStringLiteral("P-1001"));
    QCOMPARE(m_run->output(), expected);

    // The next run hands back nothing until it succeeds itself.
    QVERIFY(m_run->scheme->start());
    // The scheme object is the same, so this shows that start() drops the "P-1001" result of the
    // run before.
    QVERIFY(m_run->scheme->getOutputData().isNull());
}

// A reply that lists fields after the data was sent is a request for more, not a new form. The
// error it raises leads back to the input, while the errors in gatewayErrors() end the run.
void TestIdentificationScheme::missingFieldsReturnToTheInput()
{
    DialogWidget* form = m_run->startWith(personFields());
    fillPerson(form);
    QVERIFY(press(form, "pushButtonMain"));
    FieldList missing;
    // One field is in the first list and already filled, the other is unknown to it; both are
    // named in the error, by description and not by key.
    missing << field(QStringLiteral("lname"), QStringLiteral("Last name"))
            << field(QStringLiteral("doc"), QStringLiteral("Passport number"));
    m_run->answer(reply(missing));

    DialogWidget* error = m_run->form();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Some required fields not set: Last name, Passport number"));
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    QVERIFY(!error->closeButtonIsVisible());
    QVERIFY(press(error, "pushButtonMain"));

    // Back on the input form with what was entered; the list stays the first one.
    DialogWidget* again = m_run->form();
    QCOMPARE(again->title(), QStringLiteral("Identification"));
    QCOMPARE(valueOf(again, QStringLiteral("lname")), QStringLiteral("Petrov"));
    QCOMPARE(valueOf(again, QStringLiteral("phone")), QStringLiteral("9161234567"));
    QCOMPARE(valueOf(again, QStringLiteral("doc")), QStringLiteral("<no field>"));
    QVERIFY(m_run->finished.isEmpty());
}

// Each of the two requests fails in two ways: with no response at all, which reads "Operation
// failed", and with a response that carries an error code, which reads "Process error".
void TestIdentificationScheme::gatewayErrors_data()
{
    QTest::addColumn<bool>("withResponse");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("secondCommand");
    QTest::addColumn<QString>("text");

    // The code is not used in rows without a response; 0 just fills the column.
    QTest::newRow("field list: gateway error") << false << 0 << false << "Operation failed";
    QTest::newRow("field list: refused request") << true << int(RequestResultCode::AccessDenied) << false
                                                 << "Process error";
    QTest::newRow("identification: gateway error") << false << 0 << true << "Operation failed";
    QTest::newRow("identification: refused request") << true << int(RequestResultCode::ServerError) << true
                                                     << "Process error";
}

void TestIdentificationScheme::gatewayErrors()
{
    QFETCH(bool, withResponse);
    QFETCH(int, code);
    QFETCH(bool, secondCommand);
    QFETCH(QString, text);

    QVERIFY(m_run->scheme->start());
    // Brings the run to its second wait, so that the failure below answers the entered data and
    // not the request for the field list.
    if (secondCommand) {
        m_run->answer(reply(personFields()));
        fillPerson(m_run->form());
        QVERIFY(press(m_run->form(), "pushButtonMain"));
    }
    QPointer<Response> response = withResponse ? failed(RequestResultCode::CodeId(code)) : nullptr;
    m_run->answer(response);
    // The scheme owns a response to its own command and has deleted it by the time answer()
    // returns. In the rows without a response the pointer was null from the start.
    QVERIFY(response.isNull());

    DialogWidget* error = m_run->form();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), text);
    // Closing this error finishes the run with false and no output; there is no way back to the
    // input form.
    QVERIFY(press(error, "pushButtonMain"));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->scheme->getOutputData().isNull());
}

void TestIdentificationScheme::foreignAndRepeatedRepliesUntouched()
{
    QVERIFY(m_run->scheme->start());
    DialogWidget* wait = m_run->form();
    const QString id = lastCommandId(*m_run->handler);

    // The test keeps ownership here. The scheme must not delete a reply that is not its own, or
    // the scoped pointer would delete it a second time.
    QScopedPointer<Response> foreign(reply(personFields()));
    QPointer<Response> watched(foreign.data());
    // The signal is emitted directly instead of through answer(), because the command id has to be
    // chosen by the test.
    emit m_run->handler->getResponse(QStringLiteral("another-command"), foreign.data());
    QVERIFY(!watched.isNull());
    QCOMPARE(m_run->form(), wait);

    QPointer<Response> own = reply(personFields());
    emit m_run->handler->getResponse(id, own);
    QVERIFY(own.isNull());
    DialogWidget* input = m_run->form();
    QCOMPARE(input->title(), QStringLiteral("Identification"));

    // Taken once: a second reply to the same command reaches nobody.
    emit m_run->handler->getResponse(id, foreign.data());
    QVERIFY(!watched.isNull());
    QCOMPARE(m_run->form(), input);
}

void TestIdentificationScheme::replyWithoutResultWaitsForTheTimeout()
{
    // Has to come before start(), which opens the wait: its 60 seconds then take 60 ms.
    BaseWidget::setWaitSecondLength(1);
    QVERIFY(m_run->scheme->start());
    DialogWidget* wait = m_run->form();
    QPointer<Response> empty = withoutResult();
    m_run->answer(empty);
    // The reply is taken and deleted although it changes nothing on screen, so the wait form stays
    // and only its timeout moves the run on.
    QVERIFY(empty.isNull());
    QCOMPARE(m_run->form(), wait);

    // form() is asked anew on each try, because the error is another form than the wait it
    // replaces.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->form()->text(), QStringLiteral("Operation timeout error"),
                              TestSupport::untilTheTestTimesOut);
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

void TestIdentificationScheme::waitTimesOut()
{
    DialogWidget* form = m_run->startWith(personFields());
    fillPerson(form);
    // Shortened only now, so the wait for the field list had its usual length and just the second
    // wait runs out.
    BaseWidget::setWaitSecondLength(1);
    QVERIFY(press(form, "pushButtonMain"));
    QTRY_COMPARE_WITH_TIMEOUT(m_run->form()->text(), QStringLiteral("Operation timeout error"),
                              TestSupport::untilTheTestTimesOut);
    DialogWidget* error = m_run->form();
    QCOMPARE(error->title(), QStringLiteral("Error"));

    // Until the operator closes the error, a late answer is still taken.
    m_run->answer(reply(FieldList(), QStringLiteral("P-77")));
    QCOMPARE(m_run->form()->title(), QStringLiteral("Thank you"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QCOMPARE(m_run->output().value(QStringLiteral("PersonId")).toString(), QStringLiteral("P-77"));
}

// Closing during the wait finishes the run with false at once and, unlike the timeout, also drops
// the command.
void TestIdentificationScheme::closeEndsTheRunWithoutOutput()
{
    QVERIFY(m_run->scheme->start());
    QVERIFY(press(m_run->form(), "pushButtonClose"));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->scheme->getOutputData().isNull());

    // The reply of the abandoned run reaches nobody.
    QPointer<Response> late = reply(personFields());
    m_run->answer(late);
    QVERIFY(!late.isNull());
    // Nobody took the response, so it still belongs to the test.
    delete late.data();
}

QTEST_MAIN(TestIdentificationScheme)

#include "tst_identificationscheme.moc"
