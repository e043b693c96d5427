#include "handlerfixture.h"

#include <pelmorahandler/pelmorahandler.h>

#include <common/commonmetatypes.h>
#include <common/field.h>
#include <common/fieldlist.h>
#include <common/provider.h>
#include <common/utillity.h>
#include <dbworker/sqlitewrk.h>
#include <logging/level.h>

#include <QMutex>
#include <QtTest>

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
        << Values{{"auth_code", "A7Q42Z"}, {"rrn", "412345678901"}, {"note", "paid from 4276 3800 1234 5678"}};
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
    typed << QStringLiteral("4111111111111111") << QStringLiteral("4276 3800 1234 5678");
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

QTEST_GUILESS_MAIN(TestPersonalDataLog)
#include "tst_personaldatalog.moc"
