#include <common/customervalues.h>
#include <common/fieldlist.h>
#include <common/findedpayment.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/personaldata.h>
#include <logging/signedlog.h>

#include <QMutex>
#include <QtTest>

#include <atomic>
#include <thread>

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
    void whatIsKeptIsBounded();
    void theClientAndPaymentsNotFinalStay();
    void aStoredPaymentHeldAgain();
    void masksWhileRemembering();
};

void tst_PersonalData::initTestCase()
{
    qInstallMessageHandler(collectDebugOutput);
}

void tst_PersonalData::init()
{
    // Each case serves a client of its own.
    CustomerValues::nextClient();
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
    QTest::newRow("every echo") << QStringList{"4513 246801"}
                                << QStringLiteral("4513246801 4513-246801 4513 246801")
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
    // A value in small letters right after a line break or tab written as
    // an escape, and a card there too.
    QTest::newRow("after a JSON escape")
        << QStringList{"ivan.petrov@mail.ru", "петров иван"}
        << QStringLiteral("{\"m\":\"адрес:\\nivan.petrov@mail.ru\\tпетров иван\\r\\nиван, карта\\n4111111111111111\"}")
        << QStringLiteral("{\"m\":\"адрес:\\n****.******@****.**\\t****** ****\\r\\n****, карта\\n411111******1111\"}")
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

    // As peers echo it: a phone with its trunk prefix, "ё" as "е", a
    // passport's series and number apart and its number alone, a name's
    // short words, a date in its other forms, a card however spaced.
    QTest::newRow("a phone echoed with 8 and +7")
        << QStringList{"9161234501"} << QStringLiteral("Абонент 89161234501 (+79161234501) не найден")
        << QStringLiteral("Абонент *********** (+***********) не найден")
        << FieldList() << QStringList();
    QTest::newRow("a phone field's mask, echoed with 8 and grouped")
        << QStringList{} << QStringLiteral("Отказ: 89161234502, +7 (916) 123-45-02, 9161234502")
        << QStringLiteral("Отказ: ***********, +* (***) ***-**-**, **********")
        << FieldList(QList<Field>{field("+7 (999) 999-99-99;0;_", "9161234502")}) << QStringList();
    QTest::newRow("ё as е, in capitals")
        << QStringList{"Семёнов Пётр"} << QStringLiteral("Клиент СЕМЕНОВ ПЕТР, Семенов П.")
        << QStringLiteral("Клиент ******* ****, ******* *.")
        << FieldList() << QStringList();
    QTest::newRow("a passport's series and number apart, its number alone")
        << QStringList{"4510 123456"}
        << QStringLiteral("паспорт серия 4510 номер 123456; № 123456; 4510 № 123456; серия 4511 номер 123456")
        << QStringLiteral("паспорт серия **** номер ******; № ******; **** № ******; серия 4511 номер ******")
        << FieldList() << QStringList();
    QTest::newRow("a passport's series after its number")
        << QStringList{"4512 654321"}
        << QStringLiteral("паспорт № 654321 серия 4512 выдан 2010; № 654321, 4512; 654321 серия 4513")
        << QStringLiteral("паспорт № ****** серия **** выдан 2010; № ******, ****; ****** серия 4513")
        << FieldList() << QStringList();
    QTest::newRow("a passport typed through its field's mask")
        << QStringList{} << QStringLiteral("Паспорт 45 10 № 654 304 не найден, номер 654304")
        << QStringLiteral("Паспорт ** ** № *** *** не найден, номер ******")
        << FieldList(QList<Field>{field("99 99 № 999 999;0;*", "4510654304")}) << QStringList();
    // The number of a document of the kind chosen from a list beside it.
    QTest::newRow("a passport typed as ten digits")
        << QStringList{"7700123456"} << QStringLiteral("паспорт серия 7700 номер 123456; № 123456; 7700 123456")
        << QStringLiteral("паспорт серия **** номер ******; № ******; **** ******")
        << FieldList() << QStringList();
    // A surname of three letters is a person's name wherever it stands
    // alone; inside another word it is another word.
    QTest::newRow("the short words of a name")
        << QStringList{"Жук Оля"} << QStringLiteral("Получатель ЖУК; Оля Жук; Жук О.; Жуковский, жуки")
        << QStringLiteral("Получатель ***; *** ***; *** *.; Жуковский, жуки")
        << FieldList() << QStringList();
    QTest::newRow("a name among signs")
        << QStringList{"T. Nkosi||12 Main Rd;Soweto"} << QStringLiteral("Customer NKOSI of Soweto")
        << QStringLiteral("Customer ***** of ******")
        << FieldList() << QStringList();
    QTest::newRow("short words of a phrase are no name")
        << QStringList{"Для Алевтины к юбилею"} << QStringLiteral("Для оплаты: подарок для Алевтины")
        << QStringLiteral("Для оплаты: подарок для ********")
        << FieldList() << QStringList();
    QTest::newRow("a date in its other forms")
        << QStringList{"01.02.1980"} << QStringLiteral("родился 1.2.1980, 01.02.80, 1980-02-01, 01021980")
        << QStringLiteral("родился *.*.****, **.**.**, ****-**-**, ********")
        << FieldList() << QStringList();
    QTest::newRow("a date with a short year and one zero dropped")
        << QStringList{} << QStringLiteral("родился 05.3.80, 5.03.80, 05/03/80; заказ 105380")
        << QStringLiteral("родился **.*.**, *.**.**, **/**/**; заказ 105380")
        << FieldList(QList<Field>{field("00.00.0000;1;_", "05.03.1980")}) << QStringList();
    QTest::newRow("a double surname, each part in its endings")
        << QStringList{"Петров-Водкин Кузьма Сергеевич"}
        << QStringLiteral("Плательщик Петрову-Водкину: сведения о Петрове-Водкине К.С. не найдены; "
                          "Петрова-Водкина, Водкину К.С., PETROV-VODKIN")
        << QStringLiteral("Плательщик *******-*******: сведения о *******-******* К.С. не найдены; "
                          "*******-*******, ******* К.С., ******-******")
        << FieldList() << QStringList();
    QTest::newRow("a name in its endings")
        << QStringList{"Семёнов Пётр Ильич"} << QStringLiteral("перевод Семёнову Петру Ильичу, СЕМЁНОВЫМ")
        << QStringLiteral("перевод ******** ***** ******, *********")
        << FieldList() << QStringList();
    QTest::newRow("a short name's endings as a name of its own")
        << QStringList{"Жук Оля"} << QStringLiteral("Выплата Жуку, письмо Оле; жуку, Олеся")
        << QStringLiteral("Выплата ****, письмо ***; жуку, Олеся")
        << FieldList() << QStringList();
    QTest::newRow("a name in the Latin letters of a passport")
        << QStringList{"Семёнов Пётр Ильич"} << QStringLiteral("Card holder SEMENOV PETR ILICH, Semenov Petr")
        << QStringLiteral("Card holder ******* **** *****, ******* ****")
        << FieldList() << QStringList();
    QTest::newRow("a date in words and without its zeros")
        << QStringList{} << QStringLiteral("родился 1 февраля 1980 г., 1.02.1980, 1980-2-1")
        << QStringLiteral("родился * ******* **** г., *.**.****, ****-*-*")
        << FieldList(QList<Field>{field("00.00.0000;1;_", "01.02.1980")}) << QStringList();
    QTest::newRow("an e-mail by its mailbox")
        << QStringList{"petr.semenov@mail.ru"} << QStringLiteral("mailbox petr.semenov is full")
        << QStringLiteral("mailbox ****.******* is full")
        << FieldList() << QStringList();
    QTest::newRow("a card beside letters")
        << QStringList{} << QStringLiteral("Карта4111111111111111, 4111111111111111RUB, x4111111111111111")
        << QStringLiteral("Карта411111******1111, 411111******1111RUB, x411111******1111")
        << FieldList() << QStringList();
    QTest::newRow("a card among other numbers")
        << QStringList{} << QStringLiteral("qty 100 4111 1111 1111 1111; 12 5500 0000 0000 0004")
        << QStringLiteral("qty 100 4111 11** **** 1111; 12 5500 00** **** 0004")
        << FieldList() << QStringList();
    QTest::newRow("a card however spaced")
        << QStringList{}
        << QStringLiteral("4111  1111  1111  1111, 4111-1111-1111-1111, 4111 - 1111 - 1111 - 1111, "
                          "3782 822463 10005, 4111\u00A01111\u00A01111\u00A01111")
        << QStringLiteral("4111  11**  ****  1111, 4111-11**-****-1111, 4111 - 11** - **** - 1111, "
                          "3782 82**** *0005, 4111\u00A011**\u00A0****\u00A01111")
        << FieldList() << QStringList();
    // Digits in a hash or a field's format are no card.
    QTest::newRow("no card in a hash or a format")
        << QStringList{}
        << QStringLiteral("logo hash=59fbc6076581234567890896aa77e9ddd17d24, format=\"0000 0000 0000 0000;0\", "
                          "fa4111111111111111")
        << QStringLiteral("logo hash=59fbc6076581234567890896aa77e9ddd17d24, format=\"0000 0000 0000 0000;0\", "
                          "fa4111111111111111")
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
    // An account or phone the program or a peer pads with zeros or runs
    // into other digits is still the customer's: a long one wherever it
    // stands, a short one after zeros. The numbers around it, amounts,
    // moments and ids, stay the program's.
    QTest::newRow("a short number padded with zeros")
        << QStringList{"4577812"} << QStringLiteral("ЛС 0004577812; 14577812, 45778120, 4577812.00")
        << QStringLiteral("ЛС 000*******; 14577812, 45778120, 4577812.00") << FieldList() << QStringList();
    QTest::newRow("a long number run into other digits")
        << QStringList{"457781292", "79161234567"}
        << QStringLiteral("ЛС 000457781292, 4577812926, 12457781292; тел. 791612345676")
        << QStringLiteral("ЛС 000*********, *********6, 12*********; тел. ***********6") << FieldList()
        << QStringList();
    QTest::newRow("the program's numbers beside a long one")
        << QStringList{"457781292"}
        << QStringLiteral("платёж 1042 по ЛС 0457781292 на 457781292.00 от 14.03.2024 10:42, шлюз 4577812930, "
                          "запрос 20240314104200, чек 45778129")
        << QStringLiteral("платёж 1042 по ЛС 0********* на 457781292.00 от 14.03.2024 10:42, шлюз 4577812930, "
                          "запрос 20240314104200, чек 45778129")
        << FieldList() << QStringList();
    QTest::newRow("a provider's name")
        << QStringList{"Горводоканал"} << QStringLiteral("Payment for Горводоканал stored")
        << QStringLiteral("Payment for Горводоканал stored") << FieldList() << QStringList{"Горводоканал"};
    QTest::newRow("a provider's name among a customer's words")
        << QStringList{"Лебедева Водоканал"} << QStringLiteral("Payment for Водоканал stored: Лебедева")
        << QStringLiteral("Payment for Водоканал stored: ********") << FieldList() << QStringList{"Водоканал"};
    // A provider's name stays readable where a text writes it whole, though
    // a client or a street typed is called alike; they are masked wherever
    // else a text echoes them.
    QTest::newRow("a provider's name a client is called alike")
        << QStringList{} << QStringLiteral("Платёж в Водоканал Гаврилов-Ям: плательщик Гаврилова А., Гаврилову")
        << QStringLiteral("Платёж в Водоканал Гаврилов-Ям: плательщик ********* *., *********")
        << FieldList(QList<Field>{field(QString(), "Гаврилова Анна")}) << QStringList{"Водоканал Гаврилов-Ям"};
    QTest::newRow("a provider's name a typed street is in")
        << QStringList{} << QStringLiteral("ТСЖ «Малышева 51»: ул. Малышева, д. 5; улица Малышева, ТСЖ Малышева")
        << QStringLiteral("ТСЖ «Малышева 51»: **. ********, *. *; улица ********, ТСЖ ********")
        << FieldList(QList<Field>{field(QString(), "ул. Малышева, д. 5")}) << QStringList{"ТСЖ «Малышева 51»"};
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

namespace {

// An answer of a bankruptcy search: hundreds of namesakes, each with his
// tax number, insurance number and birth date.
QStringList namesakes(int answer)
{
    QStringList values;
    for (int i = 0; i < 500; ++i) {
        const int person = answer * 1000 + i;
        values << QStringLiteral("Трофимов Глеб %1вич").arg(QChar(0x0410 + person % 32))
               << QStringLiteral("77%1").arg(person, 10, 10, QLatin1Char('0'))
               << QStringLiteral("1%1").arg(person, 10, 10, QLatin1Char('0'))
               << QStringLiteral("19%1-0%2-1%3").arg(50 + i % 40).arg(1 + i % 9).arg(i % 10);
    }
    return values;
}

} // namespace

// A bankruptcy search answers with hundreds of namesakes, again and again,
// far beyond what is kept: the client whose run is in progress stays
// masked, the earliest answers go, and what is kept stays within its bound.
void tst_PersonalData::aFloodOfNamesakesKeepsTheClient()
{
    CustomerValues::remember(FieldList(QList<Field>{field(QString(), "Трофимов Глеб Аркадьевич"),
                                                    field("00.00.0000;1;_", "17.08.1981"),
                                                    field("99 99 № 999 999;0;*", "4516112233")}));
    const int answers = 25;
    for (int answer = 0; answer < answers; ++answer)
        PersonalData::rememberAnswer(namesakes(answer));
    QCOMPARE(writtenByEveryLogger(QStringLiteral("Клиент Трофимов Г.А., паспорт 45 16 № 112 233, родился 17081981"))
                 .constFirst(),
             QStringLiteral("[void f()]\nКлиент ******** *.*., паспорт ** ** № *** ***, родился ********"));
    QCOMPARE(PersonalData::mask(
                 QStringLiteral("ИНН 770000000007, ИНН 77%1").arg((answers - 1) * 1000 + 499, 10, 10, QLatin1Char('0'))),
             QStringLiteral("ИНН 770000000007, ИНН ************"));
    QVERIFY(PersonalData::keptBytes() <= 16 * 1024 * 1024);
}

// What was sent and typed goes, the longest met first, once more is kept
// than its bound; what is met again stays.
void tst_PersonalData::whatIsKeptIsBounded()
{
    CustomerValues::remember(QStringList{"Лаптева Зоя", "Осипова Вера"});
    for (int meeting = 0; meeting < 100; ++meeting) {
        QStringList others;
        for (int i = 0; i < 100; ++i)
            others << QStringLiteral("55%1").arg(meeting * 100 + i, 9, 10, QLatin1Char('0'));
        CustomerValues::remember(others);
        if (meeting % 10 == 0)
            CustomerValues::remember(QStringList{"Осипова Вера"});
    }
    QCOMPARE(PersonalData::mask(QStringLiteral("Лаптева Зоя, Осипова Вера, 55000009999, 55000000001")),
             QStringLiteral("Лаптева Зоя, ******* ****, ***********, 55000000001"));
    QVERIFY(PersonalData::keptBytes() <= 16 * 1024 * 1024);
}

namespace {

// As many values typed as push out all that is kept within the bound.
void typeMoreThanIsKept(int run)
{
    for (int meeting = 0; meeting < 100; ++meeting) {
        QStringList others;
        for (int i = 0; i < 100; ++i)
            others << QStringLiteral("5%1%2").arg(run).arg(meeting * 100 + i, 9, 10, QLatin1Char('0'));
        CustomerValues::remember(others);
    }
}

} // namespace

// The client at the counter and a payment not final keep their values
// masked however many others are typed; once the next client comes and the
// payment is final, theirs go as others do.
void tst_PersonalData::theClientAndPaymentsNotFinalStay()
{
    CustomerValues::remember(FieldList(QList<Field>{field(QString(), "Журавлёва Нина")}));
    CustomerValues::holdPayment(7, 11, FieldList(QList<Field>{field(QString(), "Прохоров Савва")}), {});
    const QString line = QStringLiteral("Журавлёвой Нине от Прохорова Саввы");
    typeMoreThanIsKept(1);
    QCOMPARE(PersonalData::mask(line), QStringLiteral("********** **** от ********* *****"));

    CustomerValues::nextClient();
    typeMoreThanIsKept(2);
    QCOMPARE(PersonalData::mask(line), QStringLiteral("Журавлёвой Нине от ********* *****"));

    CustomerValues::settlePayment(7, 11);
    typeMoreThanIsKept(3);
    QCOMPARE(PersonalData::mask(line), line);
    QVERIFY(PersonalData::keptBytes() <= 16 * 1024 * 1024);
}

// What a payment stored before this run carries of its customer is held
// again: its fields, its service fields and what the gateway answered of
// it. A list field's entry, stored among either, is the catalogue's, and
// what the gateway's answer says of itself is its own: both stay readable.
void tst_PersonalData::aStoredPaymentHeldAgain()
{
    FindedPayment stored;
    stored.ptId = 8;
    stored.userId = 11;
    stored.fields = {{"account", "4077812345", "text", QString()},
                     {"doctype", QStringLiteral("Паспорт гражданина РФ"), "list", QString()}};
    stored.serviceFields = {{"recipientLname", QStringLiteral("Смородинова"), "text", QString()},
                            {"recipientDocumentType", QStringLiteral("Паспорт гражданина РФ"), "list", QString()},
                            {"amount", "500.00", "text", QStringLiteral("Сумма перевода")}};
    stored.attributes = {Attribute(QStringLiteral("fio"), QStringLiteral("Кравцова Лидия")),
                         Attribute(QStringLiteral("message"), QStringLiteral("Платёж принят"))};
    CustomerValues::holdPayment(stored);
    typeMoreThanIsKept(4);
    QCOMPARE(PersonalData::mask(QStringLiteral("ЛС 4077812345, получатель Смородинова, плательщик Кравцова Л.; "
                                               "Паспорт гражданина РФ, 500.00: Платёж принят")),
             QStringLiteral("ЛС **********, получатель ***********, плательщик ******** *.; "
                            "Паспорт гражданина РФ, 500.00: Платёж принят"));
    CustomerValues::settlePayment(8, 11);
}

// Four threads log while values are remembered and pushed out: each line
// is masked whole by the values kept when it was written.
void tst_PersonalData::masksWhileRemembering()
{
    CustomerValues::remember(QStringList{"Кудрявцева Нина", "9161234599"});
    const QString line = QStringLiteral("Клиент Кудрявцева Н., тел. 8 (916) 123-45-99, карта 4111 1111 1111 1111");
    const QString masked = QStringLiteral("Клиент ********** *., тел. * (***) ***-**-**, карта 4111 11** **** 1111");
    QVector<QStringList> written(4);
    std::atomic<bool> remembering{true};
    std::vector<std::thread> writers;
    for (QStringList &lines : written) {
        writers.emplace_back([&lines, &line, &remembering] {
            do
                lines << PersonalData::mask(line);
            while (remembering);
        });
    }
    for (int answer = 100; answer < 110; ++answer)
        PersonalData::rememberAnswer(namesakes(answer));
    remembering = false;
    for (std::thread &writer : writers)
        writer.join();
    for (const QStringList &lines : qAsConst(written))
        QCOMPARE(lines, QStringList(QVector<QString>(lines.size(), masked).toList()));
}

QTEST_GUILESS_MAIN(tst_PersonalData)
#include "tst_personaldata.moc"
