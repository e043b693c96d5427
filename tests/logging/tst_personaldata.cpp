#include <common/customervalues.h>
#include <common/fieldlist.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/personaldata.h>
#include <logging/signedlog.h>

#include <QMutex>
#include <QtTest>

using namespace Log4Qt;

namespace {

QStringList debugOutput;
QMutex debugMutex;

void collectDebugOutput(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&debugMutex);
    debugOutput << message;
}

// The loggers of the gateway, the processes, the devices and printing, and
// the database.
const char *const loggerNames[] = {"GateLogger", "DefaultLogger", "DeviceCore", "SqlLogger"};

// A field a customer filled in.
Field field(const QString &format, const QString &value)
{
    Field field;
    field.name = QStringLiteral("field");
    field.type = QStringLiteral("text");
    field.format = format;
    field.value = value;
    return field;
}

// What every logger writes of the text: the lines of each logger, by its
// SignedLog and by itself, then the debug output.
QStringList writtenByEveryLogger(const QString &text)
{
    QStringList written;
    for (const char *name : loggerNames) {
        Logger *logger = Logger::logger(QLatin1String(name));
        auto memory = QSharedPointer<MemoryAppender>::create();
        logger->addAppender(memory);
        const SignedLog log{QLatin1String(name)};
        log.error("void f()", text);
        logger->info(text);
        logger->removeAppender(memory);
        written << memory->lines();
    }
    QMutexLocker lock(&debugMutex);
    return written + debugOutput;
}

} // namespace

// A customer's value remembered once, in each form the program knows it in,
// is masked in every logger and in the debug output, however a later text
// echoes it; card numbers are masked without being remembered; the
// program's own words and ids stay readable; an answer of many values
// never pushes out those of the run in progress.
class tst_PersonalData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyLoggerMasks_data();
    void everyLoggerMasks();
    void aFloodOfNamesakesKeepsTheClient();
    void whatIsKeptDoesNotGrow();
};

void tst_PersonalData::initTestCase()
{
    qInstallMessageHandler(collectDebugOutput);
}

void tst_PersonalData::init()
{
    QMutexLocker lock(&debugMutex);
    debugOutput.clear();
}

void tst_PersonalData::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
}

void tst_PersonalData::everyLoggerMasks_data()
{
    QTest::addColumn<QStringList>("remembered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    // Filled in by a customer, remembered as typed, shown and sent.
    QTest::addColumn<FieldList>("fields");
    // What the program says itself (the providers' names).
    QTest::addColumn<QStringList>("own");

    QTest::newRow("another letter case")
        << QStringList{"ab771240001"} << QStringLiteral("Перевод AB771240001 не найден")
        << QStringLiteral("Перевод *********** не найден")
        << FieldList() << QStringList();
    QTest::newRow("typed with spaces, echoed without")
        << QStringList{"771 240 002"} << QStringLiteral("Перевод 771240002 не найден")
        << QStringLiteral("Перевод ********* не найден")
        << FieldList() << QStringList();
    QTest::newRow("typed without, echoed with separators")
        << QStringList{"79161234567"} << QStringLiteral("Клиент +7 (916) 123-45-67 не найден")
        << QStringLiteral("Клиент +* (***) ***-**-** не найден")
        << FieldList() << QStringList();
    QTest::newRow("inside a longer word")
        << QStringList{"771240004", "Петрова"} << QStringLiteral("Перевод№771240004 выплачен: ПЕТРОВА, ПетроваАнна")
        << QStringLiteral("Перевод№********* выплачен: *******, *******Анна")
        << FieldList() << QStringList();
    QTest::newRow("on two lines")
        << QStringList{"Иван Петров"} << QStringLiteral("Получатель: Иван\nПетров")
        << QStringLiteral("Получатель: ****\n******")
        << FieldList() << QStringList();
    QTest::newRow("every echo") << QStringList{"4510 123456"}
                                << QStringLiteral("4510123456 4510-123456 4510 123456")
                                << QStringLiteral("********** ****-****** **** ******")
        << FieldList() << QStringList();
    // A number is not masked inside a longer number, nor are the numbers
    // of the program that hold it.
    QTest::newRow("inside a longer number")
        << QStringList{"12345"} << QStringLiteral("Payment 123456 and 512345, account 12345.")
        << QStringLiteral("Payment 123456 and 512345, account *****.")
        << FieldList() << QStringList();
    // Short values are masked where their place is known, never in free
    // text: they would hide the program's own numbers.
    QTest::newRow("short values") << QStringList{"12", "4510", "Ян", "1"}
                                  << QStringLiteral("Payment 12 of provider 4510, code 1203, 12:30, Ян")
                                  << QStringLiteral("Payment 12 of provider 4510, code 1203, 12:30, Ян")
        << FieldList() << QStringList();
    // A short value is found as a word of its own, never inside another.
    QTest::newRow("three letters") << QStringList{"Ким"} << QStringLiteral("Получатель КИМ, Кимберли, Аким")
                                   << QStringLiteral("Получатель ***, Кимберли, Аким")
        << FieldList() << QStringList();
    QTest::newRow("a short name against other words")
        << QStringList{"Ann"} << QStringLiteral("channel Annotation, Ann.") << QStringLiteral("channel Annotation, ***.")
        << FieldList() << QStringList();
    // The names a markup gives its parts stay readable, though a customer's
    // value (a document type) reads the same.
    QTest::newRow("names of a markup")
        << QStringList{"Passport"}
        << QStringLiteral("<passport type=\"Passport\"><field name='passport' doc=\"Passport\">PASSPORT</field>"
                          "</passport> Passport")
        << QStringLiteral("<passport type=\"Passport\"><field name='passport' doc=\"********\">********</field>"
                          "</passport> ********")
        << FieldList() << QStringList();
    QTest::newRow("values nobody remembered")
        << QStringList{} << QStringLiteral("Перевод 771240009 не найден")
        << QStringLiteral("Перевод 771240009 не найден")
        << FieldList() << QStringList();

    // Card numbers are masked without being remembered.
    QTest::newRow("card numbers") << QStringList{}
                                  << QStringLiteral("card 4111 1111 1111 1111 refused, order 12 5500000000000004")
                                  << QStringLiteral("card 4111 11** **** 1111 refused, order 12 550000******0004")
        << FieldList() << QStringList();
    QTest::newRow("no card: check digit wrong, too short")
        << QStringList{} << QStringLiteral("4111111111111112 and 411111111111")
        << QStringLiteral("4111111111111112 and 411111111111")
        << FieldList() << QStringList();
    // The digits 8599-4039-9449-4207 pass the card check digit.
    QTest::newRow("a GUID whose digits pass the card check")
        << QStringList{} << QStringLiteral("Doing command with ID = 446f638e-8599-4039-9449-4207aeee7b5c")
        << QStringLiteral("Doing command with ID = 446f638e-8599-4039-9449-4207aeee7b5c")
        << FieldList() << QStringList();
    QTest::newRow("a card number beside a GUID")
        << QStringList{} << QStringLiteral("{5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90} 4111111111111111")
        << QStringLiteral("{5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90} 411111******1111")
        << FieldList() << QStringList();
    QTest::newRow("a value in a GUID")
        << QStringList{"75190402"} << QStringLiteral("id=0c1d2e3f-7519-0402-8a53-2f4e8d1c7b90, 7519-0402")
        << QStringLiteral("id=0c1d2e3f-7519-0402-8a53-2f4e8d1c7b90, ****-****")
        << FieldList() << QStringList();
    QTest::newRow("an id that passes the card check")
        << QStringList{}
        << QStringLiteral("ptId=4000000000000002, <pt_id>4000000000000002</pt_id>, userId: 4000000000000002, "
                          "id=\"4000000000000002\", Paid: 4000000000000002")
        << QStringLiteral("ptId=4000000000000002, <pt_id>4000000000000002</pt_id>, userId: 4000000000000002, "
                          "id=\"4000000000000002\", Paid: 400000******0002")
        << FieldList() << QStringList();

    // Echoes through escapes.
    QTest::newRow("XML entities") << QStringList{"O'Brien & Sons"}
                                  << QStringLiteral("<error>Клиент O&apos;Brien &amp; Sons не найден</error>")
                                  << QStringLiteral("<error>Клиент *&apos;***** &amp; **** не найден</error>")
        << FieldList() << QStringList();
    QTest::newRow("numeric XML entities")
        << QStringList{"Жуков"} << QStringLiteral("&#1046;&#1091;&#x43A;&#x43E;&#1074; не найден")
        << QStringLiteral("&#****;&#****;&#****;&#****;&#****; не найден")
        << FieldList() << QStringList();
    QTest::newRow("JSON escapes") << QStringList{"Зайцева"}
                                  << QStringLiteral("{\"fio\":\"\\u0417\\u0430\\u0439\\u0446\\u0435\\u0432\\u0430\"}")
                                  << QStringLiteral("{\"fio\":\"\\*****\\*****\\*****\\*****\\*****\\*****\\*****\"}")
        << FieldList() << QStringList();
    QTest::newRow("percent-encoding")
        << QStringList{"Игорь Лебедев"}
        << QStringLiteral("GET /fizBankr?q=%D0%98%D0%B3%D0%BE%D1%80%D1%8C+%D0%9B%D0%B5%D0%B1%D0%B5%D0%B4%D0%B5%D0%B2 sent")
        << QStringLiteral("GET /fizBankr?q=%**%**%**%**%**%**%**%**%**%**+%**%**%**%**%**%**%**%**%**%**%**%**%**%** sent")
        << FieldList() << QStringList();
    QTest::newRow("an e-mail percent-encoded")
        << QStringList{"ivan.petrov@mail.ru"} << QStringLiteral("to=ivan.petrov%40mail.ru&subject=receipt")
        << QStringLiteral("to=****.******%40****.**&subject=receipt")
        << FieldList() << QStringList();
    // An address in angle brackets is no markup's name.
    QTest::newRow("an e-mail in angle brackets")
        << QStringList{"ivan.petrov@mail.ru"}
        << QStringLiteral("550 <Ivan.Petrov@mail.ru>: no such mailbox; <error>ivan.petrov@mail.ru</error>")
        << QStringLiteral("550 <****.******@****.**>: no such mailbox; <error>****.******@****.**</error>")
        << FieldList() << QStringList();

    // One word of a name, or the name with its other words as initials.
    QTest::newRow("one word of a name")
        << QStringList{"Воробьёв Пётр Ильич"} << QStringLiteral("Клиент ВОРОБЬЁВ, отчество Ильич, Пётр")
        << QStringLiteral("Клиент ********, отчество *****, ****")
        << FieldList() << QStringList();
    QTest::newRow("initials") << QStringList{"Сорокин Илья Ильич"}
                              << QStringLiteral("Получатель Сорокин И.И., он же И. И. Сорокин")
                              << QStringLiteral("Получатель ******* *.*., он же *. *. *******")
        << FieldList() << QStringList();

    // As typed and as shown: through the field's mask, a date as the
    // program shows and sends it.
    QTest::newRow("a phone shown through its mask")
        << QStringList{} << QStringLiteral("Абонент +7 (916) 234-56-78 не найден, 79162345678 тоже")
        << QStringLiteral("Абонент +* (***) ***-**-** не найден, *********** тоже")
        << FieldList(QList<Field>{field("+7 (000) 000-00-00;0", "9162345678")}) << QStringList();
    QTest::newRow("a date typed, shown and sent")
        << QStringList{} << QStringLiteral("клиент родился 03.04.1975 (03041975, 1975-04-03)")
        << QStringLiteral("клиент родился **.**.**** (********, ****-**-**)")
        << FieldList(QList<Field>{field("00.00.0000;1;_", "03.04.1975")}) << QStringList();
    QTest::newRow("a date sent, then shown")
        << QStringList{"Гусев Олег Петрович 1969-11-30"} << QStringLiteral("Гусев О.П., родился 30.11.1969")
        << QStringLiteral("***** *.*., родился **.**.****")
        << FieldList() << QStringList();

    // What the program says itself stays readable.
    QTest::newRow("amounts") << QStringList{"1500.00", "R 200.00", "2 000,50"}
                             << QStringLiteral("Fiscal check with amount: 1500.00; tender R 200.00; 2 000,50")
                             << QStringLiteral("Fiscal check with amount: 1500.00; tender R 200.00; 2 000,50")
        << FieldList() << QStringList();
    // A number a peer gave (a debt of "15000") stays a customer's, but not
    // as the whole part of the program's own amount.
    QTest::newRow("a number as an amount's whole part")
        << QStringList{"15000", "1 250 000"}
        << QStringLiteral("Fiscal check with amount: 15000.00; paid 1 250 000,00; debt 15000, 1250000.")
        << QStringLiteral("Fiscal check with amount: 15000.00; paid 1 250 000,00; debt *****, *******.")
        << FieldList() << QStringList();
    QTest::newRow("a provider's name")
        << QStringList{"Горводоканал"} << QStringLiteral("Payment for Горводоканал stored")
        << QStringLiteral("Payment for Горводоканал stored") << FieldList() << QStringList{"Горводоканал"};
    QTest::newRow("JSON member names") << QStringList{"Surname"}
                                       << QStringLiteral("[{\"surname\": \"Surname\", \"isSurname\":true}]")
                                       << QStringLiteral("[{\"surname\": \"*******\", \"isSurname\":true}]")
        << FieldList() << QStringList();
}

void tst_PersonalData::everyLoggerMasks()
{
    QFETCH(QStringList, remembered);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QFETCH(FieldList, fields);
    QFETCH(QStringList, own);

    PersonalData::setOwnWords(own);
    CustomerValues::remember(remembered);
    CustomerValues::remember(fields);
    const QStringList written = writtenByEveryLogger(text);
    PersonalData::setOwnWords(QStringList());
    const QString signedLine = QStringLiteral("[void f()]\n") + logged;
    QCOMPARE(written, (QStringList{signedLine, logged, signedLine, logged, signedLine, logged, signedLine, logged,
                                   signedLine, signedLine, signedLine, signedLine}));
}

// A bankruptcy search answers with hundreds of namesakes, and again: the
// client whose run is in progress stays masked.
void tst_PersonalData::aFloodOfNamesakesKeepsTheClient()
{
    CustomerValues::remember(FieldList(QList<Field>{field(QString(), "Трофимов Глеб Аркадьевич"),
                                                    field("00.00.0000;1;_", "17.08.1981"),
                                                    field("99 99 № 999 999;0;*", "4516112233")}));
    for (int answer = 0; answer < 4; ++answer) {
        QStringList namesakes;
        for (int i = 0; i < 400; ++i) {
            namesakes << QStringLiteral("Трофимов Глеб %1вич").arg(QChar(0x0410 + (answer * 400 + i) % 32))
                      << QStringLiteral("77%1").arg(answer * 1000 + i, 10, 10, QLatin1Char('0'))
                      << QStringLiteral("1%1").arg(answer * 1000 + i, 10, 10, QLatin1Char('0'))
                      << QStringLiteral("19%1-0%2-1%3").arg(50 + i % 40).arg(1 + i % 9).arg(i % 10);
        }
        CustomerValues::remember(namesakes);
    }
    QCOMPARE(writtenByEveryLogger(QStringLiteral("Клиент Трофимов Г.А., паспорт 45 16 № 112 233, родился 17081981"))
                 .constFirst(),
             QStringLiteral("[void f()]\nКлиент ******** *.*., паспорт ** ** № *** ***, родился ********"));
}

// Values of meetings long past go once more than a thousand are kept: what
// is kept does not grow with the life of the program. One met again stays.
void tst_PersonalData::whatIsKeptDoesNotGrow()
{
    CustomerValues::remember(QStringList{"Лаптева Зоя", "Осипова Вера"});
    for (int meeting = 0; meeting < 110; ++meeting) {
        QStringList others;
        for (int i = 0; i < 11; ++i)
            others << QStringLiteral("88%1").arg(meeting * 100 + i, 8, 10, QLatin1Char('0'));
        CustomerValues::remember(others);
        if (meeting % 50 == 0)
            CustomerValues::remember(QStringList{"Осипова Вера"});
    }
    QCOMPARE(PersonalData::mask(QStringLiteral("Лаптева Зоя, Осипова Вера, 8800010907, 8800000001")),
             QStringLiteral("Лаптева Зоя, ******* ****, **********, 8800000001"));
}

QTEST_GUILESS_MAIN(tst_PersonalData)
#include "tst_personaldata.moc"
