/*
 * Checks the line that TTCCLayout makes of a logging event: an optional time, the thread in
 * brackets, the level, the logger's name, the message and a line break. The table-driven test
 * formats events built by hand, with a fixed time and thread name. The others log through a real
 * Logger into a MemoryAppender that holds the layout, so the time and the thread name come from
 * the logging itself. These loggers have names of their own and drop their appenders before the
 * comparisons, as a failed one leaves the test early.
 */
#include <support/eventwaits.h>

#include <logging/logclock.h>
#include <logging/logger.h>
#include <logging/loggingevent.h>
#include <logging/memoryappender.h>
#include <logging/ttcclayout.h>

#include <QThread>
#include <QtTest>

#include <memory>

using namespace Log4Qt;

class tst_TTCCLayout : public QObject
{
    Q_OBJECT

private slots:
    void dateFormatNumbers();
    void lineShape_data();
    void lineShape();
    void lineOfLogger();
    void threadNames();
};

void tst_TTCCLayout::dateFormatNumbers()
{
    // Compared as a number, so reordering the enum fails here even though code that uses the names
    // would still compile.
    QCOMPARE(int(TTCCLayout::ISO8601), 1);
    QCOMPARE(TTCCLayout().dateFormat(), TTCCLayout::ISO8601);
}

void tst_TTCCLayout::lineShape_data()
{
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ISO 8601") << int(TTCCLayout::ISO8601) << int(Level::INFO_INT) << "PluginsManager: Start load plugins"
                              << "2026-03-05 09:07:03.045 [main] INFO DeviceCore - PluginsManager: Start load plugins\n";
    // The break inside the message is kept as it is, and its second line gets no prefix.
    QTest::newRow("multi-line message") << int(TTCCLayout::ISO8601) << int(Level::ERROR_INT) << "[void f()]\ntext"
                                        << "2026-03-05 09:07:03.045 [main] ERROR DeviceCore - [void f()]\ntext\n";
    // Without a date the separating space goes as well: the line starts at the bracket.
    QTest::newRow("no date") << int(TTCCLayout::NONE) << int(Level::WARN_INT) << "w"
                             << "[main] WARN DeviceCore - w\n";
    QTest::newRow("absolute") << int(TTCCLayout::ABSOLUTE) << int(Level::DEBUG_INT) << "d"
                              << "09:07:03.045 [main] DEBUG DeviceCore - d\n";
    QTest::newRow("date") << int(TTCCLayout::DATE) << int(Level::INFO_INT) << "i"
                          << "05 Mar 2026 09:07:03.045 [main] INFO DeviceCore - i\n";
}

void tst_TTCCLayout::lineShape()
{
    QFETCH(int, dateFormat);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    LoggingEvent event(QStringLiteral("DeviceCore"), static_cast<Level::Value>(level), message);
    // Single digits and 45 ms show the zero padding: 9:7:3 and 45 must come out as 09:07:03.045.
    event.setTimeStamp(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3, 45)));
    event.setThreadName(QStringLiteral("main"));

    const TTCCLayout layout(static_cast<TTCCLayout::DateFormat>(dateFormat));
    QCOMPARE(layout.format(event), expected);
}

void tst_TTCCLayout::lineOfLogger()
{
    // Stamped by the logs' clock, stopped here at a moment of its own.
    setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999)); });
    // Gives the clock back on every way out, a failed comparison included, so that later tests are
    // not stamped with the stopped time.
    const auto released = qScopeGuard([] { setClock(nullptr); });
    Logger *logger = Logger::logger(QStringLiteral("LayoutLogger"));
    auto memory = QSharedPointer<MemoryAppender>::create(QSharedPointer<TTCCLayout>::create(TTCCLayout::ISO8601));
    logger->addAppender(memory);
    logger->info(QStringLiteral("Set proxy: enabled=false host=:0 user="));
    logger->removeAllAppenders();

    QCOMPARE(memory->lines(), QStringList("2026-03-05 23:59:59.999 [main] INFO LayoutLogger - "
                                          "Set proxy: enabled=false host=:0 user=\n"));
}

void tst_TTCCLayout::threadNames()
{
    Logger *logger = Logger::logger(QStringLiteral("ThreadNameLogger"));
    auto memory = QSharedPointer<MemoryAppender>::create(QSharedPointer<TTCCLayout>::create(TTCCLayout::NONE));
    logger->addAppender(memory);

    std::unique_ptr<QThread> named(QThread::create([logger] { logger->info(QStringLiteral("named")); }));
    // Named before start(), so the name is in place when the thread logs.
    named->setObjectName(QStringLiteral("LogArchiver"));
    named->start();
    // The first thread has ended before the second is created, which fixes the order of the lines:
    // named at 0, unnamed at 1.
    QVERIFY(named->wait(TestSupport::untilTheTestTimesOut));
    std::unique_ptr<QThread> unnamed(QThread::create([logger] { logger->info(QStringLiteral("unnamed")); }));
    unnamed->start();
    QVERIFY(unnamed->wait(TestSupport::untilTheTestTimesOut));
    logger->removeAllAppenders();

    const QStringList lines = memory->lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("[LogArchiver] INFO ThreadNameLogger - named\n"));
    // A thread without a name is shown as a lowercase hexadecimal number after 0x. Its value is
    // not known beforehand, so only its form is matched.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[0x[0-9a-f]+\\] INFO ThreadNameLogger - unnamed\\n$"))
                 .match(lines.at(1)).hasMatch(),
             qPrintable(lines.at(1)));
}

QTEST_GUILESS_MAIN(tst_TTCCLayout)
#include "tst_ttcclayout.moc"
