#include <app/servicesetup.h>
#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/layoutprobes.h>
#include <support/printedreceipts.h>
#include <support/typedkeys.h>

#include <checkvelmont.h>

#include <common/instanceholder.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/customscrollarea.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/transparentwidget.h>

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTranslator>
#include <QtTest>

#include <optional>

using namespace SchemeTest;

namespace {

// Replies and the finish take real time, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// Stands for the payment scheme the check names: it keeps what it was
// handed, prints one receipt on every start and ends when told. One that
// begins no run when started stands for the refund, which only a stored
// payment begins.
class PaymentStandIn : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    bool start() override
    {
        setActive(beginsRun);
        if (!beginsRun)
            return true;
        inputs << inputData().toMap();
        handed << QStringLiteral("%1|%2|%3").arg(provider().providerId).arg(userCurrencyId()).arg(customerPhoneOrEmail());
        Payment made;
        fillPreparedPayment(made, 0, 0);
        carried.clear();
        for (const FieldShortInfo& field : qAsConst(made.serviceFields))
            carried << field.name + QLatin1Char('=') + field.value;
        PrintablePaymentReceipt receipt;
        receipt.providerName = provider().name;
        receipt.amount = QStringLiteral("100.00");
        receipt.text = QStringLiteral("Paid to ") + provider().providerId;
        receipt.isFiscal = true;
        receipt.toDevice = true;
        receipt.isSale = true;
        emit printReceipt(receipt);
        return true;
    }
    bool stop() override
    {
        ++stops;
        setActive(false);
        return true;
    }
    bool repeatPayment(const Payment&) override { return false; }
    bool duplicatePayment(const Payment&) override { return false; }
    double minAmount() const override { return 0; }
    double maxAmount() const override { return 0; }

    void finish(bool success) { emit processFinished(success); }

    bool beginsRun = true;
    QList<QVariantMap> inputs;
    QStringList handed;
    // The service fields of a payment it makes, "name=value".
    QStringList carried;
    int stops = 0;
};

Provider checkedProvider()
{
    Provider provider = plainProvider();
    provider = withField(provider, QStringLiteral("fname"), QStringLiteral("text"));
    provider = withField(provider, QStringLiteral("birthDate"), QStringLiteral("text"));
    return provider;
}

// A birth date held to the form a gateway's catalogue gives its fields.
Field birthDateField()
{
    Field field;
    field.name = QStringLiteral("birthDate");
    field.caption = QStringLiteral("Дата рождения");
    field.type = QStringLiteral("text");
    field.required = true;
    field.minLength = 10;
    field.maxLength = 10;
    field.regexp = QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    return field;
}

// The client check as the demo catalogue has it, the patronymic held to
// letters as an outside catalogue holds it.
Provider clientCheckProvider()
{
    Provider provider = plainProvider();
    provider.name = QStringLiteral("Велмонт: проверка клиента");
    provider.fields = FieldList();
    const QString letters = QStringLiteral("[А-Яа-яЁёA-Za-z-]+");
    for (const auto& [name, caption, required, pattern] :
         {std::make_tuple("lname", "Фамилия", true, letters), std::make_tuple("fname", "Имя", true, letters),
          std::make_tuple("mname", "Отчество", false, letters)}) {
        Field field;
        field.name = QLatin1String(name);
        field.caption = QString::fromUtf8(caption);
        field.type = QStringLiteral("text");
        field.required = required;
        field.minLength = 1;
        field.maxLength = 60;
        field.regexp = pattern;
        provider.fields.addField(field);
    }
    Field account;
    account.name = QStringLiteral("account");
    account.caption = QStringLiteral("Номер договора займа");
    account.type = QStringLiteral("number");
    account.required = true;
    account.minLength = 10;
    account.maxLength = 20;
    provider.fields.addField(account);
    return provider;
}

} // namespace

// The composite check against the real database worker and the stand-in
// gateway: the identity check, the account form, the online check, the
// provider the reply names and its payment scheme, and every way out.
class TestCheckVelmont : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkThenPay();
    void paymentResultEndsRun_data();
    void paymentResultEndsRun();
    void providerNotFound_data();
    void providerNotFound();
    void checkFailures_data();
    void checkFailures();
    void refusedSubProcessIsLetGo_data();
    void refusedSubProcessIsLetGo();
    void identityCheckFails();
    void noIdentityCheck_data();
    void noIdentityCheck();
    void stoppedRunLeavesNoRelay();
    void accountFormSettlesAsTheOperatorTypes();
    void fieldWithTheKeyboardStaysInView_data();
    void fieldWithTheKeyboardStaysInView();
    void birthDateReachesThePaymentAsItsFieldTakesIt();

private:
    // Starts a run and returns the account form once the identity check
    // has answered.
    PaymentWidget* accountForm();
    // Enters a valid account, proceeds and waits for the check's outcome.
    void proceed(PaymentWidget* form);
    template<class T>
    T* current() const { return m_run->host.current<T>(); }

    QScopedPointer<SchemeRun<CheckVelmont>> m_run;
    QScopedPointer<PrintedReceipts> m_receipts;
    QSharedPointer<FakeIdentificationCheck> m_identity;
    QSharedPointer<PaymentStandIn> m_payment;
    // A flow that is no payment, and a scheme that begins no run.
    QSharedPointer<FakeImageInput> m_flow;
    QSharedPointer<PaymentStandIn> m_idle;
};

void TestCheckVelmont::init()
{
    m_run.reset(new SchemeRun<CheckVelmont>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_receipts.reset(new PrintedReceipts(m_run->scheme.data()));
    QVERIFY(m_receipts->connected);
    m_identity.reset(new FakeIdentificationCheck);
    m_identity->client.insert(QStringLiteral("birthDate"), QDate(1980, 5, 17));
    m_payment.reset(new PaymentStandIn);
    m_flow.reset(new FakeImageInput);
    m_idle.reset(new PaymentStandIn);
    m_idle->beginsRun = false;
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("checkordalis"), m_identity);
    registry->put(QStringLiteral("velmont"), m_payment);
    registry->put(QStringLiteral("statement"), m_flow);
    registry->put(QStringLiteral("refund"), m_idle);
    // The plug-in manager would hand out this very object under its name.
    registry->put(QStringLiteral("velmont_check"), m_run->scheme);

    using ServiceSetup::provider;
    QVERIFY(ServiceSetup::storeCatalogue(
        m_run->fixture.db(),
        {provider(QStringLiteral("p500"), {QStringLiteral("Velmont")}), provider(QStringLiteral("p600"), {}),
         provider(QStringLiteral("p700"), {QStringLiteral("nosuch")}),
         provider(QStringLiteral("p800"), {QStringLiteral("checkordalis")}),
         provider(QStringLiteral("p810"), {QStringLiteral("statement")}),
         provider(QStringLiteral("p820"), {QStringLiteral("refund")}),
         provider(QStringLiteral("p900"), {QStringLiteral("velmont_check")})}));
    m_run->scheme->setProvider(checkedProvider());
}

void TestCheckVelmont::cleanup()
{
    InstanceHolder* registry = InstanceHolder::instance();
    for (const char* name : {"checkordalis", "velmont", "statement", "refund", "velmont_check"})
        registry->put(QLatin1String(name), QSharedPointer<QObject>());
    m_receipts.reset();
    m_run.reset();
    m_identity.reset();
    m_payment.reset();
    m_flow.reset();
    m_idle.reset();
}

PaymentWidget* TestCheckVelmont::accountForm()
{
    const int shownBefore = m_run->host.shown.size();
    if (!m_run->scheme->start())
        return nullptr;
    const auto shown = [&] { return m_run->host.shown.size() > shownBefore && current<PaymentWidget>(); };
    if (!QTest::qWaitFor(shown, outcomeWaitMs))
        return nullptr;
    return current<PaymentWidget>();
}

void TestCheckVelmont::proceed(PaymentWidget* form)
{
    enter(form, QStringLiteral("account"), QStringLiteral("18"));
    QVERIFY(form->isButtonEnable());
    const int paymentsBefore = m_payment->inputs.size();
    emit form->buttonClicked();
    QVERIFY(form->isWaitState());
    QTRY_VERIFY_WITH_TIMEOUT(current<QWidget>() != form || m_payment->inputs.size() > paymentsBefore, outcomeWaitMs);
}

void TestCheckVelmont::checkThenPay()
{
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                             {Attribute(QStringLiteral("AFFILIATION.Provider"), QStringLiteral("p500"))}};
    m_run->scheme->setCustomerPhoneOrEmail(QStringLiteral("9161234567"));
    PaymentWidget* form = accountForm();
    QVERIFY(form);
    QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("checkordalis")});
    QCOMPARE(m_identity->inputs.size(), 1);
    QCOMPARE(m_identity->inputs.first(), (QVariantMap{{QStringLiteral("account"), QString()},
                                                      {QStringLiteral("fname"), QString()},
                                                      {QStringLiteral("birthDate"), QString()}}));
    // The identity check's answers fill the fields of those names.
    PaymentFieldListView* fields = form->paymentFieldListView();
    QCOMPARE(fields->getPaymentFieldViewByName(QStringLiteral("fname"))->value(), QStringLiteral("Ivan"));
    // A date in the form the provider fields take it in.
    QCOMPARE(fields->getPaymentFieldViewByName(QStringLiteral("birthDate"))->value(), QStringLiteral("1980-05-17"));
    QCOMPARE(form->commissionText(), QString());
    QCOMPARE(form->buttonText(), QStringLiteral("Proceed"));

    // The account checksum holds "Proceed" back.
    enter(form, QStringLiteral("account"), QStringLiteral("81"));
    QVERIFY(!form->isButtonEnable());
    QCOMPARE(fields->getPaymentFieldViewByName(QStringLiteral("account"))->message(), QStringLiteral("Not valid account"));

    proceed(form);
    QCOMPARE(m_run->host.subProcesses, (QStringList{QStringLiteral("checkordalis"), QStringLiteral("velmont")}));
    QCOMPARE(m_run->fixture.payments().size(), 1);
    QVERIFY(m_run->fixture.payments().first().startsWith(QStringLiteral("1|1|")));
    QVERIFY(m_run->fixture.payments().first().contains(QStringLiteral("|10.00|0.00|")));

    // The payment gets the fields as they stand now, the provider the reply
    // named, the currency and the customer's contact; its receipt reaches
    // the register through this process.
    QCOMPARE(m_payment->inputs.size(), 1);
    QCOMPARE(m_payment->inputs.first().value(QStringLiteral("account")).toString(), QStringLiteral("18"));
    QCOMPARE(m_payment->inputs.first().value(QStringLiteral("fname")).toString(), QStringLiteral("Ivan"));
    QCOMPARE(m_payment->handed, QStringList{QStringLiteral("p500|643|9161234567")});
    // What the client showed goes with the check and with the payment.
    const QStringList identified{"identification.PersonId=P-1001", "identification.birthDate=1980-05-17",
                                 "identification.fname=Ivan",       "identification.lname=Petrov",
                                 "identification.mname=Sergeevich", "identification.phone=9161234567"};
    QCOMPARE(m_run->fixture.storedServiceFields(1), identified);
    QCOMPARE(m_payment->carried, identified);
    QCOMPARE(m_receipts->fiscalTexts(), QStringList{QStringLiteral("Paid to p500")});
    QCOMPARE(m_run->finished.count(), 0);

    m_payment->finish(true);
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);

    // A later run relays its receipts once, over a fresh connection; its
    // client, who showed no birth date, goes with his payment alone.
    m_identity->inputs.clear();
    m_identity->client = {{QStringLiteral("fname"), QStringLiteral("Olga")},
                          {QStringLiteral("lname"), QStringLiteral("Sidorova")}};
    m_run->scheme->setProvider(checkedProvider());
    PaymentWidget* again = accountForm();
    QVERIFY(again && again != form);
    proceed(again);
    QCOMPARE(m_receipts->fiscalTexts().size(), 2);
    const QStringList next{"identification.fname=Olga", "identification.lname=Sidorova"};
    QCOMPARE(m_run->fixture.storedServiceFields(2), next);
    QCOMPARE(m_payment->carried, next);
}

void TestCheckVelmont::paymentResultEndsRun_data()
{
    QTest::addColumn<bool>("success");
    QTest::newRow("paid") << true;
    QTest::newRow("cancelled") << false;
}

void TestCheckVelmont::paymentResultEndsRun()
{
    QFETCH(bool, success);
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                             {Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p500"))}};
    proceed(accountForm());
    QCOMPARE(m_payment->inputs.size(), 1);
    m_payment->finish(success);
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), success);
    // The payment's own finish is not relayed twice.
    m_payment->finish(success);
    QCOMPARE(m_run->finished.count(), 1);
}

void TestCheckVelmont::providerNotFound_data()
{
    QTest::addColumn<AttributeList>("attributes");

    QTest::newRow("no provider named") << AttributeList{Attribute(QStringLiteral("provider"), QStringLiteral("p500"))};
    QTest::newRow("unknown provider") << AttributeList{Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p999"))};
    QTest::newRow("no scheme") << AttributeList{Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p600"))};
    QTest::newRow("no such plug-in") << AttributeList{Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p700"))};
    QTest::newRow("a service flow") << AttributeList{Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p800"))};
    QTest::newRow("this process") << AttributeList{Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p900"))};
}

void TestCheckVelmont::providerNotFound()
{
    QFETCH(AttributeList, attributes);
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), attributes};
    PaymentWidget* form = accountForm();
    QVERIFY(form);
    proceed(form);
    DialogWidget* errorPage = current<DialogWidget>();
    QVERIFY(errorPage);
    QCOMPARE(errorPage->text(), QStringLiteral("Provider not found"));
    QCOMPARE(m_identity->inputs.size(), 1);
    QVERIFY(m_payment->inputs.isEmpty());

    // Back to the account form as entered; the identity check is not asked again.
    emit errorPage->buttonClicked();
    PaymentWidget* again = current<PaymentWidget>();
    QVERIFY(again && again != form);
    QCOMPARE(again->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->value(),
             QStringLiteral("18"));
    QVERIFY(again->isButtonEnable());
    QCOMPARE(m_identity->inputs.size(), 1);
    QCOMPARE(m_run->finished.count(), 0);
}

void TestCheckVelmont::checkFailures_data()
{
    QTest::addColumn<bool>("timeout");
    QTest::addColumn<QString>("shown");

    QTest::newRow("refused") << false << QStringLiteral("Account check error\nBad account <1>");
    QTest::newRow("time-out") << true << QStringLiteral("Response waiting timeout");
}

void TestCheckVelmont::checkFailures()
{
    QFETCH(bool, timeout);
    QFETCH(QString, shown);
    if (!timeout)
        m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsCheckError, QStringLiteral("Bad account <1>"), {}};
    PaymentWidget* form = accountForm();
    QVERIFY(form);
    enter(form, QStringLiteral("account"), QStringLiteral("18"));
    // Unanswered, the check's polls run out at once.
    std::optional<QuickPolls> quickPolls;
    if (timeout)
        quickPolls.emplace();
    emit form->buttonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(current<DialogWidget>(), outcomeWaitMs);
    // A refusal says why, in the gateway's words as they stand.
    QCOMPARE(current<DialogWidget>()->text(), shown);
    QCOMPARE(current<DialogWidget>()->getTextLabel()->textFormat(), Qt::PlainText);
    emit current<DialogWidget>()->buttonClicked();
    QVERIFY(current<PaymentWidget>());
    QCOMPARE(m_run->finished.count(), 0);
}

void TestCheckVelmont::refusedSubProcessIsLetGo_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<bool>("payment");

    // A flow of a name nobody listed, and the refund, whose run only a
    // stored payment begins.
    QTest::newRow("a flow that is no payment") << QStringLiteral("p810") << false;
    QTest::newRow("a scheme that begins no run") << QStringLiteral("p820") << true;
}

void TestCheckVelmont::refusedSubProcessIsLetGo()
{
    QFETCH(QString, providerId);
    QFETCH(bool, payment);
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                             {Attribute(QStringLiteral("affiliation.provider"), providerId)}};
    proceed(accountForm());
    QCOMPARE(m_run->host.subProcesses.size(), 2);
    DialogWidget* errorPage = current<DialogWidget>();
    QVERIFY(errorPage);
    QCOMPARE(errorPage->text(), QStringLiteral("Provider not found"));

    // The flow never ran; the scheme was stopped again.
    QVERIFY(m_flow->inputs.isEmpty());
    QVERIFY(m_idle->inputs.isEmpty());
    QVERIFY(!m_flow->isActive());
    QCOMPARE(m_idle->stops, payment ? 1 : 0);
    QVERIFY(!m_idle->isActive());

    // Nothing it sends later reaches the check: neither its receipts nor its end.
    OperationFlow* refused = payment ? static_cast<OperationFlow*>(m_idle.data()) : m_flow.data();
    if (payment) {
        // Its own later run, as the payment service would begin one.
        m_idle->beginsRun = true;
        m_idle->start();
    }
    emit refused->processFinished(true);
    QCOMPARE(m_receipts->fiscalTexts(), QStringList());
    QCOMPARE(m_run->finished.count(), 0);
    QCOMPARE(current<DialogWidget>(), errorPage);

    // The account form again, and the right provider's payment then runs.
    emit errorPage->buttonClicked();
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                             {Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p500"))}};
    PaymentWidget* again = current<PaymentWidget>();
    QVERIFY(again);
    proceed(again);
    QCOMPARE(m_payment->inputs.size(), 1);
    m_payment->finish(true);
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestCheckVelmont::identityCheckFails()
{
    m_identity->succeed = false;
    QVERIFY(m_run->scheme->start());
    QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->host.shown.isEmpty());
}

void TestCheckVelmont::noIdentityCheck_data()
{
    QTest::addColumn<QString>("then");

    QTest::newRow("left alone") << QStringLiteral("nothing");
    QTest::newRow("stopped at once") << QStringLiteral("stop");
    QTest::newRow("started again") << QStringLiteral("start");
}

void TestCheckVelmont::noIdentityCheck()
{
    QFETCH(QString, then);
    InstanceHolder::instance()->put(QStringLiteral("checkordalis"), QSharedPointer<QObject>());
    QVERIFY(m_run->scheme->start());
    if (then == QLatin1String("nothing")) {
        QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, TestSupport::untilTheTestTimesOut);
        QCOMPARE(m_run->finished.first().first().toBool(), false);
        QVERIFY(m_run->host.shown.isEmpty());
        return;
    }

    // The end of a run that could not start belongs to that run.
    if (then == QLatin1String("stop")) {
        QVERIFY(m_run->scheme->stopWithSubProcesses());
    } else {
        InstanceHolder::instance()->put(QStringLiteral("checkordalis"), m_identity);
        QVERIFY(accountForm());
    }
    bool passed = false;
    QTimer::singleShot(0, this, [&passed] { passed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(passed, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_run->finished.count(), 0);
    QCOMPARE(m_run->host.shown.size(), then == QLatin1String("start") ? 1 : 0);
}

void TestCheckVelmont::stoppedRunLeavesNoRelay()
{
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                             {Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p500"))}};
    proceed(accountForm());
    QCOMPARE(m_payment->inputs.size(), 1);
    QCOMPARE(m_receipts->fiscalTexts().size(), 1);

    // The operator starts another payment: the check stops with the payment it started.
    QVERIFY(m_run->scheme->stopWithSubProcesses());
    QCOMPARE(m_payment->stops, 1);
    m_payment->finish(true);
    QCOMPARE(m_run->finished.count(), 0);

    // The next run's receipt is printed once.
    PaymentWidget* again = accountForm();
    QVERIFY(again);
    proceed(again);
    QCOMPARE(m_payment->inputs.size(), 2);
    QCOMPARE(m_receipts->fiscalTexts().size(), 2);
    m_payment->finish(true);
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestCheckVelmont::accountFormSettlesAsTheOperatorTypes()
{
    m_run->scheme->setProvider(clientCheckProvider());
    PaymentWidget* form = accountForm();
    QVERIFY(form);
    // The names came from the identity check; the account is still to be
    // typed: a hint under it and one above the buttons.
    QCOMPARE(form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("mname"))->value(),
             QStringLiteral("Sergeevich"));
    QVERIFY(!form->fieldHint().isEmpty());

    // Laid over the window as the program shows it, as tall as the window lets it.
    QWidget window;
    auto* overlay = new TransparentWidget(&window);
    window.show();
    overlay->addToStack(form);
    auto* area = form->findChild<CustomScrollArea*>();
    QVERIFY(area);
    ScrollAreaProbe probe(area);
    QLineEdit* patronymic =
        form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("mname"))->findChild<QLineEdit*>();

    // On screens from one where the form fits to one where its fields
    // scroll, the operator types a digit into the patronymic and takes it
    // back, key by key. At some height the fields need the bar at one width
    // and not at the other; the fields keep their one width and the bar
    // shows exactly while there is something to scroll.
    bool edgeMet = false;
    for (int height = 400; height <= 800; height += 2) {
        window.resize(1024, height);
        overlay->setFixedSize(window.size());
        QApplication::processEvents();
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_Backspace}) {
            QTest::keyClick(patronymic, key);
            QApplication::processEvents();
            edgeMet = edgeMet || probe.atTheEdge();
            QVERIFY2(probe.barFitsTheContent(), qPrintable(QString::number(height)));
        }
        QVERIFY2(probe.strayWidths.isEmpty(),
                 qPrintable(QStringLiteral("%1: %2").arg(height).arg(probe.strayWidths.mid(0, 6).join(QLatin1String(", ")))));
    }
    QVERIFY(edgeMet);
    QCOMPARE(patronymic->text(), QStringLiteral("Sergeevich"));
}

void TestCheckVelmont::fieldWithTheKeyboardStaysInView_data()
{
    QTest::addColumn<int>("height");
    // Whether the area has room for a field's remark under it beside the
    // field: at 300 it shows the field alone.
    QTest::addColumn<bool>("remarkFits");
    QTest::newRow("300") << 300 << false;
    QTest::newRow("350") << 350 << true;
}

void TestCheckVelmont::fieldWithTheKeyboardStaysInView()
{
    // A client the identity check knows by birth date only: the operator
    // types every name.
    QFETCH(int, height);
    QFETCH(bool, remarkFits);
    // In the program's Russian, whose remarks take two lines here.
    QTranslator language;
    QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&language);
    const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });
    m_identity->client = {{QStringLiteral("birthDate"), QDate(1980, 5, 17)},
                          {QStringLiteral("PersonId"), QStringLiteral("P-1001")}};
    m_run->scheme->setProvider(clientCheckProvider());
    PaymentWidget* form = accountForm();
    QVERIFY(form);
    QWidget window;
    auto* overlay = new TransparentWidget(&window);
    window.resize(1024, height);
    overlay->setFixedSize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, TestSupport::untilTheTestTimesOut));
    overlay->addToStack(form);
    auto* area = form->findChild<CustomScrollArea*>();
    QVERIFY(area);
    QVERIFY(settles(form));
    // The fields do not fit: the area scrolls.
    QVERIFY(area->verticalScrollBar()->maximum() > 0);

    PaymentFieldListView* fields = form->paymentFieldListView();
    // In view: all of the input, or, where the area is lower than it, the
    // area's whole height of it (the line typed in lies in its middle).
    const auto inView = [area](QWidget* input) {
        const QRect shown(input->mapTo(area->viewport(), QPoint(0, 0)), input->size());
        const QRect viewport = area->viewport()->rect();
        return shown.intersected(viewport).height() == qMin(shown.height(), viewport.height());
    };
    // The remark a field shows under it, when it shows one, is in view with
    // the field where the area has room for both.
    bool remarkSeen = false;
    const auto remarkInView = [area, remarkFits, &remarkSeen](AbstractPaymentFieldView* field) {
        auto* remark = field->findChild<QLabel*>(QStringLiteral("message"));
        if (!remark || !remark->isVisible())
            return true;
        remarkSeen = true;
        if (!remarkFits)
            return true;
        const QRect shown(remark->mapTo(area->viewport(), QPoint(0, 0)), remark->size());
        return area->viewport()->rect().contains(shown);
    };
    // Each field typed key by key, Enter to the next empty one; then back
    // with Shift+Tab from the account to the last name.
    const QList<QPair<QString, QString>> typing = {{QStringLiteral("lname"), QStringLiteral("Петров")},
                                                   {QStringLiteral("fname"), QStringLiteral("Иван")},
                                                   {QStringLiteral("mname"), QStringLiteral("Сергеевич")},
                                                   {QStringLiteral("account"), QStringLiteral("1234567890")}};
    for (const auto& [name, text] : typing) {
        AbstractPaymentFieldView* field = fields->getPaymentFieldViewByName(name);
        QLineEdit* input = field->findChild<QLineEdit*>();
        QTRY_VERIFY2_WITH_TIMEOUT(input->hasFocus(), qPrintable(name), TestSupport::untilTheTestTimesOut);
        for (const QChar c : text) {
            TestSupport::typeKeys(input, QString(c));
            const QString typed = QStringLiteral("%1 after \"%2\"").arg(name, input->text());
            QTRY_VERIFY2_WITH_TIMEOUT(inView(input), qPrintable(typed), TestSupport::untilTheTestTimesOut);
            QTRY_VERIFY2_WITH_TIMEOUT(remarkInView(field), qPrintable(typed), TestSupport::untilTheTestTimesOut);
        }
        if (name != typing.last().first)
            QTest::keyClick(input, Qt::Key_Return);
    }
    for (const char* name : {"mname", "fname", "lname"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QLineEdit* input = fields->getPaymentFieldViewByName(QLatin1String(name))->findChild<QLineEdit*>();
        QTRY_VERIFY2_WITH_TIMEOUT(input->hasFocus(), name, TestSupport::untilTheTestTimesOut);
        QTRY_VERIFY2_WITH_TIMEOUT(inView(input), name, TestSupport::untilTheTestTimesOut);
    }
    QCOMPARE(fields->fields().fieldValue(QStringLiteral("mname")), QStringLiteral("Сергеевич"));
    // The account "1234567890" is refused under its field.
    QVERIFY(remarkSeen);
}

void TestCheckVelmont::birthDateReachesThePaymentAsItsFieldTakesIt()
{
    // The Velmont payment as the program loads it, for a provider whose
    // birth date, like the check's, takes "yyyy-MM-dd" only.
    const QSharedPointer<QObject> velmont = TestSupport::loadBuiltPlugin(QStringLiteral("velmont"));
    QVERIFY(velmont);
    InstanceHolder::instance()->put(QStringLiteral("velmont"), velmont);
    Provider payment = ServiceSetup::provider(QStringLiteral("p504"), {QStringLiteral("Velmont")});
    payment.appendField(birthDateField());
    QVERIFY(ServiceSetup::storeCatalogue(m_run->fixture.db(), {payment}));
    Provider check = plainProvider();
    check.appendField(birthDateField());
    m_run->scheme->setProvider(check);
    m_identity->client.insert(QStringLiteral("birthDate"), QDate(1988, 12, 12));
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                             {Attribute(QStringLiteral("affiliation.provider"), QStringLiteral("p504"))}};

    PaymentWidget* form = accountForm();
    QVERIFY(form);
    QCOMPARE(form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("birthDate"))->value(),
             QStringLiteral("1988-12-12"));
    proceed(form);

    // The payment's fields come filled from the check, the birth date as its
    // field takes it: "Proceed" goes on without anything typed again.
    PaymentWidget* fields = current<PaymentWidget>();
    QVERIFY(fields && fields != form);
    AbstractPaymentFieldView* birthDate = fields->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("birthDate"));
    QVERIFY(birthDate);
    QCOMPARE(birthDate->value(), QStringLiteral("1988-12-12"));
    QCOMPARE(fields->fieldHint(), QString());
    QVERIFY(press(fields, "pushButtonMain"));
    QVERIFY(current<PaymentWidget>() != fields);
    QCOMPARE(current<PaymentWidget>()->providerName(), QStringLiteral("Enter amount"));
}

QTEST_MAIN(TestCheckVelmont)

#include "tst_checkvelmont.moc"
