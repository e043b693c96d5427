#include "handlerfixture.h"

#include <banktransfer/banktransferscheme.h>
#include <checkordalis/checkordalis.h>
#include <checkvelmont.h>
#include <createmoneytransfer/createmoneytransfer.h>
#include <fakecheckservice/fakecheckservice.h>
#include <grantmoneytransfer/grantmoneytransfer.h>
#include <identification/identificationscheme.h>
#include <identitycheck/identitycheckprocess.h>
#include <pelmorahandler/pelmorahandler.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/forgottenrun.h>
#include <support/typedkeys.h>

#include <common/commonmetatypes.h>
#include <common/customervalues.h>
#include <common/field.h>
#include <common/fieldlist.h>
#include <common/instanceholder.h>
#include <common/provider.h>
#include <common/settingkey.h>
#include <common/utillity.h>
#include <dbworker/sqlitewrk.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <logging/level.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/personaldata.h>
#include <logging/signedlog.h>
#include <operationflow/paymentstatechecker.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <tuple>

namespace {

using Values = QList<QPair<QString, QString>>;

// Qt's debug output of the run: the program's standard output.
QStringList debugOutput;
QMutex debugMutex;

void collectDebugOutput(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&debugMutex);
    debugOutput << message;
}

// The loggers of the gateway, the processes, the devices and printing, and
// the database.
const char* const loggerNames[] = {"GateLogger", "DefaultLogger", "DeviceCore", "SqlLogger"};

// Every log of the program, kept in memory while the object lives.
class ProgramLogs
{
public:
    ProgramLogs()
    {
        for (const char* name : loggerNames) {
            m_appenders << QSharedPointer<Log4Qt::MemoryAppender>::create();
            Log4Qt::Logger::logger(QLatin1String(name))->addAppender(m_appenders.last());
        }
    }
    ~ProgramLogs()
    {
        for (int i = 0; i < m_appenders.size(); ++i)
            Log4Qt::Logger::logger(QLatin1String(loggerNames[i]))->removeAppender(m_appenders.at(i));
    }
    ProgramLogs(const ProgramLogs&) = delete;
    ProgramLogs& operator=(const ProgramLogs&) = delete;

    // The lines of the logger of that name.
    QStringList of(const char* name) const
    {
        for (int i = 0; i < m_appenders.size(); ++i) {
            if (qstrcmp(loggerNames[i], name) == 0)
                return m_appenders.at(i)->lines();
        }
        return QStringList();
    }
    // Every line of every log and of the debug output.
    QStringList all() const
    {
        QStringList lines;
        for (const auto& appender : m_appenders)
            lines << appender->lines();
        QMutexLocker lock(&debugMutex);
        return lines + debugOutput;
    }

private:
    QList<QSharedPointer<Log4Qt::MemoryAppender>> m_appenders;
};

// The letters and digits of a text in one letter case, the program's own ids
// left out: where a value is found however it is spaced or written.
QString lettersAndDigits(QString text)
{
    static const QRegularExpression guid(QStringLiteral("[0-9A-Fa-f]{8}(?:-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}"));
    text.replace(guid, QStringLiteral(" "));
    QString kept;
    for (const QChar c : qAsConst(text)) {
        if (c.isLetterOrNumber())
            kept += c.toCaseFolded();
    }
    return kept;
}

// The lines that show the value, however written.
QStringList showing(const QStringList& lines, const QString& value)
{
    const QString key = lettersAndDigits(value);
    QStringList found;
    for (const QString& line : lines) {
        if (line.contains(value, Qt::CaseInsensitive) || line.contains(value.toHtmlEscaped(), Qt::CaseInsensitive)
            || lettersAndDigits(line).contains(key))
            found << line;
    }
    return found;
}

// Types the text into a field of the view key by key, as the operator does.
bool typeInto(PaymentFieldListView* view, const QString& name, const QString& text)
{
    AbstractPaymentFieldView* field = view ? view->getPaymentFieldViewByName(name) : nullptr;
    auto* editor = field ? field->findChild<QLineEdit*>() : nullptr;
    if (!editor || editor->isReadOnly())
        return false;
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home);
    TestSupport::typeKeys(editor, text);
    return true;
}

bool typeInto(QWidget* form, const QString& name, const QString& text)
{
    return typeInto(form ? form->findChild<PaymentFieldListView*>() : nullptr, name, text);
}

FieldList fieldsOf(const Values& values)
{
    FieldList fields;
    for (const auto& [name, value] : values) {
        Field field;
        field.name = name;
        field.type = QStringLiteral("text");
        field.caption = name;
        field.value = value;
        fields.addField(field);
    }
    return fields;
}

} // namespace

// Every scheme's payment requests and the gateway's replies go through the
// gateway log and Qt's debug output: none of the client's values typed for
// them may be read there, whatever the field or parameter is called.
class TestPersonalDataLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void paymentsOfEveryScheme_data();
    void paymentsOfEveryScheme();
    void peopleFoundAndIdentified();
    void payOutLeavesNoTransferInTheLog();
    void echoesOfWhatWasAsked_data();
    void echoesOfWhatWasAsked();
    void payOutRoad();
    void transferCreationRoad();
    void paymentLeftUnderWayByTheRunBefore();
    void payOutRefusedAfterARestart();
    void identifiedClientAfterARestart_data();
    void identifiedClientAfterARestart();
    void fieldsNamedByThePerson();

private:
    // The values that were typed and are nowhere in the logs.
    void verifyNotLogged(const HandlerFixture& f, const QStringList& typed);
};

void TestPersonalDataLog::initTestCase()
{
    registerCommonMetaTypes();
    qInstallMessageHandler(collectDebugOutput);
}

void TestPersonalDataLog::init()
{
    QMutexLocker lock(&debugMutex);
    debugOutput.clear();
}

void TestPersonalDataLog::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
}

void TestPersonalDataLog::verifyNotLogged(const HandlerFixture& f, const QStringList& typed)
{
    QStringList logged;
    for (const Log4Qt::Level level : {Log4Qt::Level::DEBUG_INT, Log4Qt::Level::INFO_INT, Log4Qt::Level::WARN_INT,
                                      Log4Qt::Level::ERROR_INT})
        logged << f.gateMessages(level);
    QVERIFY(!logged.isEmpty());
    {
        QMutexLocker lock(&debugMutex);
        logged << debugOutput;
    }
    const QString all = logged.join(QLatin1Char('\n'));
    for (const QString& value : typed) {
        // Also as the XML text carries it.
        QVERIFY2(!all.contains(value) && !all.contains(value.toHtmlEscaped()), qPrintable(value));
    }
}

void TestPersonalDataLog::paymentsOfEveryScheme_data()
{
    QTest::addColumn<Values>("fields");
    QTest::addColumn<Values>("checkAnswer");
    QTest::addColumn<Values>("payAnswer");

    QTest::newRow("default") << Values{{"account", "9161234567"}} << Values{} << Values{};
    QTest::newRow("card transfer")
        << Values{{"card", "4111111111111111"}, {"phone", "79161234567"}}
        << Values{}
        << Values{{"auth_code", "A7Q42Z"},
                  {"rrn", "412345678901"},
                  {"note", "paid by +7 916 123-45-67 from 4111 1111 1111 1111"}};
    QTest::newRow("bank transfer")
        << Values{{"account", "40817810099910004312"}, {"bik", "044525225"}, {"recipient", "Сидорова Анна"}}
        << Values{{"bank", "ПАО Банк"}} << Values{};
    QTest::newRow("gis gmp")
        << Values{{"fio", "Петров Иван Сергеевич"}, {"birth_date", "01.02.1980"}, {"doc_number", "4510123456"}}
        << Values{{"charges", "[{\"payer\":\"Петров И. С.\",\"account\":\"03100643000000018500\"}]"}}
        << Values{};
    QTest::newRow("money transfer creation")
        << Values{{"PhoneSender", "79031112233"}, {"RecipientLname", "Кузнецова"}, {"RecipientFname", "Мария"},
                  {"RecipientMname", "Олеговна"}, {"RecipientPhone", "79264445566"}}
        << Values{} << Values{{"transfer", "771240777"}};
    QTest::newRow("checks of deals")
        << Values{{"contract", "1234567897"}, {"contract_date", "15.03.2021"}}
        << Values{{"fio", "Смирнов Пётр"}, {"address", "Москва, ул. Ленина, 1"}, {"client_name", "Пётр"},
                  {"dogovor_name", "Алексей"}, {"dogovor_surname", "Волков"}, {"client", "Волков А. И."}}
        << Values{};
    QTest::newRow("vouchers and tokens")
        << Values{{"meter", "04123456789"}}
        << Values{}
        << Values{{"voucher", "{\"PIN\":\"4821 0057 3316 9042\"}"}, {"Token", "56473829104857362910"}};
}

void TestPersonalDataLog::paymentsOfEveryScheme()
{
    QFETCH(Values, fields);
    QFETCH(Values, checkAnswer);
    QFETCH(Values, payAnswer);

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setCheckParameters(QStringLiteral("101"), checkAnswer);
    f.gateway.setPaymentParameters(QStringLiteral("101"), payAnswer);

    // A check answered with what the check finds, then a payment with
    // what the payment brings.
    Provider provider;
    provider.providerId = QStringLiteral("101");
    provider.name = QStringLiteral("Provider 101");
    provider.fields = fieldsOf(fields);
    for (const bool onlyCheck : {true, false}) {
        const qlonglong ptId = f.db->addPayment(provider, FieldShortInfoList(), 102.0, 2.0, 11, false,
                                                PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, onlyCheck,
                                                QString(), 0, 0);
        QVERIFY(ptId > 0);
        QVERIFY(f.tick(1));
        QCOMPARE(f.state(ptId, 11), onlyCheck ? QStringLiteral("PsChecked") : QStringLiteral("PsComplete"));
    }

    // The values did travel: the gateway saw them.
    QString exchanged;
    for (const auto& exchange : f.gateway.exchanges())
        exchanged += QString::fromUtf8(exchange.request) + QString::fromUtf8(exchange.reply);
    QStringList typed;
    for (const Values& values : {fields, checkAnswer, payAnswer}) {
        for (const auto& [name, value] : values) {
            QVERIFY2(exchanged.contains(value.toHtmlEscaped()) || exchanged.contains(value), qPrintable(name));
            typed << value;
        }
    }
    typed << QStringLiteral("4111111111111111") << QStringLiteral("4111 1111 1111 1111");
    verifyNotLogged(f, typed);
}

void TestPersonalDataLog::peopleFoundAndIdentified()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setDataReply(
        QStringLiteral("moneyTransfers"),
        QStringLiteral("<moneyTransfers><moneyTransfer id=\"771240001\" code=\"created\"><amount currency=\"643\">"
                       "5000.00</amount><recipient Fname=\"Иван\" Mname=\"Сергеевич\" Lname=\"Петров\" "
                       "Birthday=\"1980-02-01\" Snils=\"112-233-445 95\"><attribute type=\"DocumentNumber\" "
                       "value=\"4510 123456\" title=\"Номер\"/></recipient></moneyTransfer></moneyTransfers>"));
    f.gateway.setDataReply(QStringLiteral("identification"),
                           QStringLiteral("<identification><person id=\"P-100245\"/></identification>"));

    Command find = Utillity::comFindMoneyTransferQuestion(QStringLiteral("tester"), QStringLiteral("771240001"));
    find.whom = f.handler->objectName();
    QVERIFY(f.db->addCommand(find));
    const Values person{{"lname", "Петрова"}, {"passport_series_number", "4510 654321"},
                        {"born", "1985-07-14"}, {"email", "petrova@example.org"}};
    Command identify = Utillity::comIdentification(QStringLiteral("tester"), fieldsOf(person));
    identify.whom = f.handler->objectName();
    QVERIFY(f.db->addCommand(identify));
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(f.gateway.exchanges().size(), 2);

    QStringList typed{QStringLiteral("Иван"), QStringLiteral("Сергеевич"), QStringLiteral("Петров\""),
                      QStringLiteral("1980-02-01"), QStringLiteral("112-233-445 95"), QStringLiteral("4510 123456")};
    for (const auto& [name, value] : person)
        typed << value;
    verifyNotLogged(f, typed);
}

// The whole pay-out as its scheme runs it: the transfer searched by its
// number (refused once), the SMS code sent to the recipient, the code typed wrong once and
// then right, the pay-out paid. The transfer number travels as a command
// parameter, an attribute of the search and of the code request, the id of
// the transfer found and the text of an element of it; none of it, nor the
// code or the recipient, reaches a log. The program's own ids stay readable.
void TestPersonalDataLog::payOutLeavesNoTransferInTheLog()
{
    const QString number = QStringLiteral("771240001");
    const QString code = QStringLiteral("482913");
    const QString wrongCode = QStringLiteral("194735");

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setDataReply(
        QStringLiteral("moneyTransfers"),
        QStringLiteral("<moneyTransfers><moneyTransfer id=\"%1\" code=\"created\"><amount currency=\"643\">"
                       "500.00</amount><control>%1</control><recipient Fname=\"Иван\" Mname=\"Сергеевич\" "
                       "Lname=\"Петров\" Birthday=\"1980-02-01\" phone=\"79264445566\"><attribute "
                       "type=\"DocumentNumber\" value=\"4510 123456\" title=\"Номер\"/></recipient>"
                       "</moneyTransfer></moneyTransfers>")
            .arg(number));
    f.gateway.setDataReply(QStringLiteral("moneyTransferCodeRemind"),
                           QStringLiteral("<moneyTransferCodeRemind id=\"%1\" phone=\"79264445566\"/>").arg(number));
    f.gateway.requireFieldValue(QStringLiteral("101"), QStringLiteral("code"), code, PaymentResultCode::WrongAccount,
                                QStringLiteral("Неверный код подтверждения"));

    // The first search is refused with a text that repeats the number.
    f.gateway.answerNextWithResult(1, RequestResultCode::TemporaryError, false,
                                   QStringLiteral("Перевод %1 не найден").arg(number));

    QStringList commandIds;
    const Command find = Utillity::comFindMoneyTransferQuestion(QStringLiteral("grantmoneytransfer"), number);
    for (Command command : {find, find,
                            Utillity::comMoneyTransferCodeRemindQuestion(QStringLiteral("grantmoneytransfer"),
                                                                         number)}) {
        command.whom = f.handler->objectName();
        QVERIFY(f.db->addCommand(command));
        commandIds << command.id;
        f.handler->timerMainFunc();
        QVERIFY(f.flush(1));
    }

    Provider provider;
    provider.providerId = QStringLiteral("101");
    provider.name = QStringLiteral("Transfer pay-out");
    QList<qlonglong> ptIds;
    const QList<std::tuple<QString, bool, QString>> steps{
        {wrongCode, true, QStringLiteral("PsCheckError")},
        {code, true, QStringLiteral("PsChecked")},
        {code, false, QStringLiteral("PsComplete")}};
    for (const auto& [typedCode, onlyCheck, state] : steps) {
        provider.fields = fieldsOf({{"number", number}, {"code", typedCode}});
        const qlonglong ptId = f.db->addPayment(provider, FieldShortInfoList(), 102.0, 2.0, 11, false,
                                                PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, onlyCheck,
                                                QString(), 0, 0);
        QVERIFY(ptId > 0);
        QVERIFY(f.tick(1));
        QCOMPARE(f.state(ptId, 11), state);
        ptIds << ptId;
    }

    // Every value did reach the gateway.
    QString exchanged;
    for (const auto& exchange : f.gateway.exchanges())
        exchanged += QString::fromUtf8(exchange.request) + QString::fromUtf8(exchange.reply);
    const QStringList secret{number, code, wrongCode, QStringLiteral("Иван"), QStringLiteral("Сергеевич"),
                             QStringLiteral("Петров"), QStringLiteral("1980-02-01"), QStringLiteral("79264445566"),
                             QStringLiteral("4510 123456")};
    for (const QString& value : secret)
        QVERIFY2(exchanged.contains(value), qPrintable(value));
    verifyNotLogged(f, secret);

    QStringList logged;
    for (const Log4Qt::Level level : {Log4Qt::Level::INFO_INT, Log4Qt::Level::ERROR_INT})
        logged << f.gateMessages(level);
    const QString log = logged.join(QLatin1Char('\n'));
    for (const QString& id : qAsConst(commandIds))
        QVERIFY2(log.contains(QStringLiteral("Doing command with ID = %1").arg(id)), qPrintable(id));
    QVERIFY(log.contains(QStringLiteral("error command id=%1 type=FindMoneyTransfer description=Перевод ********* не "
                                        "найден").arg(commandIds.first())));
    for (const qlonglong ptId : qAsConst(ptIds)) {
        const QRegularExpression added(QStringLiteral("Add payment to \\w+ command: %1\\b").arg(ptId));
        const QRegularExpression sent(QStringLiteral("<payment [^>]*\\bid=\"%1\"").arg(ptId));
        QVERIFY2(added.match(log).hasMatch() && sent.match(log).hasMatch(), qPrintable(QString::number(ptId)));
    }
    QVERIFY(log.contains(QStringLiteral("provider=\"101\"")));
}

// What a command asked, or a check carried, comes back in the gateway's
// refusal however the gateway writes it; every logger shows it masked, also
// the flow of the check that reads the refusal. Unrelated digits and the
// program's own ids stay readable.
void TestPersonalDataLog::echoesOfWhatWasAsked_data()
{
    QTest::addColumn<CommandType::TypeId>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("shown");

    QTest::newRow("another letter case") << CommandType::FindMoneyTransfer << "ab771240011"
                                         << QStringLiteral("Перевод AB771240011 не найден")
                                         << QStringLiteral("Перевод *********** не найден");
    QTest::newRow("typed with spaces") << CommandType::FindMoneyTransfer << "771 240 012"
                                       << QStringLiteral("Перевод 771240012 не найден")
                                       << QStringLiteral("Перевод ********* не найден");
    QTest::newRow("echoed with separators") << CommandType::FindPerson << "79161234513"
                                            << QStringLiteral("Клиент +7 (916) 123-45-13 не найден")
                                            << QStringLiteral("Клиент +* (***) ***-**-** не найден");
    QTest::newRow("inside a longer word") << CommandType::MoneyTransferCodeRemind << "771240014"
                                          << QStringLiteral("Код к переводу№771240014 не отправлен")
                                          << QStringLiteral("Код к переводу№********* не отправлен");
    QTest::newRow("a name echoed by its initials")
        << CommandType::FindPerson << "Соколова Анна Петровна"
        << QStringLiteral("Клиент Соколова А.П. не найден (А. П. Соколова)")
        << QStringLiteral("Клиент ******** *.*. не найден (*. *. ********)");
    QTest::newRow("one word of a name") << CommandType::FindPerson << "Белова Дарья"
                                        << QStringLiteral("Клиентка ДАРЬЯ не найдена")
                                        << QStringLiteral("Клиентка ***** не найдена");
    QTest::newRow("an amount stays") << CommandType::FindMoneyTransfer << "771240018"
                                     << QStringLiteral("Перевод 771240018 на 1500.00 уже выплачен")
                                     << QStringLiteral("Перевод ********* на 1500.00 уже выплачен");
    QTest::newRow("a short value") << CommandType::FindMoneyTransfer << "12"
                                   << QStringLiteral("Перевод не найден: код 1203, 12:30")
                                   << QStringLiteral("Перевод не найден: код 1203, 12:30");
    QTest::newRow("the refusal of a check") << CommandType::Check << "771240016"
                                            << QStringLiteral("Перевод 771 240 016 уже выплачен")
                                            << QStringLiteral("Перевод *** *** *** уже выплачен");
    // Its digits 8599-4039-9449-4207 pass the card check digit.
    QTest::newRow("a GUID whose digits pass the card check")
        << CommandType::FindMoneyTransfer << "771240017"
        << QStringLiteral("Запрос 446f638e-8599-4039-9449-4207aeee7b5c: перевод 771240017 оплачен картой "
                          "5500 0000 0000 0004")
        << QStringLiteral("Запрос 446f638e-8599-4039-9449-4207aeee7b5c: перевод ********* оплачен картой "
                          "5500 00** **** 0004");
}

void TestPersonalDataLog::echoesOfWhatWasAsked()
{
    QFETCH(CommandType::TypeId, type);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const ProgramLogs logs;

    if (type == CommandType::Check) {
        f.gateway.refuseFieldValue(QStringLiteral("number"), typed, PaymentResultCode::WrongAccount, refusal);
        Provider provider;
        provider.providerId = QStringLiteral("101");
        provider.fields = fieldsOf({{"number", typed}});
        const qlonglong ptId = f.db->addPayment(provider, FieldShortInfoList(), 102.0, 2.0, 11, false,
                                                PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, true,
                                                QString(), 0, 0);
        QVERIFY(ptId > 0);
        QVERIFY(f.tick(1));
        QCOMPARE(f.state(ptId, 11), QStringLiteral("PsCheckError"));

        // The process waiting for the check hears the refusal as it came,
        // and its log masks it.
        PaymentStateChecker checker;
        checker.setPaymentId(ptId);
        checker.setUserId(11);
        checker.setCompleteStates({PaymentStateCode::PsChecked});
        checker.setErrorStates({PaymentStateCode::PsCheckError});
        QSignalSpy rejected(&checker, &PaymentStateChecker::checkingError);
        checker.start(1);
        QVERIFY(rejected.wait(TestSupport::untilTheTestTimesOut));
        QCOMPARE(rejected.first().at(1).toString(), refusal);
        QCOMPARE(logs.of("DefaultLogger").filter(QStringLiteral("Checking payment (id = %1)").arg(ptId)),
                 QStringList{QStringLiteral("[void PaymentStateChecker::onTimerTick()]\nChecking payment (id = %1) "
                                            "error %2")
                                 .arg(QString::number(ptId), shown)});
    } else {
        f.gateway.answerNextWithResult(1, RequestResultCode::TemporaryError, false, refusal);
        Command command;
        command.type = type;
        command.params = typed;
        command.who = QStringLiteral("tester");
        command.whom = f.handler->objectName();
        QVERIFY(f.db->addCommand(command));
        f.handler->timerMainFunc();
        QVERIFY(f.flush(1));
        QVERIFY2(logs.of("GateLogger")
                     .contains(QStringLiteral("[void PelmoraHandler::processErrorResult(Command&, "
                                              "RequestResultCode::CodeId, QString)]\nerror command id=%1 type=%2 "
                                              "description=%3")
                                   .arg(command.id, CommandType::toKey(type), shown)),
                 qPrintable(logs.of("GateLogger").join(QLatin1Char('\n'))));
        QVERIFY(logs.of("GateLogger").filter(QStringLiteral("Doing command with ID = %1").arg(command.id)).size() == 1);
    }

    // Whichever module writes the refusal, its log shows it masked.
    for (const char* name : loggerNames) {
        const Log4Qt::SignedLog log{QLatin1String(name)};
        log.error("void Module::onRefusal(QString)", refusal);
        QCOMPARE(logs.of(name).constLast(), QStringLiteral("[void Module::onRefusal(QString)]\n") + shown);
    }
    if (shown != refusal)
        QCOMPARE(showing(logs.all(), typed), QStringList());
}

namespace {

// The pay-out provider as the catalogue has it.
Provider payOutProvider()
{
    Provider provider;
    provider.providerId = QStringLiteral("101");
    provider.name = QStringLiteral("Transfer pay-out");
    provider.paySchemas = QStringList{QStringLiteral("grantmoneytransfer")};
    provider.fields = fieldsOf({{"number", QString()}, {"code", QString()}});
    Field documentType;
    documentType.name = QStringLiteral("doctype");
    documentType.type = QStringLiteral("list");
    documentType.variants << Attribute(QStringLiteral("21"), QStringLiteral("Паспорт гражданина РФ"));
    provider.fields.addField(documentType);
    return provider;
}

// The transfer provider: the recipient and the sender's phone.
Provider transferProvider()
{
    Provider provider;
    provider.providerId = QStringLiteral("301");
    provider.name = QStringLiteral("Money transfers");
    provider.active = true;
    provider.minAmount = 50;
    provider.maxAmount = 30000;
    provider.commission.percent = 2;
    provider.commission.min = 5;
    provider.paySchemas = QStringList{QStringLiteral("createmoneytransfer")};
    provider.fields = fieldsOf({{"RecipientLname", QString()}, {"RecipientFname", QString()},
                                {"RecipientPhone", QString()}, {"PhoneSender", QString()}});
    return provider;
}

// What the gateway asks of a person, and the person it then finds.
const QString identificationReply = QStringLiteral(
    "<identification><missingfields>"
    "<text id=\"lname\" title=\"Фамилия\" optional=\"false\" min=\"1\" max=\"60\"/>"
    "<text id=\"fname\" title=\"Имя\" optional=\"false\" min=\"1\" max=\"60\"/>"
    "<text id=\"mname\" title=\"Отчество\" optional=\"true\" max=\"60\"/>"
    "<number id=\"phone\" title=\"Телефон\" optional=\"false\" min=\"10\" max=\"15\"/>"
    "<text id=\"passport\" title=\"Серия и номер паспорта\" optional=\"false\" min=\"10\" max=\"12\"/>"
    "</missingfields><person id=\"P-100245\"/></identification>");

// The program's folder beside the order and receipt templates, made the
// current folder while the object lives, as the program's start makes it.
class ProgramFolder
{
public:
    explicit ProgramFolder(const QString& home)
        : m_previous(QDir::currentPath())
    {
        QDir folder(home);
        m_ready = folder.mkpath(QStringLiteral("app")) && folder.mkpath(QStringLiteral("templates/ru"))
                  && QFile::copy(QStringLiteral(TELLARY_TEMPLATES "/ru/rko_template.html"),
                                 folder.filePath(QStringLiteral("templates/ru/rko_template.html")))
                  && QFile::copy(QStringLiteral(TELLARY_TEMPLATES "/ru/check_payment.tmp"),
                                 folder.filePath(QStringLiteral("templates/ru/check_payment.tmp")))
                  && QDir::setCurrent(folder.filePath(QStringLiteral("app")));
    }
    ~ProgramFolder() { QDir::setCurrent(m_previous); }
    bool isReady() const { return m_ready; }

private:
    QString m_previous;
    bool m_ready = false;
};

// The identification's processes, fresh, in the registry with the handler,
// where the process host finds them by name.
class Identification
{
public:
    explicit Identification(PelmoraHandler* handler)
        : check(new IdentityCheckProcess)
        , identification(new IdentificationScheme)
    {
        InstanceHolder* registry = InstanceHolder::instance();
        registry->put(QStringLiteral("handler"), QSharedPointer<QObject>(handler, [](QObject*) {}));
        registry->put(QStringLiteral("checkidentification"), check);
        registry->put(QStringLiteral("identification"), identification);
    }
    ~Identification()
    {
        InstanceHolder* registry = InstanceHolder::instance();
        for (const char* name : {"handler", "checkidentification", "identification"})
            registry->put(QLatin1String(name), QSharedPointer<QObject>());
    }
    Identification(const Identification&) = delete;
    Identification& operator=(const Identification&) = delete;

    QSharedPointer<IdentityCheckProcess> check;
    QSharedPointer<IdentificationScheme> identification;
};

// The client as the identification that a scheme started asks for him at
// the gateway: what he shows typed into the fields it asks for, then
// "Finish" once the gateway named him.
void identifyAtTheGateway(HandlerFixture& f, const std::function<DialogWidget*()>& form, const Values& typed)
{
    QTRY_COMPARE_WITH_TIMEOUT(form()->title(), QStringLiteral("Initialization"), TestSupport::untilTheTestTimesOut);
    QVERIFY(f.flush(1));
    QCOMPARE(form()->title(), QStringLiteral("Identification"));
    for (const auto& [name, value] : typed)
        QVERIFY2(typeInto(form(), name, value), qPrintable(name));
    QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
    QVERIFY(f.flush(1));
    QCOMPARE(form()->title(), QStringLiteral("Thank you"));
    QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
}

// The pay-out as the operator runs it at the counter, over the fixture's
// handler: the pay-out provider in the catalogue, cash in the box, the
// order template beside the program, the identification's processes, and
// the gateway answering the searches of the transfer's number with the
// transfers given and its code requests.
class PayOutDesk
{
public:
    PayOutDesk(HandlerFixture& f, const QString& number, const QString& transfers)
        : m_f(f)
        , m_folder(f.home())
        , m_identification(f.handler)
    {
        ProviderList catalogue{payOutProvider()};
        m_ready = m_folder.isReady() && f.db->updateProvider(catalogue, 11)
                  && f.db->registerCashIn(1000, QStringLiteral("Kassa"), 0, 11) > 0;
        f.gateway.setDataReply(QStringLiteral("moneyTransfers"), transfers);
        f.gateway.setDataReply(QStringLiteral("identification"), identificationReply);
        f.gateway.setDataReply(QStringLiteral("moneyTransferCodeRemind"),
                               QStringLiteral("<moneyTransferCodeRemind id=\"%1\"/>").arg(number));
        payOut.setUserId(11);
        payOut.setUserCurrencyId(643);
        payOut.setProvider(payOutProvider());
        m_host.attach(&payOut);
    }
    bool isReady() const { return m_ready; }
    DialogWidget* form() { return m_host.current<DialogWidget>(); }

    // A run that searches the transfer as the recipient gives it.
    void search(const QList<std::pair<QString, QString>>& typed)
    {
        QVERIFY(payOut.start());
        for (const auto& [name, value] : typed)
            QVERIFY2(typeInto(form(), name, value), qPrintable(name));
        QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
        m_f.handler->timerMainFunc();
        QVERIFY(m_f.flush(1));
    }
    // The recipient as the identification asks for her, her names fixed;
    // then the code sent to her.
    void identify(const Values& typed)
    {
        identifyAtTheGateway(m_f, [this] { return form(); }, typed);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(form()->buttonText(), QStringLiteral("Cashout"), TestSupport::untilTheTestTimesOut);
        m_f.handler->timerMainFunc();
        QVERIFY(m_f.flush(1));
    }
    // The code typed and checked: the form that comes after it.
    void enterCode(const QString& code)
    {
        QTRY_COMPARE_WITH_TIMEOUT(form()->buttonText(), QStringLiteral("Cashout"), TestSupport::untilTheTestTimesOut);
        DialogWidget* codeForm = form();
        QVERIFY(typeInto(codeForm, QStringLiteral("code"), code));
        QVERIFY(SchemeTest::press(codeForm, "pushButtonMain"));
        QVERIFY(m_f.tick(1));
        QTRY_VERIFY_WITH_TIMEOUT(form() != codeForm, TestSupport::untilTheTestTimesOut);
    }

    GrantMoneyTransfer payOut;

private:
    HandlerFixture& m_f;
    const ProgramFolder m_folder;
    const Identification m_identification;
    SchemeTest::ProcessHost m_host;
    bool m_ready = false;
};

// The program stops and starts again on the same files with Anna signed
// in: nothing it remembered of the customers of the run before is known,
// once what it held for the payments named is let go as a restart does.
bool startAgainKnowingNothing(HandlerFixture& f, const QList<qlonglong>& ptIds)
{
    f.stop();
    CustomerValues::nextClient();
    for (const qlonglong ptId : ptIds)
        CustomerValues::settlePayment(ptId, 11);
    TestSupport::forgetTheRunBefore();
    if (!f.start() || !f.db->setActiveUser(11))
        return false;
    f.handler->bindUser(&f.operatorInfo(11), true);
    return true;
}

// What the gateway asks of a client identified for a payment: all a person
// shows of himself; and the person it then finds.
const QString personReply = QStringLiteral(
    "<identification><missingfields>"
    "<text id=\"lname\" title=\"Фамилия\" optional=\"false\" min=\"1\" max=\"60\"/>"
    "<text id=\"fname\" title=\"Имя\" optional=\"false\" min=\"1\" max=\"60\"/>"
    "<text id=\"mname\" title=\"Отчество\" optional=\"true\" max=\"60\"/>"
    "<text id=\"birthDate\" title=\"Дата рождения\" optional=\"false\" min=\"10\" max=\"10\"/>"
    "<text id=\"passport\" title=\"Серия и номер паспорта\" optional=\"false\" min=\"10\" max=\"12\"/>"
    "<number id=\"phone\" title=\"Телефон\" optional=\"false\" min=\"10\" max=\"15\"/>"
    "<text id=\"address\" title=\"Адрес регистрации\" optional=\"false\" min=\"5\" max=\"200\"/>"
    "</missingfields><person id=\"P-207731\"/></identification>");

QString valueOf(const Values& values, const QString& name)
{
    for (const auto& [key, value] : values) {
        if (key == name)
            return value;
    }
    return QString();
}

// The request of the payment just stored goes to a gateway that never
// answers it.
void sendUnanswered(HandlerFixture& f)
{
    f.gateway.hangNextRequests(1);
    QSignalSpy received(&f.gateway, &TestSupport::FakeGateway::requestReceived);
    f.handler->timerMainFunc();
    QVERIFY(received.wait(TestSupport::untilTheTestTimesOut));
}

// A transfer created for the sender identified, left on its way.
void leaveTransferUnderWay(HandlerFixture& f, const Values& sender)
{
    const ProgramFolder folder(f.home());
    QVERIFY(folder.isReady());
    QVERIFY(f.db->updateBalance(643, 0, 10000, 11));
    const Identification identification(f.handler);
    CreateMoneyTransfer transfer;
    transfer.setUserId(11);
    transfer.setUserCurrencyId(643);
    transfer.setProvider(transferProvider());
    SchemeTest::ProcessHost host;
    host.attach(&transfer);

    QVERIFY(transfer.start());
    identifyAtTheGateway(f, [&host] { return host.current<DialogWidget>(); }, sender);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>(), TestSupport::untilTheTestTimesOut);
    PaymentWidget* input = host.current<PaymentWidget>();
    for (const auto& [name, value] : {std::pair<QString, QString>{"RecipientLname", QStringLiteral("Волконская")},
                                      {"RecipientFname", QStringLiteral("Алевтина")},
                                      {"RecipientPhone", QStringLiteral("79264445541")}})
        QVERIFY2(typeInto(input->paymentFieldListView(), name, value), qPrintable(name));
    QVERIFY(SchemeTest::press(input, "pushButtonMain"));
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>() != input, TestSupport::untilTheTestTimesOut);
    QVERIFY(SchemeTest::press(host.current<PaymentWidget>(), "pushButtonMain"));
    QTRY_COMPARE_WITH_TIMEOUT(host.current<DialogWidget>()->title(), QStringLiteral("Done"),
                              TestSupport::untilTheTestTimesOut);
    sendUnanswered(f);
    transfer.stop();
}

// A transfer paid out to the recipient identified, its pay left on its way.
void leavePayOutUnderWay(HandlerFixture& f, const Values& recipient)
{
    const QString number = QStringLiteral("771240041");
    PayOutDesk desk(f, number,
                    QStringLiteral("<moneyTransfers><moneyTransfer id=\"%1\" code=\"created\"><amount currency=\"643\">"
                                   "500.00</amount><recipient Fname=\"%2\" Mname=\"%3\" Lname=\"%4\"/>"
                                   "</moneyTransfer></moneyTransfers>")
                        .arg(number, valueOf(recipient, "fname"), valueOf(recipient, "mname"),
                             valueOf(recipient, "lname")));
    QVERIFY(desk.isReady());
    f.gateway.setDataReply(QStringLiteral("identification"), personReply);

    // Her names and phone are the search's; the identification asks the rest.
    const QStringList searched{"number", "phone", "fname", "lname"};
    desk.search({{"number", number}, {"phone", valueOf(recipient, "phone")}, {"fname", valueOf(recipient, "fname")},
                 {"lname", valueOf(recipient, "lname")}});
    if (QTest::currentTestFailed())
        return;
    Values asked;
    for (const auto& [name, value] : recipient) {
        if (!searched.contains(name))
            asked << qMakePair(name, value);
    }
    desk.identify(asked);
    if (QTest::currentTestFailed())
        return;
    desk.enterCode(QStringLiteral("482941"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(desk.form()->buttonText(), QStringLiteral("Print"));
    QVERIFY(SchemeTest::press(desk.form(), "pushButtonMain"));
    sendUnanswered(f);
    desk.payOut.stop();
}

// A bank or card transfer of the sender identified, left on its way.
void leaveBankTransferUnderWay(HandlerFixture& f, const QString& scheme, const Values& sender)
{
    Provider provider;
    provider.providerId = QStringLiteral("401");
    provider.name = QStringLiteral("Bank transfers");
    provider.active = true;
    provider.minAmount = 100;
    provider.maxAmount = 30000;
    provider.paySchemas = QStringList{scheme};
    const QString recipientField = scheme == QLatin1String("cardtransfer") ? QStringLiteral("card")
                                                                           : QStringLiteral("account");
    provider.fields = fieldsOf({{"lname", QString()}, {"fname", QString()}, {"mname", QString()}, {"phone", QString()},
                                {"PersonId", QString()}, {recipientField, QString()}});
    QVERIFY(f.db->updateBalance(643, 0, 10000, 11));
    const Identification identification(f.handler);
    BankTransferScheme transfer;
    transfer.setUserId(11);
    transfer.setUserCurrencyId(643);
    transfer.setProvider(provider);
    SchemeTest::ProcessHost host;
    host.attach(&transfer);

    QVERIFY(transfer.start());
    identifyAtTheGateway(f, [&host] { return host.current<DialogWidget>(); }, sender);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>(), TestSupport::untilTheTestTimesOut);
    PaymentWidget* form = host.current<PaymentWidget>();
    QVERIFY(typeInto(form->paymentFieldListView(), recipientField, QStringLiteral("40817810099910004351")));
    QVERIFY(SchemeTest::press(form, "pushButtonMain"));
    QCOMPARE(f.state(1, 11), QStringLiteral("PsPrepared"));
    sendUnanswered(f);
    transfer.stop();
}

// The client check of the Velmont edition: the client checked with the
// outside service, his contract checked with the gateway, and that check
// left on its way.
void leaveClientCheckUnderWay(HandlerFixture& f, const Values& client)
{
    TestSupport::FakeCheckService service;
    QVERIFY(service.start());
    service.setAnswer(TestSupport::FakeCheckService::passport,
                      TestSupport::FakeCheckService::json(
                          QStringLiteral("[{\"passportNumber\":\"%1\",\"isInvalid\":false}]")
                              .arg(valueOf(client, "Passport"))
                              .toUtf8()));
    f.settings->values[SettingKey::CounterpartyServiceUrl] = service.baseUrl();
    f.settings->values[SettingKey::CounterpartyServiceKey] = QStringLiteral("check-service-key");
    Provider provider;
    provider.providerId = QStringLiteral("503");
    provider.name = QStringLiteral("Client check");
    provider.active = true;
    provider.minAmount = 60;
    provider.maxAmount = 20000;
    provider.paySchemas = QStringList{QStringLiteral("velmont_check")};
    provider.fields = fieldsOf({{"lname", QString()}, {"fname", QString()}, {"mname", QString()}, {"account", QString()}});
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("checkordalis"), QSharedPointer<CheckOrdalis>::create());
    CheckVelmont check;
    check.setUserId(11);
    check.setUserCurrencyId(643);
    check.setProvider(provider);
    SchemeTest::ProcessHost host;
    host.attach(&check);
    const auto form = [&host] { return host.current<DialogWidget>(); };

    QVERIFY(check.start());
    QTRY_COMPARE_WITH_TIMEOUT(form()->title(), QStringLiteral("Check client"), TestSupport::untilTheTestTimesOut);
    for (const auto& [name, value] : client)
        QVERIFY2(typeInto(form(), name, value), qPrintable(name));
    QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
    QVERIFY(f.flush(2));
    QTRY_COMPARE_WITH_TIMEOUT(form()->title(), QStringLiteral("Checking result"), TestSupport::untilTheTestTimesOut);
    QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>(), TestSupport::untilTheTestTimesOut);
    PaymentWidget* account = host.current<PaymentWidget>();
    QVERIFY(typeInto(account->paymentFieldListView(), QStringLiteral("account"), QStringLiteral("1234567897")));
    QVERIFY(SchemeTest::press(account, "pushButtonMain"));
    QCOMPARE(f.state(1, 11), QStringLiteral("PsPrepared"));
    sendUnanswered(f);
    check.stop();
    registry->put(QStringLiteral("checkordalis"), QSharedPointer<QObject>());
}

} // namespace

// The whole pay-out as an operator runs it, over the real handler and the
// gateway: a search the gateway refuses with a text that repeats the
// number, a second run that finds the transfer, the recipient identified,
// a wrong SMS code refused with a text that repeats the number again, the
// right one, the pay-out and its order. No log and no debug output shows
// what was typed or what the gateway told of the transfer and its recipient.
void TestPersonalDataLog::payOutRoad()
{
    const QString number = QStringLiteral("771240021");
    const QString phone = QStringLiteral("79264445521");
    const QString code = QStringLiteral("482921");
    const QString wrongCode = QStringLiteral("194721");

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const ProgramLogs logs;
    PayOutDesk desk(f, number,
                    QStringLiteral("<moneyTransfers><moneyTransfer id=\"%1\" code=\"created\"><amount currency=\"643\">"
                                   "500.00</amount><recipient Fname=\"Ирина\" Mname=\"Олеговна\" Lname=\"Смородинова\" "
                                   "Birthday=\"1984-06-21\"><attribute type=\"DocumentNumber\" value=\"4512 654321\" "
                                   "title=\"Номер\"/></recipient></moneyTransfer></moneyTransfers>")
                        .arg(number));
    QVERIFY(desk.isReady());
    f.gateway.requireFieldValue(QStringLiteral("101"), QStringLiteral("code"), code, PaymentResultCode::WrongAccount,
                                QStringLiteral("Неверный код к переводу %1").arg(number));
    f.gateway.answerNextWithResult(1, RequestResultCode::TemporaryError, false,
                                   QStringLiteral("Перевод № %1 не найден").arg(number));
    QSignalSpy finished(&desk.payOut, &OperationFlow::processFinished);
    const QList<std::pair<QString, QString>> typed{{"number", number},
                                                   {"phone", phone},
                                                   {"fname", QStringLiteral("Ирина")},
                                                   {"lname", QStringLiteral("Смородинова")}};
    const auto form = [&desk] { return desk.form(); };

    // Refused: the run ends, and the next one finds the transfer.
    desk.search(typed);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form()->text(), QStringLiteral("Transfer search error"));
    QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
    QCOMPARE(finished.count(), 1);
    desk.search(typed);
    if (QTest::currentTestFailed())
        return;
    desk.identify({{"mname", QStringLiteral("Олеговна")}, {"passport", QStringLiteral("4512 654321")}});
    if (QTest::currentTestFailed())
        return;

    // The code typed wrong once, then right.
    for (const QString& entered : {wrongCode, code}) {
        desk.enterCode(entered);
        if (QTest::currentTestFailed())
            return;
        if (entered == wrongCode) {
            QCOMPARE(form()->text(), QStringLiteral("Неверный код к переводу %1").arg(number));
            QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
        }
    }

    // Paid out: the cash leaves the box and the order is made.
    QCOMPARE(form()->buttonText(), QStringLiteral("Print"));
    QVERIFY(SchemeTest::press(form(), "pushButtonMain"));
    QVERIFY(f.tick(1));
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.constLast().first().toBool(), true);

    const QStringList lines = logs.all();
    for (const QString& value : {number, phone, code, wrongCode, QStringLiteral("Ирина"), QStringLiteral("Олеговна"),
                                 QStringLiteral("Смородинова"), QStringLiteral("4512 654321"),
                                 QStringLiteral("1984-06-21"), QStringLiteral("P-100245")})
        QVERIFY2(showing(lines, value).isEmpty(), qPrintable(value + QLatin1Char('\n') + showing(lines, value).join('\n')));
    // The refusals and the program's own words stay readable.
    QVERIFY(!logs.of("GateLogger").filter(QStringLiteral("description=Перевод № ********* не найден")).isEmpty());
    QVERIFY(!logs.of("DefaultLogger").filter(QStringLiteral("error Неверный код к переводу *********")).isEmpty());
}

// The whole creation of a transfer: the sender identified over the gateway,
// the recipient typed, the transfer stored and sent, and refused with a
// text that repeats the recipient's phone. No log and no debug output shows
// what was typed of the sender or the recipient.
void TestPersonalDataLog::transferCreationRoad()
{
    const QString senderPhone = QStringLiteral("79031112231");
    const QString recipientPhone = QStringLiteral("79264445531");

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("ru"));
    const ProgramFolder folder(f.home());
    QVERIFY(folder.isReady());
    QVERIFY(f.db->updateBalance(643, 0, 10000, 11));
    const ProgramLogs logs;
    const Identification identification(f.handler);
    f.gateway.setDataReply(QStringLiteral("identification"), identificationReply);
    f.gateway.refuseFieldValue(QStringLiteral("RecipientPhone"), recipientPhone, PaymentResultCode::WrongAccount,
                               QStringLiteral("Получатель +7 926 444-55-31 не может принять перевод"));

    CreateMoneyTransfer transfer;
    transfer.setUserId(11);
    transfer.setUserCurrencyId(643);
    transfer.setProvider(transferProvider());
    SchemeTest::ProcessHost host;
    host.attach(&transfer);
    QSignalSpy finished(&transfer, &OperationFlow::processFinished);

    // The sender identified first.
    QVERIFY(transfer.start());
    QVERIFY(f.flush(1));
    auto* person = host.current<DialogWidget>();
    QCOMPARE(person->title(), QStringLiteral("Identification"));
    for (const auto& [name, value] : {std::pair<QString, QString>{"lname", QStringLiteral("Кузнецова")},
                                      {"fname", QStringLiteral("Мария")},
                                      {"mname", QStringLiteral("Игоревна")},
                                      {"phone", senderPhone},
                                      {"passport", QStringLiteral("4509 112233")}})
        QVERIFY2(typeInto(person, name, value), qPrintable(name));
    QVERIFY(SchemeTest::press(person, "pushButtonMain"));
    QVERIFY(f.flush(1));
    QCOMPARE(host.current<DialogWidget>()->title(), QStringLiteral("Thank you"));
    QVERIFY(SchemeTest::press(host.current<DialogWidget>(), "pushButtonMain"));

    // The recipient, then the amount.
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>(), TestSupport::untilTheTestTimesOut);
    PaymentWidget* input = host.current<PaymentWidget>();
    for (const auto& [name, value] : {std::pair<QString, QString>{"RecipientLname", QStringLiteral("Волконская")},
                                      {"RecipientFname", QStringLiteral("Алевтина")},
                                      {"RecipientPhone", recipientPhone},
                                      {"TransferComment", QStringLiteral("Для Алевтины к юбилею")}})
        QVERIFY2(typeInto(input->paymentFieldListView(), name, value), qPrintable(name));
    QVERIFY(SchemeTest::press(input, "pushButtonMain"));
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>() != input, TestSupport::untilTheTestTimesOut);
    QVERIFY(SchemeTest::press(host.current<PaymentWidget>(), "pushButtonMain"));
    QTRY_COMPARE_WITH_TIMEOUT(host.current<DialogWidget>()->title(), QStringLiteral("Done"),
                              TestSupport::untilTheTestTimesOut);
    QVERIFY(SchemeTest::press(host.current<DialogWidget>(), "pushButtonMain"));
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));

    // Sent and refused.
    QVERIFY(f.tick(1));
    QCOMPARE(f.paymentValue(1, 11, QStringLiteral("errorMsg")),
             QStringLiteral("Получатель +7 926 444-55-31 не может принять перевод"));

    const QStringList lines = logs.all();
    for (const QString& value : {senderPhone, recipientPhone, QStringLiteral("Кузнецова"), QStringLiteral("Мария"),
                                 QStringLiteral("Игоревна"), QStringLiteral("4509 112233"),
                                 QStringLiteral("Волконская"), QStringLiteral("Алевтина"),
                                 QStringLiteral("Для Алевтины к юбилею"), QStringLiteral("P-100245")})
        QVERIFY2(showing(lines, value).isEmpty(), qPrintable(value + QLatin1Char('\n') + showing(lines, value).join('\n')));
    QVERIFY(!logs.of("GateLogger").filter(QStringLiteral("Получатель +* *** ***-**-** не может принять перевод")).isEmpty());
}

// A payment was left waiting for its final state when the program stopped.
// The next run knows nothing of its customer until it reads the payment
// again, before its first request: the gateway's refusal that echoes the
// contract and the payer reaches no log in clear, and the gateway's own
// words stay readable.
void TestPersonalDataLog::paymentLeftUnderWayByTheRunBefore()
{
    const QString contract = QStringLiteral("0457781293");
    const QString payer = QStringLiteral("Соколов Игнат Петрович");
    const QString refusal = QStringLiteral("Договор %1 не найден у провайдера; плательщик Соколов И.П., платёж по "
                                           "договору %1 отклонён")
                                .arg(contract);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setStatusQueriesBeforeCompletion(1);
    f.gateway.setFinalState(PaymentStateCode::PsPayError, refusal);
    Provider provider;
    provider.providerId = QStringLiteral("101");
    provider.name = QStringLiteral("Provider 101");
    provider.fields = fieldsOf({{"contract", contract}, {"payer", payer}});
    const qlonglong ptId = f.db->addPayment(provider, FieldShortInfoList(), 102.0, 2.0, 11, false,
                                            PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, false,
                                            QString(), 0, 0);
    QVERIFY(ptId > 0);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsStatus"));

    QVERIFY(startAgainKnowingNothing(f, {ptId}));
    QCOMPARE(Log4Qt::PersonalData::mask(refusal), refusal);
    const ProgramLogs logs;
    QVERIFY(f.ageStateChanges(5 * 60));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPayError"));

    QVERIFY(f.gateway.exchanges().constLast().reply.contains(refusal.toUtf8()));
    const QStringList all = logs.all();
    for (const QString& value : {contract, QStringLiteral("Соколов"), QStringLiteral("Игнат")})
        QCOMPARE(showing(all, value), QStringList());
    QVERIFY2(!all.filter(QStringLiteral(" не найден у провайдера; плательщик ******* *.*., платёж по договору")).isEmpty(),
             qPrintable(all.join(QLatin1Char('\n'))));
}

// The pay of a pay-out was on its way when the program stopped. The next
// run, which remembers nothing of its recipient, sends it again, and the
// gateway refuses it with words that name her: neither the names and the
// document the gateway told of her nor the phone typed for her reach a log
// in clear. The catalogue's name of her document stays readable in the
// catalogue the gateway sends.
void TestPersonalDataLog::payOutRefusedAfterARestart()
{
    const QString number = QStringLiteral("771240031");
    const QString phone = QStringLiteral("79161234531");
    const QString refusal = QStringLiteral("Выплата отклонена: получатель Петров Иван Сергеевич, паспорт 4510 123456, "
                                           "телефон %1")
                                .arg(phone);

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    QVERIFY(f.gateway.setCatalogue(QStringLiteral(
        "<catalogue><provlist><provider id=\"101\" title=\"Transfer pay-out\" currency=\"643\" min=\"1\" "
        "max=\"300000\" schema=\"grantmoneytransfer\"><text id=\"number\" title=\"Номер перевода\"/><text "
        "id=\"code\" title=\"Код получения\"/><list id=\"doctype\" title=\"Документ получателя\"><item "
        "key=\"21\">Паспорт гражданина РФ</item></list></provider></provlist></catalogue>")));
    PayOutDesk desk(f, number,
                    QStringLiteral("<moneyTransfers><moneyTransfer id=\"%1\" code=\"created\"><amount currency=\"643\">"
                                   "500.00</amount><recipient Fname=\"Иван\" Mname=\"Сергеевич\" Lname=\"Петров\">"
                                   "<attribute type=\"DocumentType\" value=\"21\" title=\"Документ\"/><attribute "
                                   "type=\"DocumentNumber\" value=\"4510 123456\" title=\"Номер\"/></recipient>"
                                   "</moneyTransfer></moneyTransfers>")
                        .arg(number));
    QVERIFY(desk.isReady());

    // The pay-out as the operator runs it, up to the pay sent.
    desk.search({{"number", number}, {"phone", phone}, {"fname", QStringLiteral("Иван")},
                 {"lname", QStringLiteral("Петров")}});
    if (QTest::currentTestFailed())
        return;
    desk.identify({{"mname", QStringLiteral("Сергеевич")}, {"passport", QStringLiteral("4510 123456")}});
    if (QTest::currentTestFailed())
        return;
    desk.enterCode(QStringLiteral("482931"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(desk.form()->buttonText(), QStringLiteral("Print"));
    f.gateway.hangNextRequests(1);
    QSignalSpy received(&f.gateway, &TestSupport::FakeGateway::requestReceived);
    QVERIFY(SchemeTest::press(desk.form(), "pushButtonMain"));
    f.handler->timerMainFunc();
    QVERIFY(received.wait(TestSupport::untilTheTestTimesOut));
    // The checked pay-out on its way.
    QCOMPARE(f.state(1, 11), QStringLiteral("PsPaying"));

    // The program stops; the next run knows nothing of the recipient.
    desk.payOut.stop();
    QVERIFY(startAgainKnowingNothing(f, {1}));
    QCOMPARE(Log4Qt::PersonalData::mask(refusal), refusal);
    const ProgramLogs logs;
    f.gateway.refuseNextPayments(1, PaymentResultCode::WrongAccount, true, refusal);
    QVERIFY(f.ageStateChanges(11 * 60));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, 11), QStringLiteral("PsPayError"));
    Command providers;
    providers.type = CommandType::ProviderList;
    providers.who = QStringLiteral("tester");
    providers.whom = f.handler->objectName();
    QVERIFY(f.db->addCommand(providers));
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));

    QVERIFY(f.gateway.exchanges().at(f.gateway.exchanges().size() - 2).reply.contains(refusal.toUtf8()));
    const QStringList all = logs.all();
    for (const QString& value : {QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Сергеевич"),
                                 QStringLiteral("4510 123456"), phone, number})
        QVERIFY2(showing(all, value).isEmpty(), qPrintable(value + QLatin1Char('\n') + showing(all, value).join('\n')));
    QVERIFY2(!all.filter(QStringLiteral("Выплата отклонена: получатель ****** **** *********, паспорт **** ******, "
                                        "телефон ***********"))
                  .isEmpty(),
             qPrintable(all.join(QLatin1Char('\n'))));
    QVERIFY2(!logs.of("GateLogger").filter(QStringLiteral("Паспорт гражданина РФ")).isEmpty(),
             qPrintable(logs.of("GateLogger").join(QLatin1Char('\n'))));
}

void TestPersonalDataLog::identifiedClientAfterARestart_data()
{
    QTest::addColumn<QString>("scheme");
    // What the client showed, as typed into the fields asked for.
    QTest::addColumn<Values>("client");
    QTest::addColumn<QString>("refusal");
    // The refusal in the reply's log line.
    QTest::addColumn<QString>("shown");

    QTest::newRow("transfer created")
        << "createmoneytransfer"
        << Values{{"lname", "Кузнецова"}, {"fname", "Мария"}, {"mname", "Игоревна"}, {"birthDate", "14.07.1985"},
                  {"passport", "4509 112241"}, {"phone", "79031112241"}, {"address", "Тверь, ул. Радищева, д. 12"}}
        << QStringLiteral("Перевод отклонён: отправитель Кузнецова Мария Игоревна, 14.07.1985 г. р., паспорт 4509 "
                          "112241, телефон 79031112241, адрес Тверь, ул. Радищева, д. 12, клиент P-207731")
        << QStringLiteral("Перевод отклонён: отправитель ********* ***** ********, **.**.**** г. р., паспорт **** "
                          "******, телефон ***********, адрес *****, **. ********, *. **, клиент *-******");
    QTest::newRow("transfer paid out")
        << "grantmoneytransfer"
        << Values{{"lname", "Смородинова"}, {"fname", "Ирина"}, {"mname", "Олеговна"}, {"birthDate", "21.06.1984"},
                  {"passport", "4512 654341"}, {"phone", "79161234541"}, {"address", "Псков, ул. Гоголя, д. 3"}}
        << QStringLiteral("Выплата отклонена: получатель Смородинова Ирина Олеговна, 21.06.1984 г. р., паспорт 4512 "
                          "654341, телефон 79161234541, адрес Псков, ул. Гоголя, д. 3, клиент P-207731")
        << QStringLiteral("Выплата отклонена: получатель *********** ***** ********, **.**.**** г. р., паспорт **** "
                          "******, телефон ***********, адрес *****, **. ******, *. *, клиент *-******");
    QTest::newRow("bank transfer")
        << "banktransfer"
        << Values{{"lname", "Воронцова"}, {"fname", "Елена"}, {"mname", "Павловна"}, {"birthDate", "03.11.1979"},
                  {"passport", "4511 778851"}, {"phone", "79057773351"}, {"address", "Калуга, ул. Кирова, д. 7"}}
        << QStringLiteral("Перевод отклонён: отправитель Воронцова Елена Павловна, 03.11.1979 г. р., паспорт 4511 "
                          "778851, телефон 79057773351, адрес Калуга, ул. Кирова, д. 7, клиент P-207731")
        << QStringLiteral("Перевод отклонён: отправитель ********* ***** ********, **.**.**** г. р., паспорт **** "
                          "******, телефон ***********, адрес ******, **. ******, *. *, клиент *-******");
    QTest::newRow("card transfer")
        << "cardtransfer"
        << Values{{"lname", "Белова"}, {"fname", "Ольга"}, {"mname", "Андреевна"}, {"birthDate", "09.09.1990"},
                  {"passport", "4511 778861"}, {"phone", "79057773361"}, {"address", "Тула, ул. Советская, д. 9"}}
        << QStringLiteral("Перевод на карту отклонён: отправитель Белова Ольга Андреевна, 09.09.1990 г. р., паспорт "
                          "4511 778861, телефон 79057773361, адрес Тула, ул. Советская, д. 9, клиент P-207731")
        << QStringLiteral("Перевод на карту отклонён: отправитель ****** ***** *********, **.**.**** г. р., паспорт "
                          "**** ******, телефон ***********, адрес ****, **. *********, *. *, клиент *-******");
    QTest::newRow("client check of the editions")
        << "velmont_check"
        << Values{{"LastName", "Орлова"}, {"FirstName", "Вера"}, {"MiddleName", "Николаевна"},
                  {"BirthDate", "05041982"}, {"Passport", "4514998871"}}
        << QStringLiteral("Договор не найден: заёмщик Орлова Вера Николаевна, 05.04.1982 г. р., паспорт 4514 998871")
        << QStringLiteral("Договор не найден: заёмщик ****** **** **********, **.**.**** г. р., паспорт **** ******");
}

// A payment was made for a client identified first, and was on its way when
// the program stopped. The next run sends it again before it meets the
// client, and the gateway refuses it in words that name all he showed:
// the reply's log line shows each of it masked, and the program's own words
// around it readable, whichever scheme identified him.
void TestPersonalDataLog::identifiedClientAfterARestart()
{
    QFETCH(QString, scheme);
    QFETCH(Values, client);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setDataReply(QStringLiteral("identification"), personReply);
    if (scheme == QLatin1String("createmoneytransfer"))
        leaveTransferUnderWay(f, client);
    else if (scheme == QLatin1String("grantmoneytransfer"))
        leavePayOutUnderWay(f, client);
    else if (scheme == QLatin1String("velmont_check"))
        leaveClientCheckUnderWay(f, client);
    else
        leaveBankTransferUnderWay(f, scheme, client);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(startAgainKnowingNothing(f, {1}));
    QCOMPARE(Log4Qt::PersonalData::mask(refusal), refusal);
    const ProgramLogs logs;
    f.gateway.refuseNextPayments(1, PaymentResultCode::WrongAccount, true, refusal);
    QVERIFY(f.ageStateChanges(11 * 60));
    QVERIFY(f.tick(1));
    QVERIFY(f.gateway.exchanges().constLast().reply.contains(refusal.toUtf8()));

    const QStringList all = logs.all();
    QStringList values{QStringLiteral("P-207731")};
    for (const auto& [name, value] : client)
        values << value;
    for (const QString& value : qAsConst(values))
        QVERIFY2(showing(all, value).isEmpty(), qPrintable(value + QLatin1Char('\n') + showing(all, value).join('\n')));
    const QStringList replies = logs.of("GateLogger").filter(QStringLiteral("httpRequestFinished"));
    QVERIFY2(!replies.filter(shown).isEmpty(), qPrintable(replies.join(QLatin1Char('\n'))));
}

// A gateway's answer gives a person's values under fields named by whose
// they are, in plain words of either language, and in small letters: each
// is the customer's, in the reply's log copy and in every later line that
// echoes it; the answer's own message stays readable.
void TestPersonalDataLog::fieldsNamedByThePerson()
{
    const Values persons{{"payer", "соколов игнат петрович"}, {"recipient", "гаврилова анна"},
                         {"abonent", "ким олег"}, {"получатель", "жукова зинаида"}, {"владелец", "лаптев глеб"},
                         {"отправитель", "осипова вера"}};
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    Values answer = persons;
    answer << qMakePair(QStringLiteral("message"), QStringLiteral("платёж принят"));
    f.gateway.setPaymentParameters(QStringLiteral("101"), answer);
    const ProgramLogs logs;
    const qlonglong ptId = f.storePayment(11);
    QVERIFY(ptId > 0);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));

    const Log4Qt::SignedLog log{QStringLiteral("DefaultLogger")};
    log.info("void Module::onPaid()", QStringLiteral("Плательщик Соколов И.П., получатель Гаврилова А., абонент Ким О., "
                                                     "Жуковой Зинаиде от Лаптева Глеба, отправитель Осипова В.: "
                                                     "платёж принят"));
    QCOMPARE(logs.of("DefaultLogger").constLast(),
             QStringLiteral("[void Module::onPaid()]\nПлательщик ******* *.*., получатель ********* *., абонент *** *., "
                            "******* ******* от ******* *****, отправитель ******* *.: платёж принят"));
    for (const auto& [name, value] : persons)
        QCOMPARE(showing(logs.all(), value), QStringList());
    QVERIFY(!logs.of("GateLogger").filter(QStringLiteral("<parameter name=\"message\">платёж принят</parameter>")).isEmpty());
}

QTEST_MAIN(TestPersonalDataLog)
#include "tst_personaldatalog.moc"
