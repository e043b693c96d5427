/*
 * Drives the check process through its forms as an operator would and checks what is shown, sent,
 * logged and returned. init() builds a run, a process host and the process on top of them; a test
 * then chooses the fake service's answers, calls check() to open the form and press its main
 * button, and waits for a number of HTTP replies before it looks at the form on screen. Replies
 * are counted from init() on, two for each full round of checks, so a test with several rounds
 * waits for a running total. cleanup() takes everything down in the reverse order.
 */
#include "checkservicerun.h"

#include <support/eventwaits.h>
#include <support/typedkeys.h>

#include <checkordalis/checkordalis.h>

#include <common/abstracthttpclient.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeCheckService;

namespace {

// Replies come over loopback HTTP, late on a busy machine.
const int replyWaitMs = TestSupport::untilTheTestTimesOut;
// The number is that of ivanov()'s passport, and isInvalid is a real JSON boolean: the text
// "false" counts as no answer.
const QByteArray validPassport = R"([{"passportNumber":"4510123456","isInvalid":false}])";
// For the bankruptcy search an empty array means nobody was found; as a passport answer the same
// array is an error.
const QByteArray noBankrupt = "[]";

// Serves as input and as the expected output, so its keys and the date type matter: outcomes()
// compares the returned map with it whole.
QVariantMap ivanov()
{
    return {{QStringLiteral("lname"), QStringLiteral("Ivanov")},
            {QStringLiteral("fname"), QStringLiteral("Ivan")},
            {QStringLiteral("mname"), QStringLiteral("Ivanovich")},
            {QStringLiteral("birthDate"), QDate(1980, 2, 1)},
            {QStringLiteral("passport"), QStringLiteral("4510123456")}};
}

PaymentFieldListView* fieldsOf(DialogWidget* form)
{
    return form ? qobject_cast<PaymentFieldListView*>(form->contentWidget()) : nullptr;
}

QPushButton* button(DialogWidget* form, const char* name)
{
    return form->findChild<QPushButton*>(QLatin1String(name));
}

// "name=value" of every field, in order.
QStringList entered(DialogWidget* form)
{
    // Takes the value as the view gives it, so a date reads "BirthDate=01.02.1980" here while the
    // request carries 1980-02-01.
    QStringList values;
    for (AbstractPaymentFieldView* view : fieldsOf(form)->fieldViews())
        values << view->fieldName() + QLatin1Char('=') + view->value();
    return values;
}

// Which buttons a form offers, by their captions: main, left, right, and
// "close" when the close button shows.
QStringList offeredButtons(DialogWidget* form)
{
    QStringList offered{form->buttonText()};
    // A form with the main button alone gives one entry. Otherwise left and right keep their
    // places, with "-" for a hidden one: the enter form gives Check, -, -, close and the result
    // form Next, Back, -.
    if (!form->leftButtonIsVisible() && !form->rightButtonIsVisible() && !form->closeButtonIsVisible())
        return offered;
    offered << (form->leftButtonIsVisible() ? form->leftButtonText() : QStringLiteral("-"))
            << (form->rightButtonIsVisible() ? form->rightButtonText() : QStringLiteral("-"));
    if (form->closeButtonIsVisible())
        offered << QStringLiteral("close");
    return offered;
}

} // namespace

// The check process: its forms, both checks against the fake check service
// through the program's own HTTP client plug-in, and its outcomes.
class TestCheckOrdalis : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startTakesTheInput_data();
    void startTakesTheInput();
    void checkFollowsTheFields_data();
    void checkFollowsTheFields();
    void resultOnceBothAnswersAreIn_data();
    void resultOnceBothAnswersAreIn();
    void failedCheckShowsTheError_data();
    void failedCheckShowsTheError();
    void backKeepsTheDataAndChecksAgain();
    void outcomes_data();
    void outcomes();
    void birthDateThatIsNoDate();
    void secretsStayOutOfFormsAndLogs_data();
    void secretsStayOutOfFormsAndLogs();
    void echoesOfTheClientStayOutOfTheLogs();
    void lateRepliesChangeNothing();
    void waitTimeOutLeavesTheCheckRunning();

private:
    // Starts a run with that input and presses "Check".
    void check(const QVariant& input);
    DialogWidget* shown() const { return m_host->current<DialogWidget>(); }
    // Waits until the HTTP client has reported that many replies.
    bool waitForReplies(int count);

    QScopedPointer<CheckServiceRun> m_run;
    QScopedPointer<SchemeTest::ProcessHost> m_host;
    QScopedPointer<CheckOrdalis> m_scheme;
    QScopedPointer<QSignalSpy> m_finished;
    // Counts replies of either check, good or bad, since init(); it is not set back between
    // rounds.
    int m_httpReplies = 0;
};

// Builds the process only after the run has filled the settings and the registry. A failed set-up
// ends here with the run's own error text, and the test function is then not run.
void TestCheckOrdalis::init()
{
    m_run.reset(new CheckServiceRun);
    QVERIFY2(m_run->error().isEmpty(), qPrintable(m_run->error()));
    m_host.reset(new SchemeTest::ProcessHost);
    m_scheme.reset(new CheckOrdalis);
    m_scheme->setUserId(SchemeTest::operatorId);
    m_host->attach(m_scheme.data());
    m_finished.reset(new QSignalSpy(m_scheme.data(), &OperationFlow::processFinished));
    m_httpReplies = 0;
    // The process is the context object, so the connection goes with it in cleanup(). The
    // plug-in's client lives longer, and without that each test would leave one more counter
    // behind, adding to every later reply.
    connect(qobject_cast<AbstractHttpClient*>(m_run->http.data()), &AbstractHttpClient::queryReplyRecived,
            m_scheme.data(), [this] { ++m_httpReplies; });
    // Both answers are good by default; a test replaces only those it is about.
    m_run->service.setAnswer(FakeCheckService::passport, FakeCheckService::json(validPassport));
    m_run->service.setAnswer(FakeCheckService::bankruptcy, FakeCheckService::json(noBankrupt));
}

void TestCheckOrdalis::cleanup()
{
    // Undoes waitTimeOutLeavesTheCheckRunning(), which shortens this static setting; done here, it
    // is undone even when that test fails.
    BaseWidget::setWaitSecondLength(1000);
    m_finished.reset();
    m_scheme.reset();
    m_host.reset();
    m_run.reset();
}

bool TestCheckOrdalis::waitForReplies(int count)
{
    QDeadlineTimer deadline(replyWaitMs);
    // qWait() runs the event loop, and the loopback replies are delivered only there.
    while (m_httpReplies < count && !deadline.hasExpired())
        QTest::qWait(10);
    // Equality, so a reply too many fails as well as one missing.
    return m_httpReplies == count;
}

// Needs an input that fills the required fields, for the main button must be enabled. Returns
// right after the press with the form waiting and no reply handled yet, so the caller can still
// take hold of the enter form through shown().
void TestCheckOrdalis::check(const QVariant& input)
{
    m_scheme->setInputData(input);
    QVERIFY(m_scheme->start());
    DialogWidget* form = shown();
    QVERIFY(form && form->isButtonEnable());
    button(form, "pushButtonMain")->click();
    QVERIFY(form->isWaitState());
    QVERIFY(form->isWaitTimeoutPending());
}

void TestCheckOrdalis::startTakesTheInput_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("checkable");

    const QStringList empty{"LastName=", "FirstName=", "MiddleName=", "BirthDate=", "Passport="};
    QTest::newRow("no input") << QVariant() << empty << false;
    QTest::newRow("empty map") << QVariant(QVariantMap()) << empty << false;
    QTest::newRow("the client")
        << QVariant(ivanov())
        << QStringList{"LastName=Ivanov", "FirstName=Ivan", "MiddleName=Ivanovich", "BirthDate=01.02.1980",
                       "Passport=4510123456"}
        << true;
    // An ISO text is taken as a date too, 1975-12-31 showing as 31.12.1975, and the "phone" key
    // has no field and changes nothing.
    QVariantMap textDate = ivanov();
    textDate.insert(QStringLiteral("birthDate"), QStringLiteral("1975-12-31"));
    textDate.insert(QStringLiteral("phone"), QStringLiteral("9161234567"));
    QTest::newRow("birth date as a text, another key")
        << QVariant(textDate)
        << QStringList{"LastName=Ivanov", "FirstName=Ivan", "MiddleName=Ivanovich", "BirthDate=31.12.1975",
                       "Passport=4510123456"}
        << true;
    // A text that is no date leaves the field empty. The form is not checkable because first name
    // and passport are missing; the empty birth date alone would not stop it.
    QVariantMap noDate{{QStringLiteral("lname"), QStringLiteral("Petrov")}, {QStringLiteral("birthDate"), QStringLiteral("yesterday")}};
    QTest::newRow("birth date that is no date")
        << QVariant(noDate) << QStringList{"LastName=Petrov", "FirstName=", "MiddleName=", "BirthDate=", "Passport="}
        << false;
}

void TestCheckOrdalis::startTakesTheInput()
{
    QFETCH(QVariant, input);
    QFETCH(QStringList, fields);
    QFETCH(bool, checkable);

    // An earlier run with a client, closed: nothing of it stays.
    m_scheme->setInputData(ivanov());
    QVERIFY(m_scheme->start());
    // Nothing is being checked, so the close button ends the process at once, without the question
    // asked in lateRepliesChangeNothing().
    button(shown(), "pushButtonClose")->click();
    QCOMPARE(m_finished->size(), 1);

    m_scheme->setInputData(input);
    QVERIFY(m_scheme->start());
    DialogWidget* form = shown();
    QVERIFY(form);
    QCOMPARE(m_host->shown.size(), 2);
    QCOMPARE(form->title(), QStringLiteral("Check client"));
    QCOMPARE(offeredButtons(form), (QStringList{"Check", "-", "-", "close"}));
    QCOMPARE(entered(form), fields);
    QStringList captions;
    for (AbstractPaymentFieldView* view : fieldsOf(form)->fieldViews())
        captions << view->paymentField().caption;
    QCOMPARE(captions, (QStringList{"Enter last name", "Enter first name", "Enter middle name", "Enter date of birth",
                                    "Enter passport serial and number"}));
    QCOMPARE(form->isButtonEnable(), checkable);
    QCOMPARE(m_run->service.requestLines().size(), 0);

    // The editors' rules: type, format, pattern, required, shortest and longest.
    QStringList rules;
    // Each rule becomes one text joined with "|". The passport has a mask, no pattern, is required
    // and takes 10 to 15 characters: ten is the bare number 4510123456, fifteen a number written
    // "45 10 № 123 456" with its spaces and sign.
    for (AbstractPaymentFieldView* view : fieldsOf(form)->fieldViews()) {
        const Field field = view->paymentField();
        rules << QStringList{field.name, field.type, field.format, field.regexp, field.required ? "required" : "optional",
                             QString::number(field.minLength), QString::number(field.maxLength)}
                     .join(QLatin1Char('|'));
    }
    // The date pattern limits the month to 01 to 12 but lets any two digits be the day, so
    // 01.13.1980 is refused and 31.02.1980 passes.
    QCOMPARE(rules, (QStringList{"LastName|text|||required|1|255", "FirstName|text|||required|1|255",
                                 "MiddleName|text|||optional|1|255",
                                 R"(BirthDate|date|00.00.0000;1;.|^[0-9]{2}.((0[1-9])|(1[012])).\d{4}$|optional|1|128)",
                                 QStringLiteral("Passport|text|99 99 № 999 999;0;*||required|10|15")}));
}

void TestCheckOrdalis::checkFollowsTheFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("checkable");

    QTest::newRow("no last name") << "LastName" << "" << false;
    QTest::newRow("no first name") << "FirstName" << "" << false;
    QTest::newRow("no middle name") << "MiddleName" << "" << true;
    // Optional fields may be empty, yet once filled they must match their pattern, as the next two
    // rows show.
    QTest::newRow("no birth date") << "BirthDate" << "" << true;
    QTest::newRow("birth date in month 13") << "BirthDate" << "01.13.1980" << false;
    QTest::newRow("half a birth date") << "BirthDate" << "01.02" << false;
    QTest::newRow("no passport") << "Passport" << "" << false;
    QTest::newRow("passport too short") << "Passport" << "45101234" << false;
    QTest::newRow("passport with its spaces") << "Passport" << "45 10 № 123 456" << true;
}

void TestCheckOrdalis::checkFollowsTheFields()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, checkable);

    m_scheme->setInputData(ivanov());
    QVERIFY(m_scheme->start());
    DialogWidget* form = shown();
    AbstractPaymentFieldView* editor = fieldsOf(form)->getPaymentFieldViewByName(field);
    QVERIFY(editor);
    const QString original = editor->value();
    QVERIFY(form->isButtonEnable());

    editor->setValue(value);
    QCOMPARE(form->isButtonEnable(), checkable);
    if (!checkable) {
        // A press on a disabled "Check" sends nothing.
        button(form, "pushButtonMain")->click();
        // The log is read because a request just sent could not have reached the service without
        // the event loop running in between.
        QVERIFY(m_run->logged().filter(QStringLiteral("SEND QUERY")).isEmpty());
        QVERIFY(!form->isWaitState());
    }

    // Put back to see that the button comes on again and does not only go off.
    editor->setValue(original);
    QVERIFY(form->isButtonEnable());
}

void TestCheckOrdalis::resultOnceBothAnswersAreIn_data()
{
    QTest::addColumn<QByteArray>("passportAnswer");
    QTest::addColumn<QByteArray>("bankruptcyAnswer");
    QTest::addColumn<bool>("passportFirst");
    QTest::addColumn<QString>("text");

    QTest::newRow("valid, no bankrupt") << validPassport << noBankrupt << true
                                        << "<b>Checking result</b><br><br>Passport is valid<br><br>"
                                           "Customer is not found in the database of bankrupts";
    QTest::newRow("invalid, two bankrupts, bankruptcy answer first")
        << QByteArray(R"([{"passportNumber":"4510123456","isInvalid":true}])")
        << QByteArray(R"([{"inn":"7701","snils":"112-233","fio":"Ivanov I. I.","birthDate":"01.02.1980","date":"2020-05-06"},)"
                      R"({"inn":"7702","snils":"445-566","fio":"Ivanov I. P.","birthDate":"1981-03-04","date":"2021-07-08"}])")
        << false
        << "<b>Checking result</b><br><br>Passport is <b>NOT</b> valid<br><br>List of bankrupts:<br>"
           "Ivanov I. I.  01.02.1980  INN: 7701  Snils: 112-233 Date: 2020-05-06<br>"
           "Ivanov I. P.  1981-03-04  INN: 7702  Snils: 445-566 Date: 2021-07-08<br>";
    // The result is shown as rich text, so the service's "<" and "&" must come out escaped. The
    // "%2", "%3" and "%5" must stay as they are: with one arg() after another, a value put in
    // first could be filled by the next.
    QTest::newRow("markup and placeholders in the values")
        << validPassport
        << QByteArray(R"([{"inn":"%3","snils":"<i>1</i>","fio":"<b>Ivanov</b> %2 & Co","birthDate":"%5","date":"<br>"}])")
        << true
        << "<b>Checking result</b><br><br>Passport is valid<br><br>List of bankrupts:<br>"
           "&lt;b&gt;Ivanov&lt;/b&gt; %2 &amp; Co  %5  INN: %3  Snils: &lt;i&gt;1&lt;/i&gt; Date: &lt;br&gt;<br>";
}

void TestCheckOrdalis::resultOnceBothAnswersAreIn()
{
    QFETCH(QByteArray, passportAnswer);
    QFETCH(QByteArray, bankruptcyAnswer);
    QFETCH(bool, passportFirst);
    QFETCH(QString, text);
    // The later answer waits until the earlier one is in.
    FakeCheckService::Answer passport = FakeCheckService::json(passportAnswer);
    FakeCheckService::Answer bankruptcy = FakeCheckService::json(bankruptcyAnswer);
    (passportFirst ? bankruptcy : passport).held = true;
    // Has to be done before check(), which sends the requests. With passportFirst true the
    // bankruptcy answer is the held one, so the first reply counted is the passport's.
    m_run->service.setAnswer(FakeCheckService::passport, passport);
    m_run->service.setAnswer(FakeCheckService::bankruptcy, bankruptcy);

    check(ivanov());
    DialogWidget* enterForm = shown();
    // One answer alone must not change the form; the comparison is of pointers, so a new form with
    // the same look would fail too.
    QVERIFY(waitForReplies(1));
    QCOMPARE(shown(), enterForm);
    QVERIFY(m_run->service.releaseHeld());
    QVERIFY(waitForReplies(2));

    DialogWidget* form = shown();
    QVERIFY(form != enterForm);
    QCOMPARE(form->title(), QStringLiteral("Checking result"));
    QCOMPARE(offeredButtons(form), (QStringList{"Next", "Back", "-"}));
    QCOMPARE(form->text(), text);
    QCOMPARE(form->getTextLabel()->textFormat(), Qt::RichText);
    QCOMPARE(m_host->shown.size(), 2);
    QCOMPARE(m_run->service.lastQuery(FakeCheckService::passport).queryItemValue(QStringLiteral("passportNumber")),
             QStringLiteral("4510123456"));
    // The name parts and the ISO date are joined with "+". QUrlQuery leaves a plus as it is and
    // does not turn it into a space.
    QCOMPARE(m_run->service.lastQuery(FakeCheckService::bankruptcy).queryItemValue(QStringLiteral("q")),
             QStringLiteral("Ivanov+Ivan+Ivanovich+1980-02-01"));
}

void TestCheckOrdalis::failedCheckShowsTheError_data()
{
    // Each row spoils one of the two checks and leaves the other one good.
    QTest::addColumn<FakeCheckService::Answer>("passportAnswer");
    QTest::addColumn<FakeCheckService::Answer>("bankruptcyAnswer");
    QTest::addColumn<QString>("message");

    const QByteArray page = "<html><body><h1>Maintenance</h1><script>alert(1)</script></body></html>";
    QTest::newRow("no passport data") << FakeCheckService::json("[]") << FakeCheckService::json(noBankrupt)
                                      << "Data no found";
    QTest::newRow("empty bankruptcy reply") << FakeCheckService::json(validPassport) << FakeCheckService::emptyBody()
                                            << "Empty response";
    // Here isInvalid is the text "false". It must not be read as a boolean, which would make the
    // passport valid.
    QTest::newRow("validity not a boolean")
        << FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":"false"}])")
        << FakeCheckService::json(noBankrupt) << "The service did not tell whether the passport is valid";
    // A page in place of the answer: its words, neither its tags nor its script.
    QTest::newRow("HTML page with status 200") << FakeCheckService::json(validPassport) << FakeCheckService::html(page)
                                               << "Maintenance";
}

void TestCheckOrdalis::failedCheckShowsTheError()
{
    QFETCH(FakeCheckService::Answer, passportAnswer);
    QFETCH(FakeCheckService::Answer, bankruptcyAnswer);
    QFETCH(QString, message);
    m_run->service.setAnswer(FakeCheckService::passport, passportAnswer);
    m_run->service.setAnswer(FakeCheckService::bankruptcy, bankruptcyAnswer);

    check(ivanov());
    QVERIFY(waitForReplies(2));
    // The successful answer, whenever it came, leaves the error on screen.
    DialogWidget* form = shown();
    QCOMPARE(form->title(), QStringLiteral("Error"));
    QCOMPARE(offeredButtons(form), (QStringList{"Close", "Back", "Skip", "close"}));
    QCOMPARE(form->text(), message);
    // Whatever the service sent is never read as markup.
    QCOMPARE(form->getTextLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!form->icon().isNull());
    QCOMPARE(m_host->shown.size(), 2);
    // An error does not end the process; that waits for the operator's button.
    QCOMPARE(m_finished->size(), 0);
}

void TestCheckOrdalis::backKeepsTheDataAndChecksAgain()
{
    // answerNext() holds for one request only; the second round gets the good answer set in
    // init().
    m_run->service.answerNext(FakeCheckService::bankruptcy, FakeCheckService::html("down", 503));
    check(ivanov());
    QVERIFY(waitForReplies(2));
    DialogWidget* errorForm = shown();
    QCOMPARE(errorForm->text(), QStringLiteral("The check service cannot be used now: The server answered with an "
                                               "error[HTTP status code 503]"));

    button(errorForm, "pushButtonLeft")->click();
    DialogWidget* enterForm = shown();
    QCOMPARE(enterForm->title(), QStringLiteral("Check client"));
    QCOMPARE(entered(enterForm), (QStringList{"LastName=Ivanov", "FirstName=Ivan", "MiddleName=Ivanovich",
                                              "BirthDate=01.02.1980", "Passport=4510123456"}));
    // Changing a field between rounds shows that the second request is built from the form as it
    // stands, not from the first input.
    fieldsOf(enterForm)->getPaymentFieldViewByName(QStringLiteral("MiddleName"))->setValue(QString());

    // Both requests go again; the passport answer of the first round is not reused.
    button(enterForm, "pushButtonMain")->click();
    QVERIFY(waitForReplies(4));
    QCOMPARE(m_run->service.requestCount(FakeCheckService::passport), 2);
    QCOMPARE(m_run->service.requestCount(FakeCheckService::bankruptcy), 2);
    // An empty middle name keeps its place between two pluses.
    QCOMPARE(m_run->service.lastQuery(FakeCheckService::bankruptcy).queryItemValue(QStringLiteral("q")),
             QStringLiteral("Ivanov+Ivan++1980-02-01"));
    QCOMPARE(shown()->title(), QStringLiteral("Checking result"));

    // Back from the result too.
    button(shown(), "pushButtonLeft")->click();
    // The emptied middle name stays empty: the form takes up the data entered last, not the input.
    QCOMPARE(entered(shown()), (QStringList{"LastName=Ivanov", "FirstName=Ivan", "MiddleName=", "BirthDate=01.02.1980",
                                            "Passport=4510123456"}));
    QCOMPARE(m_finished->size(), 0);
}

void TestCheckOrdalis::outcomes_data()
{
    QTest::addColumn<bool>("checkFails");
    QTest::addColumn<QByteArray>("press");   // the button pressed on the last form
    QTest::addColumn<bool>("success");

    QTest::newRow("next on the result") << false << QByteArray("pushButtonMain") << true;
    QTest::newRow("skip on the error") << true << QByteArray("pushButtonRight") << true;
    QTest::newRow("close on the error") << true << QByteArray("pushButtonMain") << false;
    QTest::newRow("close button of the error") << true << QByteArray("pushButtonClose") << false;
    QTest::newRow("close button of the enter form") << false << QByteArray() << false;
}

void TestCheckOrdalis::outcomes()
{
    QFETCH(bool, checkFails);
    QFETCH(QByteArray, press);
    QFETCH(bool, success);
    // An empty body fails the passport check while the bankruptcy check stays good, which is why
    // the log line below names the passport.
    if (checkFails)
        m_run->service.setAnswer(FakeCheckService::passport, FakeCheckService::emptyBody());

    QVariantMap input = ivanov();
    // A key without a field; comparing the output with plain ivanov() shows that it does not come
    // back.
    input.insert(QStringLiteral("phone"), QStringLiteral("9161234567"));
    if (press.isEmpty()) {
        m_scheme->setInputData(input);
        QVERIFY(m_scheme->start());
        press = "pushButtonClose";
    } else {
        check(input);
        QVERIFY(waitForReplies(2));
    }
    DialogWidget* last = shown();
    button(last, press.constData())->click();

    QCOMPARE(m_finished->size(), 1);
    QCOMPARE(m_finished->first().first().toBool(), success);
    const QVariant output = m_scheme->getOutputData();
    if (success) {
        QCOMPARE(output.toMap(), ivanov());
        // Looked at on its own because comparing QVariants can convert between types, so a date
        // given back as a text could pass the comparison above.
        QCOMPARE(output.toMap().value(QStringLiteral("birthDate")).type(), QVariant::Date);
    } else {
        QVERIFY(output.isNull());
    }
    // A second press on the form left on screen ends nothing again.
    button(last, press.constData())->click();
    QCOMPARE(m_finished->size(), 1);

    const QStringList skips = m_run->fixture.log().filter(QStringLiteral("went on without the check"));
    // Exactly one line, and only for the skip: "Next" and the closes leave none.
    if (press == "pushButtonRight")
        QCOMPARE(skips, QStringList{"[void CheckOrdalis::onSkip()]\nOperator 5 went on without the check: passport"});
    else
        QVERIFY(skips.isEmpty());

    // The input was used up: the next run without one begins empty.
    QVERIFY(m_scheme->start());
    QCOMPARE(entered(shown()), (QStringList{"LastName=", "FirstName=", "MiddleName=", "BirthDate=", "Passport="}));
}

void TestCheckOrdalis::birthDateThatIsNoDate()
{
    m_scheme->setInputData(ivanov());
    QVERIFY(m_scheme->start());
    DialogWidget* form = shown();
    // Passes the field's pattern, yet there is no 31 February.
    fieldsOf(form)->getPaymentFieldViewByName(QStringLiteral("BirthDate"))->setValue(QStringLiteral("31.02.1980"));
    QVERIFY(form->isButtonEnable());
    button(form, "pushButtonMain")->click();
    QVERIFY(waitForReplies(2));
    // An impossible date goes out as nothing: the query ends with the plus after the middle name.
    QCOMPARE(m_run->service.lastQuery(FakeCheckService::bankruptcy).queryItemValue(QStringLiteral("q")),
             QStringLiteral("Ivanov+Ivan+Ivanovich+"));

    button(shown(), "pushButtonMain")->click();
    // QDate() is the null date, so the output holds no made-up day such as 2 March.
    QCOMPARE(m_scheme->getOutputData().toMap().value(QStringLiteral("birthDate")).toDate(), QDate());
}

void TestCheckOrdalis::secretsStayOutOfFormsAndLogs_data()
{
    QTest::addColumn<FakeCheckService::Answer>("passportAnswer");
    QTest::addColumn<FakeCheckService::Answer>("bankruptcyAnswer");

    QTest::newRow("HTTP 404") << FakeCheckService::html("<p>Not here</p>", 404) << FakeCheckService::html("<p>Not here</p>", 404);
    QTest::newRow("answered") << FakeCheckService::json(validPassport) << FakeCheckService::json(noBankrupt);
}

void TestCheckOrdalis::secretsStayOutOfFormsAndLogs()
{
    QFETCH(FakeCheckService::Answer, passportAnswer);
    QFETCH(FakeCheckService::Answer, bankruptcyAnswer);
    m_run->service.setAnswer(FakeCheckService::passport, passportAnswer);
    m_run->service.setAnswer(FakeCheckService::bankruptcy, bankruptcyAnswer);

    check(ivanov());
    QVERIFY(waitForReplies(2));
    // Proves that the key really went out; without this the search below would pass even if the
    // key were never used.
    QVERIFY(m_run->service.requestLines().join('\n').contains(CheckServiceRun::key.toLatin1()));
    // What the operator sees after the check, and what went to the logs.
    const QString texts = shownTexts(shown()) + QLatin1Char('\n') + m_run->logged().join(QLatin1Char('\n'));
    for (const QString& secret : {CheckServiceRun::key, QStringLiteral("4510123456"), QStringLiteral("Ivanovich"),
                                  QStringLiteral("1980-02-01")})
        QVERIFY2(!texts.contains(secret), qPrintable(secret + QStringLiteral(" in:\n") + texts));
}

// The client typed key by key as the operator types him; the service
// refuses the passport with a page that echoes him as shown and as typed,
// and answers the bankruptcy search with hundreds of namesakes. No log
// shows anything of him, however echoed; the refusal stays readable.
void TestCheckOrdalis::echoesOfTheClientStayOutOfTheLogs()
{
    m_run->service.setAnswer(
        FakeCheckService::passport,
        FakeCheckService::html("<p>Паспорт 45 10 № 654 321 (4510654321) клиента Смирнов С.С., родившегося 01.02.1980 "
                               "(01021980), не проверен</p>"));
    // A comma goes before every object but the first, and the closing bracket is added when the
    // answer is set.
    QByteArray namesakes = "[";
    for (int i = 0; i < 400; ++i) {
        // The numbers are padded to ten digits, so i = 7 gives inn 770000000007 and snils
        // 10000000007. The letter before "вич" runs through the 32 capitals from U+0410, and the
        // day is 10 + i % 18, from 10 to 27, a real day of March.
        namesakes += QStringLiteral("%1{\"inn\":\"77%2\",\"snils\":\"1%3\",\"fio\":\"Смирнов Сергей %4вич\","
                                    "\"birthDate\":\"1980-02-01\",\"date\":\"2020-03-%5\"}")
                         .arg(i == 0 ? "" : ",")
                         .arg(i, 10, 10, QLatin1Char('0'))
                         .arg(i, 10, 10, QLatin1Char('0'))
                         .arg(QChar(0x0410 + i % 32))
                         .arg(10 + i % 18)
                         .toUtf8();
    }
    m_run->service.setAnswer(FakeCheckService::bankruptcy, FakeCheckService::json(namesakes + "]"));

    QVERIFY(m_scheme->start());
    DialogWidget* form = shown();
    // The process was started without input, and the values go in through the line edits key by
    // key, not by setValue(), so that whatever reacts to typing sees each of them. The digits
    // 01021980 become 01.02.1980 in the field.
    for (const auto& [name, typed] : {std::pair<QString, QString>{"LastName", "Смирнов"},
                                      {"FirstName", "Сергей"},
                                      {"MiddleName", "Сергеевич"},
                                      {"BirthDate", "01021980"},
                                      {"Passport", "4510654321"}}) {
        auto* editor = fieldsOf(form)->getPaymentFieldViewByName(name)->findChild<QLineEdit*>();
        QVERIFY2(editor, qPrintable(name));
        editor->setFocus();
        TestSupport::typeKeys(editor, typed);
    }
    QCOMPARE(entered(form), (QStringList{"LastName=Смирнов", "FirstName=Сергей", "MiddleName=Сергеевич",
                                         "BirthDate=01.02.1980", "Passport=4510654321"}));
    button(form, "pushButtonMain")->click();
    QVERIFY(waitForReplies(2));
    QCOMPARE(shown()->title(), QStringLiteral("Error"));

    const QStringList logged = m_run->logged();
    const QString all = logged.join(QLatin1Char('\n'));
    // The client's data in several forms: as typed, as the field shows it, as the page writes it
    // and, for the date, as the request carries it.
    for (const char* echo : {"Смирнов", "Сергеевич", "С.С.", "4510654321", "45 10 № 654 321", "01.02.1980",
                                "01021980", "1980-02-01"})
        QVERIFY2(!all.contains(QString::fromUtf8(echo)), qPrintable(QString::fromUtf8(echo) + QStringLiteral(" in:\n") + all));
    // Letters and digits of the client's data each become one asterisk, while spaces, dots and "№"
    // stay: "45 10 № 654 321" gives "** ** № *** ***". The words around them remain.
    QVERIFY2(!logged.filter(QStringLiteral("Паспорт ** ** № *** *** (**********) клиента ******* *.*., родившегося "
                                           "**.**.**** (********), не проверен"))
                  .isEmpty(),
             qPrintable(all));
}

void TestCheckOrdalis::lateRepliesChangeNothing()
{
    // The bankruptcy answer of the first check comes only after a second check.
    m_run->service.answerNext(FakeCheckService::passport, FakeCheckService::json("[]"));
    m_run->service.answerNext(FakeCheckService::bankruptcy,
                              FakeCheckService::held(FakeCheckService::json(R"([{"fio":"Late"}])")));
    check(ivanov());
    QVERIFY(waitForReplies(1));
    QCOMPARE(shown()->title(), QStringLiteral("Error"));
    button(shown(), "pushButtonLeft")->click();
    button(shown(), "pushButtonMain")->click();
    // The first round's passport reply and both replies of the second; the held one is not among
    // them.
    QVERIFY(waitForReplies(3));
    DialogWidget* result = shown();
    QCOMPARE(result->title(), QStringLiteral("Checking result"));
    QVERIFY(m_run->service.releaseHeld());
    // The late reply does reach the client and is counted as the fourth; what must not follow is a
    // change of the form.
    QVERIFY(waitForReplies(4));
    QCOMPARE(shown(), result);
    QVERIFY(!result->text().contains(QStringLiteral("Late")));

    // Replies that come after the end show nothing.
    m_run->service.setAnswer(FakeCheckService::passport, FakeCheckService::held(FakeCheckService::json("[]")));
    m_run->service.setAnswer(FakeCheckService::bankruptcy, FakeCheckService::held(FakeCheckService::json("{}")));
    button(result, "pushButtonLeft")->click();
    button(shown(), "pushButtonMain")->click();
    // Three rounds of two requests. Both of this round must have arrived before releaseHeld() has
    // two answers to let go.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->service.requestLines().size(), 6, replyWaitMs);
    // Closed while it checks, the form asks first: what was typed is given up.
    button(shown(), "pushButtonClose")->click();
    QVERIFY(button(shown(), "pushButtonKeepWaiting")->isVisibleTo(shown()));
    QCOMPARE(m_finished->size(), 0);
    button(shown(), "pushButtonCloseWithoutWaiting")->click();
    QCOMPARE(m_finished->size(), 1);
    // Counted after the end, so a form put up by the replies released below shows as a difference.
    const int forms = m_host->shown.size();
    QVERIFY(m_run->service.releaseHeld());
    QVERIFY(m_run->service.releaseHeld());
    QVERIFY(waitForReplies(6));
    QCOMPARE(m_host->shown.size(), forms);
}

void TestCheckOrdalis::waitTimeOutLeavesTheCheckRunning()
{
    // Set before check() starts the wait, so the time-out comes almost at once: a second of
    // waiting lasts 1 in place of 1000.
    BaseWidget::setWaitSecondLength(1);
    // Both are held, so no answer can end the wait before it runs out.
    m_run->service.setAnswer(FakeCheckService::passport, FakeCheckService::held(FakeCheckService::json(validPassport)));
    m_run->service.setAnswer(FakeCheckService::bankruptcy, FakeCheckService::held(FakeCheckService::json(noBankrupt)));
    check(ivanov());
    DialogWidget* form = shown();
    // Made after the press but still in time: the time-out fires from the event loop, which has
    // not run since.
    QSignalSpy timedOut(form, &BaseWidget::waitTimeout);
    QVERIFY(timedOut.wait(replyWaitMs));

    // The answers that come after the wait still give the result.
    QCOMPARE(shown(), form);
    QCOMPARE(m_finished->size(), 0);
    // The wait may run out before the requests reach the service; there is nothing to release
    // until they do.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->service.requestLines().size(), 2, replyWaitMs);
    QVERIFY(m_run->service.releaseHeld());
    QVERIFY(m_run->service.releaseHeld());
    QVERIFY(waitForReplies(2));
    QCOMPARE(shown()->title(), QStringLiteral("Checking result"));
}

QTEST_MAIN(TestCheckOrdalis)

#include "tst_checkordalis.moc"
