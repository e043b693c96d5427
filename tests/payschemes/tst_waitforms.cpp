#include <granttransferplugin/payoutreplies.h>
#include <pinplugin/pintest.h>
#include <schemefixture/operatorscreen.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/identificationreplies.h>

#include <default/defaultpaymentscheme.h>
#include <grantmoneytransfer/grantmoneytransfer.h>
#include <identification/identificationscheme.h>
#include <identitycheck/identitycheckprocess.h>
#include <itour/itourscheme.h>
#include <pin/pinscheme.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <forms/basewidget.h>
#include <forms/dialogwidget.h>
#include <forms/paymentwidget.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace PayOutReplies;
using namespace SchemeTest;
using TestSupport::FakeHandler;

namespace {

// Polls take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;
// A double press as operators make it.
const int doublePressMs = 50;

// One operator's counter: a scheme's run on the fixture, the handler that
// answers the commands as the test says, the pay-out's identity check and
// identification, and the screen where the keys go.
struct Counter
{
    explicit Counter(const std::function<PaymentSchemeBase*()>& make)
        : run(make)
        , handler(new FakeHandler(run.fixture.db()))
        , check(new IdentityCheckProcess)
        , identification(new IdentificationScheme)
        , screen(run.host)
    {
        IdentificationReplies::keepIdentificationsWaiting(handler.data());
        InstanceHolder* registry = InstanceHolder::instance();
        registry->put(QStringLiteral("handler"), handler);
        registry->put(QStringLiteral("checkidentification"), check);
        registry->put(QStringLiteral("identification"), identification);
    }

    ~Counter()
    {
        InstanceHolder* registry = InstanceHolder::instance();
        registry->put(QStringLiteral("checkidentification"), QSharedPointer<QObject>());
        registry->put(QStringLiteral("identification"), QSharedPointer<QObject>());
    }

    BaseWidget* form() const { return run.host.current<BaseWidget>(); }
    DialogWidget* dialog() const { return run.host.current<DialogWidget>(); }

    // Answers the queued command of that type with the reply.
    void answer(CommandType::TypeId type, const QString& reply)
    {
        FakeHandler::Answer answer;
        answer.reply = reply;
        handler->setAnswer(type, answer);
        QVERIFY(handler->runOnce());
    }

    QuickPolls polls;
    SchemeRun<PaymentSchemeBase> run;
    QSharedPointer<FakeHandler> handler;
    QSharedPointer<IdentityCheckProcess> check;
    QSharedPointer<IdentificationScheme> identification;
    OperatorScreen screen;
};

// Waits until the keyboard is in the field of that name.
void awaitField(Counter& counter, const QString& name)
{
    QTRY_COMPARE_WITH_TIMEOUT(counter.screen.focusedField(), name, outcomeWaitMs);
}

// The pay-out's input form, all but the last name typed and Enter pressed
// after each; the last name typed.
void toPayOutSearch(Counter& counter)
{
    ProviderList catalogue{grantProvider()};
    QVERIFY(counter.run.fixture.db()->updateProvider(catalogue, operatorId));
    QVERIFY(counter.run.fixture.db()->registerCashIn(5000, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    counter.run.scheme->setProvider(grantProvider());
    QVERIFY(counter.run.scheme->start());
    QVERIFY(counter.screen.fill({{"number", transferNumber}, {"phone", "79161234567"}, {"fname", "Ivan"}}));
    awaitField(counter, QStringLiteral("lname"));
    counter.screen.type(QStringLiteral("Petrov"));
}

// The pay-out's identification form, the patronymic typed.
void toPayOutIdentification(Counter& counter)
{
    toPayOutSearch(counter);
    if (QTest::currentTestFailed())
        return;
    counter.screen.enter();
    counter.answer(CommandType::FindMoneyTransfer, findReply());
    IdentificationReplies::answer(counter.handler.data(),
                                  IdentificationReplies::reply(IdentificationReplies::personFields()));
    QVERIFY(counter.dialog());
    QCOMPARE(counter.dialog()->title(), QStringLiteral("Identification"));
    awaitField(counter, QStringLiteral("mname"));
    counter.screen.type(QStringLiteral("Sergeevich"));
}

// The pay-out's code form, the code typed.
void toPayOutCode(Counter& counter)
{
    toPayOutIdentification(counter);
    if (QTest::currentTestFailed())
        return;
    counter.screen.enter();
    IdentificationReplies::answer(counter.handler.data(), IdentificationReplies::reply(FieldList(), "P-1001"));
    QCOMPARE(counter.dialog()->title(), QStringLiteral("Thank you"));
    counter.screen.enter();
    counter.answer(CommandType::MoneyTransferCodeRemind, codeReply());
    awaitField(counter, QStringLiteral("code"));
    counter.screen.type(smsCode);
}

// A payment form of the provider, its smallest amount taken, the account
// typed.
void toPaymentOf(Counter& counter, const Provider& provider)
{
    counter.run.scheme->setProvider(provider);
    QVERIFY(counter.run.scheme->start());
    awaitField(counter, QStringLiteral("account"));
    counter.screen.type(QStringLiteral("123456"));
}

// The contract search, the contract number typed.
void toContractSearch(Counter& counter)
{
    QVERIFY(counter.run.fixture.db()->updateBalance(643, 0, 100000, operatorId));
    counter.run.scheme->setProvider(plainProvider());
    QVERIFY(counter.run.scheme->start());
    awaitField(counter, QStringLiteral("account"));
    counter.screen.type(QStringLiteral("123456"));
}

// A voucher sale's pay form, the phone typed.
void toVoucherSale(Counter& counter)
{
    FakeHandler::DirectReply vouchers;
    vouchers.response = [] {
        return FakeHandler::vouchersResponse({Attribute(QStringLiteral("100"), QStringLiteral("100 min"))});
    };
    counter.handler->setDirectReplies(CommandType::Vouchers, {vouchers});
    counter.run.scheme->setProvider(PinTest::voucherProvider());
    QVERIFY(counter.run.scheme->start());
    awaitField(counter, QStringLiteral("account"));
    counter.screen.type(QStringLiteral("9161234567"));
}

void answerCheck(Counter& counter, const AttributeList& attributes = {})
{
    counter.run.fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), attributes};
}

void answerPay(Counter& counter)
{
    counter.run.fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};
}

bool paidToTheEnd(Counter& counter)
{
    return counter.run.finished.count() == 1 && counter.run.finished.first().first().toBool();
}

// What the wait form's close does: asks before it gives up what was typed,
// leaves at once, or there is no close.
enum class Close { Asks, Leaves, None };

using Road = std::function<void(Counter&)>;
using Outcome = std::function<bool(Counter&)>;
using MakeScheme = std::function<PaymentSchemeBase*()>;

// A form that waits for the gateway, reached by the Enter that presses the
// button of the form before it.
struct WaitForm
{
    const char* name;
    MakeScheme make;
    // Up to the last key before that Enter.
    Road road;
    // What the wait form waits for comes.
    Road answer;
    // The operator sees the road go on.
    Outcome wentOn;
    Close close;
};

QList<WaitForm> waitForms()
{
    const MakeScheme payOut = [] { return new GrantMoneyTransfer; };
    const MakeScheme payment = [] { return new DefaultPaymentScheme; };
    return {
        {"pay-out search", payOut, toPayOutSearch,
         [](Counter& c) { c.answer(CommandType::FindMoneyTransfer, findReply()); },
         [](Counter& c) { return c.dialog() && c.dialog()->title() == QLatin1String("Initialization"); },
         Close::Asks},
        {"pay-out identification", payOut, toPayOutIdentification,
         [](Counter& c) {
             IdentificationReplies::answer(c.handler.data(), IdentificationReplies::reply(FieldList(), "P-1001"));
         },
         [](Counter& c) { return c.dialog() && c.dialog()->title() == QLatin1String("Thank you"); }, Close::Asks},
        {"pay-out code check", payOut, toPayOutCode, [](Counter& c) { answerCheck(c); },
         [](Counter& c) { return c.form() && c.form()->buttonText() == QLatin1String("Print"); }, Close::Asks},
        {"online check of a payment", payment, [](Counter& c) { toPaymentOf(c, checkProvider()); },
         [](Counter& c) { answerCheck(c); },
         [](Counter& c) { return c.form() && c.form()->buttonText() == QLatin1String("Pay"); }, Close::Asks},
        {"contract search", [] { return new ItourScheme; }, toContractSearch,
         [](Counter& c) { answerCheck(c, readAttributeFile(QStringLiteral(ITOUR_TEST_DATA "/contract.json"))); },
         [](Counter& c) { return c.form() && c.form()->buttonText() == QLatin1String("Pay"); }, Close::Asks},
        {"payment waiting for its final state", payment, [](Counter& c) { toPaymentOf(c, waitProvider()); },
         answerPay, paidToTheEnd, Close::None},
        {"voucher sale", [] { return new PinScheme; }, toVoucherSale, answerPay, paidToTheEnd, Close::Leaves},
    };
}

// The keys pressed once the first Enter has made the form wait.
enum class Keys { EnterAgain, Space, EnterHeld, EscapeHeldFromBefore };

// The operator's key ms after the last one.
void pressAfter(const OperatorScreen& screen, Qt::Key key, int ms)
{
    QTest::qWait(ms);
    screen.press(key);
}

QPushButton* buttonOf(QWidget* form, const char* name)
{
    return form ? form->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

bool asks(QWidget* form)
{
    auto* question = form ? form->findChild<QWidget*>(QStringLiteral("closeQuestion")) : nullptr;
    return question && question->isVisible();
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(MakeScheme)
Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(Close)

// Every form that waits for the gateway, reached by the operator's Enter: a
// second key meant for the form before, or held since, never ends it; its
// way out is Escape or a click on its close, which asks first where it gives
// up what the operator typed.
class TestWaitForms : public QObject
{
    Q_OBJECT

private slots:
    void secondKeyLeavesTheFormWaiting_data();
    void secondKeyLeavesTheFormWaiting();
    void escapeOrClickLeaves_data();
    void escapeOrClickLeaves();

private:
    static void addWaitFormColumns();
    // Drives the row's road and presses Enter: the form that waits.
    QPointer<BaseWidget> reachTheWaitForm(Counter& counter, bool holdEnter = false);
};

void TestWaitForms::addWaitFormColumns()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<Road>("road");
    QTest::addColumn<Road>("answer");
    QTest::addColumn<Outcome>("wentOn");
    QTest::addColumn<Close>("close");
}

QPointer<BaseWidget> TestWaitForms::reachTheWaitForm(Counter& counter, bool holdEnter)
{
    QFETCH(Road, road);
    road(counter);
    if (QTest::currentTestFailed())
        return nullptr;
    if (holdEnter)
        counter.screen.pressDown(Qt::Key_Return);
    else
        counter.screen.enter();
    // The form pressed, or the one shown in its place.
    return counter.form();
}

void TestWaitForms::secondKeyLeavesTheFormWaiting_data()
{
    addWaitFormColumns();
    QTest::addColumn<Keys>("keys");
    const QList<std::pair<const char*, Keys>> keys{{"Enter twice", Keys::EnterAgain},
                                                   {"Enter, then Space", Keys::Space},
                                                   {"Enter held", Keys::EnterHeld},
                                                   {"Escape held since before it showed", Keys::EscapeHeldFromBefore}};
    for (const WaitForm& form : waitForms()) {
        for (const auto& [name, key] : keys) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(form.name), QLatin1String(name))))
                << form.make << form.road << form.answer << form.wentOn << form.close << key;
        }
    }
}

void TestWaitForms::secondKeyLeavesTheFormWaiting()
{
    QFETCH(MakeScheme, make);
    QFETCH(Road, answer);
    QFETCH(Outcome, wentOn);
    QFETCH(Keys, keys);
    Counter counter(make);
    QVERIFY2(counter.run.fixture.isValid(), qPrintable(counter.run.fixture.error()));
    QVERIFY(counter.screen.open());

    const QPointer<BaseWidget> waiting = reachTheWaitForm(counter, keys == Keys::EnterHeld);
    QVERIFY(waiting);
    QVERIFY(waiting->isWaitState());
    switch (keys) {
    case Keys::EnterAgain:
        pressAfter(counter.screen, Qt::Key_Return, doublePressMs);
        break;
    case Keys::Space:
        pressAfter(counter.screen, Qt::Key_Space, doublePressMs);
        break;
    case Keys::EnterHeld:
        counter.screen.hold(Qt::Key_Return);
        break;
    case Keys::EscapeHeldFromBefore:
        counter.screen.hold(Qt::Key_Escape);
        break;
    }
    QVERIFY(waiting);
    QCOMPARE(counter.form(), waiting.data());
    QVERIFY(waiting->isWaitState());
    QVERIFY(!asks(waiting));
    QCOMPARE(counter.run.finished.count(), 0);

    answer(counter);
    QVERIFY2(QTest::qWaitFor([&] { return wentOn(counter); }, outcomeWaitMs), "The road did not go on");
}

void TestWaitForms::escapeOrClickLeaves_data()
{
    addWaitFormColumns();
    QTest::addColumn<bool>("click");
    for (const WaitForm& form : waitForms()) {
        for (const bool click : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(form.name),
                                                                   click ? QStringLiteral("click") : "Escape")))
                << form.make << form.road << form.answer << form.wentOn << form.close << click;
        }
    }
}

void TestWaitForms::escapeOrClickLeaves()
{
    QFETCH(MakeScheme, make);
    QFETCH(Road, answer);
    QFETCH(Outcome, wentOn);
    QFETCH(Close, close);
    QFETCH(bool, click);
    Counter counter(make);
    QVERIFY2(counter.run.fixture.isValid(), qPrintable(counter.run.fixture.error()));
    QVERIFY(counter.screen.open());

    const QPointer<BaseWidget> waiting = reachTheWaitForm(counter);
    QVERIFY(waiting);
    QVERIFY(waiting->isWaitState());
    if (click) {
        QPushButton* closeButton = buttonOf(waiting, "pushButtonClose");
        QVERIFY(closeButton);
        if (!closeButton->isVisible()) {
            QCOMPARE(close, Close::None);
        } else {
            QTest::mouseClick(closeButton, Qt::LeftButton);
        }
    } else {
        counter.screen.escape();
    }

    switch (close) {
    case Close::None:
        QCOMPARE(counter.form(), waiting.data());
        QVERIFY(waiting->isWaitState());
        answer(counter);
        QVERIFY2(QTest::qWaitFor([&] { return wentOn(counter); }, outcomeWaitMs), "The road did not go on");
        return;
    case Close::Leaves:
        QCOMPARE(counter.run.finished.count(), 1);
        QCOMPARE(counter.run.finished.first().first().toBool(), false);
        return;
    case Close::Asks:
        break;
    }
    // Asked, with the keyboard on staying; Enter stays.
    QVERIFY(asks(waiting));
    QCOMPARE(counter.run.finished.count(), 0);
    QPushButton* stay = buttonOf(waiting, "pushButtonKeepWaiting");
    QCOMPARE(QApplication::focusWidget(), stay);
    counter.screen.enter();
    QVERIFY(!asks(waiting));
    QVERIFY(waiting->isWaitState());
    QCOMPARE(counter.run.finished.count(), 0);

    // Asked again, a click on the other answer closes.
    if (click)
        QTest::mouseClick(buttonOf(waiting, "pushButtonClose"), Qt::LeftButton);
    else
        counter.screen.escape();
    QVERIFY(asks(waiting));
    QTest::mouseClick(buttonOf(waiting, "pushButtonCloseWithoutWaiting"), Qt::LeftButton);
    QCOMPARE(counter.run.finished.count(), 1);
    QCOMPARE(counter.run.finished.first().first().toBool(), false);
}

QTEST_MAIN(TestWaitForms)

#include "tst_waitforms.moc"
