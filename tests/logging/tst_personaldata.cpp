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

} // namespace

// A customer's value remembered once is masked in every logger and in the
// debug output, however a later text echoes it; card numbers are masked
// without being remembered; the program's own ids stay readable.
class tst_PersonalData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyLoggerMasks_data();
    void everyLoggerMasks();
    void latestValuesAreKept();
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

    QTest::newRow("another letter case")
        << QStringList{"ab771240001"} << QStringLiteral("Перевод AB771240001 не найден")
        << QStringLiteral("Перевод *********** не найден");
    QTest::newRow("typed with spaces, echoed without")
        << QStringList{"771 240 002"} << QStringLiteral("Перевод 771240002 не найден")
        << QStringLiteral("Перевод ********* не найден");
    QTest::newRow("typed without, echoed with separators")
        << QStringList{"79161234567"} << QStringLiteral("Клиент +7 (916) 123-45-67 не найден")
        << QStringLiteral("Клиент +* (***) ***-**-** не найден");
    QTest::newRow("inside a longer word")
        << QStringList{"771240004", "Петрова"} << QStringLiteral("Перевод№771240004 выплачен: ПЕТРОВА, ПетроваАнна")
        << QStringLiteral("Перевод№********* выплачен: *******, *******Анна");
    QTest::newRow("on two lines")
        << QStringList{"Иван Петров"} << QStringLiteral("Получатель: Иван\nПетров")
        << QStringLiteral("Получатель: ****\n******");
    QTest::newRow("every echo") << QStringList{"4510 123456"}
                                << QStringLiteral("4510123456 4510-123456 4510 123456")
                                << QStringLiteral("********** ****-****** **** ******");
    // A number is not masked inside a longer number, nor are the numbers
    // of the program that hold it.
    QTest::newRow("inside a longer number")
        << QStringList{"12345"} << QStringLiteral("Payment 123456 and 512345, account 12345.")
        << QStringLiteral("Payment 123456 and 512345, account *****.");
    // Short values are masked where their place is known, never in free
    // text: they would hide the program's own numbers.
    QTest::newRow("short values") << QStringList{"12", "4510", "Ян", "1"}
                                  << QStringLiteral("Payment 12 of provider 4510, code 1203, 12:30, Ян")
                                  << QStringLiteral("Payment 12 of provider 4510, code 1203, 12:30, Ян");
    QTest::newRow("three letters") << QStringList{"Ким"} << QStringLiteral("Получатель КИМ, Кимберли")
                                   << QStringLiteral("Получатель ***, ***берли");
    // The names a markup gives its parts stay readable, though a customer's
    // value (a document type) reads the same.
    QTest::newRow("names of a markup")
        << QStringList{"Passport"}
        << QStringLiteral("<passport type=\"Passport\"><field name='passport' doc=\"Passport\">PASSPORT</field>"
                          "</passport> Passport")
        << QStringLiteral("<passport type=\"Passport\"><field name='passport' doc=\"********\">********</field>"
                          "</passport> ********");
    QTest::newRow("values nobody remembered")
        << QStringList{} << QStringLiteral("Перевод 771240009 не найден")
        << QStringLiteral("Перевод 771240009 не найден");

    // Card numbers are masked without being remembered.
    QTest::newRow("card numbers") << QStringList{}
                                  << QStringLiteral("card 4111 1111 1111 1111 refused, order 12 5500000000000004")
                                  << QStringLiteral("card 4111 11** **** 1111 refused, order 12 550000******0004");
    QTest::newRow("no card: check digit wrong, too short")
        << QStringList{} << QStringLiteral("4111111111111112 and 411111111111")
        << QStringLiteral("4111111111111112 and 411111111111");
    // The digits 8599-4039-9449-4207 pass the card check digit.
    QTest::newRow("a GUID whose digits pass the card check")
        << QStringList{} << QStringLiteral("Doing command with ID = 446f638e-8599-4039-9449-4207aeee7b5c")
        << QStringLiteral("Doing command with ID = 446f638e-8599-4039-9449-4207aeee7b5c");
    QTest::newRow("a card number beside a GUID")
        << QStringList{} << QStringLiteral("{5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90} 4111111111111111")
        << QStringLiteral("{5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90} 411111******1111");
    QTest::newRow("a value in a GUID")
        << QStringList{"75190402"} << QStringLiteral("id=0c1d2e3f-7519-0402-8a53-2f4e8d1c7b90, 7519-0402")
        << QStringLiteral("id=0c1d2e3f-7519-0402-8a53-2f4e8d1c7b90, ****-****");
}

void tst_PersonalData::everyLoggerMasks()
{
    QFETCH(QStringList, remembered);
    QFETCH(QString, text);
    QFETCH(QString, logged);

    PersonalData::remember(remembered);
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
    {
        QMutexLocker lock(&debugMutex);
        written << debugOutput;
    }
    const QString signedLine = QStringLiteral("[void f()]\n") + logged;
    QCOMPARE(written, (QStringList{signedLine, logged, signedLine, logged, signedLine, logged, signedLine, logged,
                                   signedLine, signedLine, signedLine, signedLine}));
}

// A thousand values are kept; the oldest then goes, unless it was met again.
void tst_PersonalData::latestValuesAreKept()
{
    PersonalData::remember(QStringLiteral("Первый Клиент"));
    PersonalData::remember(QStringLiteral("Второй Клиент"));
    for (int i = 0; i < 998; ++i)
        PersonalData::remember(QStringLiteral("7000%1").arg(i, 6, 10, QLatin1Char('0')));
    PersonalData::remember(QStringLiteral("первый клиент"));
    PersonalData::remember(QStringLiteral("Третий Клиент"));

    QCOMPARE(PersonalData::mask(QStringLiteral("Первый Клиент, Второй Клиент, Третий Клиент, 7000000000")),
             QStringLiteral("****** ******, Второй Клиент, ****** ******, **********"));
}

QTEST_GUILESS_MAIN(tst_PersonalData)
#include "tst_personaldata.moc"
