#include "cashworker.h"
#include "dbfixture.h"

#include <QtTest>

namespace {

const QString insertStatement =
    QStringLiteral("INSERT INTO fiscalPayment (ptId, userId, sessionNumber, documentNumber) VALUES (?, ?, ?, ?)");

} // namespace

class TestSqliteWrkFiscal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fiscalNumbersPerPayment();
    void paymentPrintedWithoutRegister();
    void fiscalFailuresAreLogged();
    void repeats();
    void repeatCheckFailure();

private:
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<CashWorker> m_wrk;
};

void TestSqliteWrkFiscal::init()
{
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    m_db->clearLog();
}

void TestSqliteWrkFiscal::cleanup()
{
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
}

void TestSqliteWrkFiscal::fiscalNumbersPerPayment()
{
    QVERIFY(m_wrk->addFiscalPayment(12, 3, 7, 154));
    QCOMPARE(m_db->value("base", "SELECT ptId, userId, sessionNumber, documentNumber, typeof(documentNumber) "
                                 "FROM fiscalPayment"),
             QStringLiteral("12|3|7|154|integer"));
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList(DbFixture::message("virtual bool SQLiteWrk::addFiscalPayment(qlonglong, qint32, qint32, qint32)",
                                            insertStatement)));

    qint32 session = -1;
    qint32 document = -1;
    QVERIFY(m_wrk->getFiscalPayment(12, 3, session, document));
    QCOMPARE(session, 7);
    QCOMPARE(document, 154);
    // The operator is part of the key; -1 is no one in particular here.
    for (const qint32 userId : {4, -1}) {
        QVERIFY(!m_wrk->getFiscalPayment(12, userId, session, document));
        QCOMPARE(session, 0);
        QCOMPARE(document, 0);
    }
}

void TestSqliteWrkFiscal::paymentPrintedWithoutRegister()
{
    QVERIFY(m_wrk->pay("prv", 100, 3) > 0);
    qint32 session = 5;
    qint32 document = 5;
    m_db->clearLog();
    QVERIFY(!m_wrk->getFiscalPayment(1, 3, session, document));
    QCOMPARE(session, 0);
    QCOMPARE(document, 0);
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkFiscal::fiscalFailuresAreLogged()
{
    QVERIFY(m_db->exec("base", "DROP TABLE fiscalPayment"));
    QVERIFY(!m_wrk->addFiscalPayment(12, 3, 7, 154));
    qint32 session = 9;
    qint32 document = 9;
    QVERIFY(!m_wrk->getFiscalPayment(12, 3, session, document));
    QCOMPARE(session, 0);
    QCOMPARE(document, 0);

    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith(DbFixture::message(
                 "virtual bool SQLiteWrk::addFiscalPayment(qlonglong, qint32, qint32, qint32)", "\"no such table")),
             qPrintable(errors.at(0)));
    QVERIFY(errors.at(0).endsWith("\"\n" + insertStatement));
    QVERIFY2(errors.at(1).startsWith(DbFixture::message(
                 "virtual bool SQLiteWrk::getFiscalPayment(qlonglong, qint32, qint32&, qint32&)", "\"no such table")),
             qPrintable(errors.at(1)));
    QVERIFY(errors.at(1).endsWith(
        "\"\nSELECT sessionNumber, documentNumber FROM fiscalPayment WHERE ptId=? AND userId=?"));
}

void TestSqliteWrkFiscal::repeats()
{
    QCOMPARE(m_wrk->pay("prv", 100, 3), 1LL);
    QCOMPARE(m_wrk->pay("prv", 60, 3), 2LL);
    QCOMPARE(m_wrk->pay("prv", 70, 4), 1LL);
    QVERIFY(!m_wrk->isRepayed(1, 3));

    // A repeat of payment 1 of operator 3, stored by operator 4.
    QCOMPARE(m_wrk->pay("prv", 100, 4, 0, {}, 1, 3), 2LL);
    QVERIFY(m_wrk->isRepayed(1, 3));
    // Neither the repeat itself, nor the same number of another operator.
    QVERIFY(!m_wrk->isRepayed(2, 4));
    QVERIFY(!m_wrk->isRepayed(1, 4));
    QVERIFY(!m_wrk->isRepayed(2, 3));
    m_db->clearLog();
    QVERIFY(!m_wrk->isRepayed(99, 3));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkFiscal::repeatCheckFailure()
{
    QVERIFY(m_db->exec("base", "DROP TABLE repay"));
    QVERIFY(!m_wrk->isRepayed(1, 3));
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
    QVERIFY2(m_db->messages(Log4Qt::Level::ERROR_INT)
                 .first()
                 .startsWith(DbFixture::message("virtual bool SQLiteWrk::isRepayed(qlonglong, qint32)",
                                                "Error checking repay: error in query 'SELECT ptId FROM repay WHERE "
                                                "parentPtId=? AND parentUserId=? LIMIT 1': no such table")),
             qPrintable(m_db->messages(Log4Qt::Level::ERROR_INT).first()));
}

QTEST_GUILESS_MAIN(TestSqliteWrkFiscal)
#include "tst_sqlitewrkfiscal.moc"
