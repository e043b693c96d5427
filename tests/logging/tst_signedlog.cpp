/*
 * Checks that a message sent through SignedLog arrives twice: once at the Logger of the same name
 * and once as Qt debug output. Each row picks a level and a text. A MemoryAppender attached to
 * that logger catches the first copy, and QTest::ignoreMessage waits for the second.
 */
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/signedlog.h>

#include <QtTest>

using namespace Log4Qt;

class tst_SignedLog : public QObject
{
    Q_OBJECT

private slots:
    void writesLoggerAndDebugOutput_data();
    void writesLoggerAndDebugOutput();
};

void tst_SignedLog::writesLoggerAndDebugOutput_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("info") << int(Level::INFO_INT) << QStringLiteral("saved") << QStringLiteral("[void f()]\nsaved");
    QTest::newRow("warn") << int(Level::WARN_INT) << QStringLiteral("slow") << QStringLiteral("[void f()]\nslow");
    // With a null text the line break goes too: the result is the bracketed signature alone, not
    // "[void f()]\n".
    QTest::newRow("error, no text") << int(Level::ERROR_INT) << QString() << QStringLiteral("[void f()]");
}

void tst_SignedLog::writesLoggerAndDebugOutput()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const SignedLog log(QStringLiteral("SignedLogTest"));
    Logger *logger = Logger::logger(QStringLiteral("SignedLogTest"));
    auto memory = QSharedPointer<MemoryAppender>::create();
    logger->addAppender(memory);

    // Must come before the log call. The type is QtDebugMsg even for the warn and error rows, and
    // the row fails if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, expected.toUtf8().constData());
    if (level == Level::INFO_INT)
        log.info("void f()", text);
    else if (level == Level::WARN_INT)
        log.warn("void f()", text);
    else
        log.error("void f()", text);
    logger->removeAllAppenders();

    QCOMPARE(memory->lines(), QStringList{expected});
    QCOMPARE(memory->messages(Level(Level::Value(level))), QStringList{expected});
}

QTEST_GUILESS_MAIN(tst_SignedLog)
#include "tst_signedlog.moc"
