/*
 * Tests the writing side of the payment store: how a payment gets its number, how its amounts are
 * rounded, what text goes into its columns and which cash movement comes with it. Payments are
 * stored through the worker, and the result is checked both in the raw rows and through the
 * readers that hand payments to the rest of the program. Several tests make one step of the store
 * fail and check that neither payment, cash nor repeat stays behind. init() starts each test with
 * operator 5 active and no payments stored. The last test reopens the files with a new worker.
 */
#include "dbfixture.h"
#include "paymentworker.h"
#include "workerfixture.h"

#include <common/enumkeys.h>
#include <gatewire/paymentstatus.h>

#include <QDomDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace PaymentSamples;

namespace {

// The function name as it stands in the log. The test of the refused cash compares a whole line,
// so this text has to follow each change of the parameters of addPayment. It is the long form that
// logs, even when a payment is stored as a record.
const char *addPaymentSignature =
    "virtual qlonglong SQLiteWrk::addPayment(Provider, FieldShortInfoList, qreal, qreal, qint32, bool, "
    "PaymentStateCode::CodeId, PaymentResultCode::CodeId, bool, QString, qlonglong, qint32)";

// A text column as stored, line breaks included.
QString storedText(const DbFixture &db, const QString &column, qlonglong ptId, qint32 userId)
{
    // The hex form has no line breaks or other special characters, so the text passes unchanged
    // through the fixture's way of reading values. A NULL column gives an empty hex text and so
    // reads the same as an empty one.
    const QString hex = db.value(QStringLiteral("base"),
                                 QStringLiteral("SELECT hex(%1) FROM payTransaction WHERE ptId=%2 AND userId=%3")
                                     .arg(column)
                                     .arg(ptId)
                                     .arg(userId));
    return QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
}

// The XML text with the attributes of each start tag in name order: the
// order of attributes carries no meaning.
QString sortedAttributes(const QString &xml)
{
    // Matches start tags and empty-element tags whose attributes stand in double quotes. An end
    // tag does not match because of its leading slash, and a tag written otherwise is copied
    // unchanged. For example <f b="2" a="1"/> becomes <f a="1" b="2"/>.
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z_]+)((?:\\s+[A-Za-z_]+=\"[^\"]*\")*)(/?)>"));
    static const QRegularExpression attribute(QStringLiteral("[A-Za-z_]+=\"[^\"]*\""));
    QString result;
    int from = 0;
    QRegularExpressionMatchIterator tags = tag.globalMatch(xml);
    while (tags.hasNext()) {
        const QRegularExpressionMatch match = tags.next();
        QStringList attributes;
        QRegularExpressionMatchIterator it = attribute.globalMatch(match.captured(2));
        while (it.hasNext())
            attributes.append(it.next().captured(0));
        attributes.sort();
        // Copies what lies between the previous tag and this one as it is, so that differences in
        // text or line breaks still show in a comparison.
        result += xml.mid(from, match.capturedStart() - from) + QLatin1Char('<') + match.captured(1);
        for (const QString &text : attributes)
            result += QLatin1Char(' ') + text;
        result += match.captured(3) + QLatin1Char('>');
        from = match.capturedEnd();
    }
    // The rest after the last tag; a text without tags comes back whole.
    return result + xml.mid(from);
}

// A successful answer to a check, with the parameters that end up in the attributes column. The
// server number is left at its default, and a test that needs one sets it.
PaymentStatus statusWithParameters(qlonglong ptId, const AttributeList &parameters)
{
    PaymentStatus status;
    status.ptId = ptId;
    status.state.code = PaymentStateCode::PsChecked;
    status.result.code = PaymentResultCode::Success;
    status.result.fatal = false;
    status.parameters = parameters;
    return status;
}

} // namespace

class TestSqliteWrkPayments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberingPerOperator();
    void updateMaxIdReservesNumbers();
    void failedNumberReadFailsTheStore();
    void amountsAreRoundedBeforeTheDifference();
    void dataColumnShape();
    void dataReadersPassOverOtherChildren();
    void cashOfStoredPayments_data();
    void cashOfStoredPayments();
    void refusedCashFailsTheStore();
    void refusedRepeatMarkFailsTheStore();
    void recordFormCopiesCheckAttributes();
    void attributesOfMissingOrEmptyRows();
    void priorityOfTheProvider();
    void everythingSurvivesAReopen();

private:
    // Works on a copy, so a sample can be stored several times. The result is the new number, or
    // -1 when the store failed.
    qlonglong store(Payment payment) { return m_wrk->addPayment(payment); }
    // One text for the whole cash box: id, amount, direction, payment, operator and balance for
    // each row, rows joined by ";". Ordered by id, so the balances can be followed from one
    // movement to the next.
    QString cashRows() const
    {
        return m_db->rows(QStringLiteral("base"),
                          QStringLiteral("SELECT id, printf('%.2f', amount), toBox, ptId, userId, "
                                         "printf('%.2f', balance) FROM cashbox ORDER BY id"))
            .join(QLatin1Char(';'));
    }

    // The worker is declared after the fixture and therefore destroyed before it, while the
    // databases it uses still exist.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<PaymentWorker> m_wrk;
};

void TestSqliteWrkPayments::init()
{
    WorkerFixture::open(m_db, m_wrk, 5);
}

void TestSqliteWrkPayments::cleanup()
{
    WorkerFixture::close(m_db, m_wrk);
}

void TestSqliteWrkPayments::numberingPerOperator()
{
    // Without rows the highest number is 0, which makes 1 the first number given.
    QCOMPARE(m_wrk->getMaxPaymentId(-1), 0LL);
    QCOMPARE(store(payment(5)), 1LL);
    QCOMPARE(store(payment(5)), 2LL);
    QCOMPARE(m_wrk->getMaxPaymentId(-1), 2LL);

    // Stored for operator 7 while 5 is active: numbered from 7's own rows.
    QCOMPARE(store(payment(7)), 1LL);
    // Operator -1 is replaced by the active one before the number is chosen: the payment becomes
    // 5/3 and is stored under 5, as the rows below show.
    QCOMPARE(store(payment(-1)), 3LL);
    QCOMPARE(m_wrk->getMaxPaymentId(7), 1LL);
    QCOMPARE(m_db->rows("base", "SELECT userId, ptId FROM payTransaction ORDER BY userId, ptId"),
             QStringList({"5|1", "5|2", "5|3", "7|1"}));

    // The pair is a unique key of the table.
    QVERIFY(!m_db->exec("base", "INSERT INTO payTransaction (ptId, userId) VALUES (1, 7)"));
}

void TestSqliteWrkPayments::updateMaxIdReservesNumbers()
{
    // Each call writes one service row with the given number, so the next payment follows the
    // highest of them: after 20 and 500 comes 501.
    QVERIFY(m_wrk->updateMaxId(20, -1));
    QVERIFY(m_wrk->updateMaxId(500, -1));
    // Adding 0 turns the amounts into numbers, so a zero counts as zero however it is stored. Both
    // times are compared within the row, as the test does not know the clock time.
    QCOMPARE(m_db->rows("base", "SELECT ptId, stateId, data, providerId, toPay + 0 = 0, onlyCheck, commission + 0 = 0, "
                                "userId, serverPtId, payResultCode, hash, comment, postDate = stateUpdate "
                                "FROM payTransaction ORDER BY ptId"),
             QStringList({"20|PsComplete||____|1|0|1|5|0|Success||this is service transaction|1",
                          "500|PsComplete||____|1|0|1|5|0|Success||this is service transaction|1"}));
    QCOMPARE(store(payment(5)), 501LL);

    // Numbers the operator already has: nothing written.
    QVERIFY(m_wrk->updateMaxId(10, 5));
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payTransaction"), QString("3"));

    // Another operator's numbering is its own.
    QVERIFY(m_wrk->updateMaxId(10, 7));
    QCOMPARE(store(payment(7)), 11LL);

    // Service rows are never polled nor listed.
    QList<Payment> due;
    // The two are 5/501 and 7/11. The three service rows are PsComplete, not check-only and
    // without a hash, and neither the polling nor the search by that very status may return them.
    QCOMPARE(m_wrk->getPayments(due, 0, 0), 2);
    QList<PaymentStateCode::CodeId> complete{PaymentStateCode::PsComplete};
    QVERIFY(m_wrk->findPaymentByStatus(complete, true, 0).isEmpty());
}

void TestSqliteWrkPayments::failedNumberReadFailsTheStore()
{
    // The view below relies on this payment having number 1: -9223372036854775807 - 1 is the
    // smallest 64-bit integer, and abs() of it raises an error in SQLite. Another number would be
    // read without one.
    QCOMPARE(store(payment(5)), 1LL);
    // The payments table becomes a view whose numbers cannot be read (abs of
    // the smallest integer overflows) and that takes no rows.
    QVERIFY(m_db->exec("base", "ALTER TABLE payTransaction RENAME TO payStored; "
                               "CREATE VIEW payTransaction AS SELECT abs(-9223372036854775807 - ptId) AS ptId, "
                               "stateId, data, attributes, postDate, stateUpdate, providerId, toPay, onlyCheck, "
                               "commission, userId, serverPtId, payResultCode, dealerToPay, dealerCommission, hash, "
                               "comment, errorMsg, fatalError FROM payStored;"));
    m_db->clearLog();

    QCOMPARE(store(payment(5)), -1LL);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    // A single error shows that the store stopped at the number. Had it gone on, the insert into
    // the view would have failed and been logged as well.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains("Error find max id: error in query 'SELECT coalesce(MAX(ptId),0) FROM "
                                     "payTransaction WHERE userId=5': integer overflow"),
             qPrintable(errors.first()));
    // One payment and one cash row are those of the first store, so the failed one left nothing.
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payStored"), QString("1"));
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM cashbox"), QString("1"));
}

void TestSqliteWrkPayments::amountsAreRoundedBeforeTheDifference()
{
    // The dealer amounts are multiplied first and rounded afterwards: 100.456 * 2 = 200.912 gives
    // 200.91, whereas the rounded 100.46 would have given 200.92. The commission goes from 1.234
    // to 2.468 and so to 2.47.
    m_wrk->setDealerRate("mts", 2.0);
    Payment odd = payment(5);
    odd.amount = 100.456;
    odd.commission = 1.234;
    const qlonglong ptId = store(odd);
    QCOMPARE(ptId, 1LL);

    // 100.46 - 1.23, not the rounded 99.222; dealer: 200.91 - 2.47.
    QCOMPARE(m_db->rows("base", "SELECT printf('%.2f|%.2f|%.2f|%.2f', toPay, commission, dealerToPay, "
                                "dealerCommission) FROM payTransaction"),
             QStringList("99.23|1.23|198.44|2.47"));
    const FindedPayment found = m_wrk->findPaymentById(ptId, 5);
    QCOMPARE(found.toPay, 99.23);
    QCOMPARE(found.commission, 1.23);
    QCOMPARE(found.dealerToPay, 198.44);
    QCOMPARE(found.dealerCommission, 2.47);

    // The cash of a real payment is the amount in the dealer currency.
    QCOMPARE(cashRows(), QString("1|200.91|1|1|5|200.91"));
}

void TestSqliteWrkPayments::dataColumnShape()
{
    Provider to = provider();
    // Spaces are put around every part to show which ones are trimmed: names and values are, types
    // and captions keep theirs.
    to.fields.clear();
    to.fields.append(field("  account ", "  9161234567  ", " number "));
    to.fields.append(field("name", "Иванов & <Сын>"));
    Payment stored = payment(5, PaymentStateCode::PsPrepared, false, to);
    stored.serviceFields.append(serviceField(" providerTitle ", " МТС ", " hidden ", " Title "));

    const qlonglong ptId = store(stored);
    // The attributes are sorted on both sides since their order may differ. In the text & and <
    // are escaped while > stays as it is, and the field given without a type is stored as "text".
    QCOMPARE(sortedAttributes(storedText(*m_db, "data", ptId, 5)),
             sortedAttributes("<data>\n"
                     " <field name=\"account\" type=\" number \">9161234567</field>\n"
                     " <field name=\"name\" type=\"text\">Иванов &amp; &lt;Сын></field>\n"
                     " <service_field name=\"providerTitle\" type=\" hidden \" caption=\" Title \">МТС</service_field>\n"
                     "</data>\n"));
    QCOMPARE(storedText(*m_db, "attributes", ptId, 5), QString());

    // A payment without fields keeps the bare root.
    Payment bare = payment(5);
    bare.provider.fields.clear();
    QCOMPARE(storedText(*m_db, "data", store(bare), 5), QString("<data/>\n"));
}

void TestSqliteWrkPayments::dataReadersPassOverOtherChildren()
{
    // The added elements are near misses: a name with a capital letter, another name, and a real
    // field one level too deep. Names are compared with case, and only direct children of the root
    // count.
    Payment stored = payment(5);
    stored.serviceFields.append(serviceField("note", "n1"));
    const qlonglong ptId = store(stored);
    QVERIFY(PaymentWorker::run(
        "UPDATE payTransaction SET data=replace(data, '</data>', "
        "' <Field name=\"x\" type=\"t\">1</Field>\n <other name=\"y\">2</other>\n <group><field name=\"z\">3</field>"
        "</group>\n</data>')"));

    // The column text has changed, but the fields read from it have not, and the payment is still
    // found.
    const FindedPayment found = m_wrk->findPaymentById(ptId, 5);
    QCOMPARE(found.fields.size(), 1);
    QCOMPARE(found.fields.first().name, QString("account"));
    QCOMPARE(found.serviceFields.size(), 1);
    QCOMPARE(found.serviceFields.first().value, QString("n1"));

    QList<Payment> due;
    // getPayments turns the same column into a Payment for sending and must pass over the same
    // elements as the lookup does.
    QCOMPARE(m_wrk->getPayments(due, 0, 5), 1);
    QCOMPARE(due.first().provider.fields.size(), 1);
    QCOMPARE(due.first().serviceFields.size(), 1);
}

void TestSqliteWrkPayments::cashOfStoredPayments_data()
{
    // The first two columns after onlyCheck describe the parent given to payment 2; the rest are
    // the rows expected afterwards in repay, the cash box and the payments.
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<qlonglong>("parentPtId");
    QTest::addColumn<int>("parentUserId");
    QTest::addColumn<QString>("repay");
    QTest::addColumn<QString>("cash");
    // Each payment's number and whether a later one repeats it.
    QTest::addColumn<QString>("repeated");

    // The real payment stored last is number 2; number 1 is its parent.
    QTest::newRow("real payment") << false << 0LL << 0 << "" << "1|100.00|1|1|5|100.00;2|100.00|1|2|5|200.00"
                                  << "1|0;2|0";
    // A check moves no money, so the cash box still holds the first payment only.
    QTest::newRow("check-only") << true << 0LL << 0 << "" << "1|100.00|1|1|5|100.00" << "1|0;2|0";
    // The money came in with payment 1, so its repeat adds no cash. The repay row names the repeat
    // first and its parent second: 2|5 repeats 1|5.
    QTest::newRow("repeat") << false << 1LL << 5 << "2|5|1|5" << "1|100.00|1|1|5|100.00" << "1|1;2|0";
    // Half a parent is not a repeat: without the operator there is no repay row and no mark on
    // payment 1. The parent number alone is still enough to keep the cash from being taken in
    // again.
    QTest::newRow("parent without operator") << false << 1LL << 0 << "" << "1|100.00|1|1|5|100.00" << "1|0;2|0";
}

void TestSqliteWrkPayments::cashOfStoredPayments()
{
    QFETCH(bool, onlyCheck);
    QFETCH(qlonglong, parentPtId);
    QFETCH(int, parentUserId);

    QCOMPARE(store(payment(5)), 1LL);
    Payment next = payment(5, PaymentStateCode::PsPrepared, onlyCheck);
    next.parentPtId = parentPtId;
    next.parentUserId = parentUserId;
    QCOMPARE(store(next), 2LL);

    // QTEST compares with the data column of the given name. The rows are read with SELECT *, so
    // the order of the columns in the table is part of the expectation.
    QTEST(m_db->rows("base", "SELECT * FROM repay").join(QLatin1Char(';')), "repay");
    QTEST(cashRows(), "cash");
    QTEST(m_db->rows("base", "SELECT ptId, repeated FROM payTransaction ORDER BY ptId").join(QLatin1Char(';')),
          "repeated");
    const FindedPayment found = m_wrk->findPaymentById(2, 5);
    // The lookup takes the parent from repay, so a parent number given without an operator is not
    // stored and reads as 0.
    QCOMPARE(found.parentPtId, parentUserId ? parentPtId : 0LL);
    QCOMPARE(found.parentUserId, parentUserId);
    QCOMPARE(found.onlyCheck, onlyCheck);
}

void TestSqliteWrkPayments::refusedCashFailsTheStore()
{
    // A money transfer paid out takes the transfer's amount out of the box;
    // the box holds 100 only.
    m_wrk->setSchemes("grant", {"grantmoneytransfer"});
    // Brings in the 100 the box holds. The pay-out of 1234.57 is more than that, and a movement
    // that cannot be covered is refused.
    QCOMPARE(store(payment(5)), 1LL);
    Payment payout = payment(5, PaymentStateCode::PsPrepared, false, provider("grant"));
    payout.serviceFields.append(serviceField("amount", "1234.567"));
    m_db->clearLog();

    // The payment row must not outlive its refused cash movement: the table and the box are as
    // before, and the log names the number 2 that the payment would have had.
    QCOMPARE(store(payout), -1LL);
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payTransaction"), QString("1"));
    QCOMPARE(cashRows(), QString("1|100.00|1|1|5|100.00"));
    QVERIFY(m_db->lines().contains(
        DbFixture::message(addPaymentSignature, "Error add payment: cash movement refused for payment 2 of user 5")));

    // With the cash in the box the same pay-out is stored, and its own
    // amount leaves the box.
    QVERIFY(m_wrk->registerCashOperation(2000, true, 0, 0, 0, 5) > 0);
    QCOMPARE(store(payout), 2LL);
    QCOMPARE(m_db->value("base", "SELECT printf('%.2f|%d|%.2f', amount, toBox, balance) FROM cashbox WHERE ptId=2"),
             QString("1234.57|0|865.43"));
}

void TestSqliteWrkPayments::refusedRepeatMarkFailsTheStore()
{
    // A refused payment whose cash is still owed to the customer. A stored repeat would use that
    // money, so the two must not exist side by side by accident.
    QCOMPARE(store(payment(5, PaymentStateCode::PsPayError)), 1LL);
    QVERIFY(m_db->exec("base", "CREATE TRIGGER refuse_mark BEFORE UPDATE OF repeated ON payTransaction "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    Payment repeat = payment(5);
    repeat.parentPtId = 1;
    repeat.parentUserId = 5;

    // A repeat whose parent would still read as not repeated is not stored.
    QCOMPARE(store(repeat), -1LL);
    // The mark on the parent belongs to the same unit of work as the row of the repeat and its
    // entry in repay; when the mark fails, the other two are undone.
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payTransaction"), QString("1"));
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM repay"), QString("0"));
    // Payment 1 can still be repeated or paid back, since no repeat has taken its money.
    QVERIFY(!m_wrk->isRepayed(1, 5));
    QVERIFY(m_wrk->isRefusedCashOwed(1, 5));
}

void TestSqliteWrkPayments::recordFormCopiesCheckAttributes()
{
    Payment record = payment(5, PaymentStateCode::PsPrepared, true);
    const qlonglong checkPtId = m_wrk->addPayment(record);
    QCOMPARE(checkPtId, 1LL);
    // The record form leaves a record without a number at 0.
    QCOMPARE(record.ptId, 0LL);

    // Gives the check attributes to copy; a payment just stored has none.
    QList<PaymentStatus> answers{statusWithParameters(checkPtId, {Attribute("code", "42"), Attribute("name", "A")})};
    QVERIFY(m_wrk->processPaymentStatuses(answers, 5));

    // Stored again as a real payment: the new row takes the check's answer.
    record.ptId = checkPtId;
    record.onlyCheck = false;
    record.stateId = PaymentStateCode::PsChecked;
    QCOMPARE(m_wrk->addPayment(record), 2LL);
    QCOMPARE(record.ptId, 2LL);
    // Compares the raw text, so the copy must match to the last character and not just in the
    // parameters read from it.
    QCOMPARE(storedText(*m_db, "attributes", 2, 5), storedText(*m_db, "attributes", 1, 5));
    const AttributeList attributes = m_wrk->getAttributesById(2, 5);
    QCOMPARE(attributes.size(), 2);
    QCOMPARE(attributes.at(0).name, QString("code"));
    QCOMPARE(attributes.at(0).value, QString("42"));
    QCOMPARE(m_db->value("base", "SELECT payResultCode || '|' || stateId FROM payTransaction WHERE ptId=2"),
             QString("Success|PsChecked"));
}

void TestSqliteWrkPayments::attributesOfMissingOrEmptyRows()
{
    const qlonglong ptId = store(payment(5));
    m_db->clearLog();
    // A row without attributes and a missing row both give an empty list, and neither counts as an
    // error worth logging.
    QVERIFY(m_wrk->getAttributesById(ptId, 5).isEmpty());
    QVERIFY(m_wrk->getAttributesById(99, 5).isEmpty());
    QVERIFY(m_db->lines().isEmpty());

    // Every parameter below the root, in document order, trimmed; any
    // negative operator is the active one.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET attributes=?",
                               {"<parameters><parameter name=' a '> 1 </parameter><x><parameter name='b'>2"
                                "</parameter></x></parameters>"}));
    // The parameter "b" lies inside another element and is found all the same, unlike a nested
    // field in the data column, which the readers pass over.
    const AttributeList attributes = m_wrk->getAttributesById(ptId, -3);
    QCOMPARE(attributes.size(), 2);
    QCOMPARE(attributes.at(0).name, QString("a"));
    QCOMPARE(attributes.at(0).value, QString("1"));
    QCOMPARE(attributes.at(1).name, QString("b"));

    // Text that does not parse gives an empty list, not the part read before the break.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET attributes='<parameters><broken'"));
    QVERIFY(m_wrk->getAttributesById(ptId, 5).isEmpty());
}

void TestSqliteWrkPayments::priorityOfTheProvider()
{
    // Both operators start at the same priority, so the result shows that storing a payment raises
    // the counter of its own operator, from 3 to 4, and leaves the other alone.
    QVERIFY(m_db->exec("static", "INSERT INTO prvUser (userId, providerId, priority) VALUES (5, 'mts', 3), "
                                 "(7, 'mts', 3)"));
    QCOMPARE(store(payment(5)), 1LL);
    QCOMPARE(m_db->rows("static", "SELECT userId, priority FROM prvUser ORDER BY userId"),
             QStringList({"5|4", "7|3"}));

    // The use counter is best effort: the payment stands without it.
    QVERIFY(m_db->exec("static", "DROP TABLE prvUser"));
    m_db->clearLog();
    // The failed update is logged once, and the payment still gets its number.
    QCOMPARE(store(payment(5)), 2LL);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains("Error update priorety for provider mts and user 5: \""));
}

void TestSqliteWrkPayments::everythingSurvivesAReopen()
{
    m_wrk->setDealerRate("mts", 1.5);
    Provider to = provider();
    // Values that are easily damaged on the way through XML: line breaks with a carriage return,
    // quotes, markup signs, a tab inside the type, and an empty value.
    to.fields.append(field("address", "Москва,\r\n ул. Тверская \"1\" <2> & 'x'", "te\txt"));
    to.fields.append(field("empty", ""));
    // U+001D is a control character that XML 1.0 does not allow, not even as a character
    // reference. It must still come back in the value.
    to.fields.append(field("code", QStringLiteral("gs") + QChar(0x1d) + QStringLiteral("01")));
    Payment stored = payment(5, PaymentStateCode::PsPrepared, false, to);
    stored.amount = 1234.5;
    stored.commission = 0.1;
    stored.comment = "комментарий\nвторая строка";
    stored.serviceFields.append(serviceField("card", " 4111 ", "number", "Карта\tномер"));
    const qlonglong ptId = store(stored);
    QCOMPARE(ptId, 1LL);
    QList<PaymentStatus> answers{statusWithParameters(ptId, {Attribute("receipt", "Чек №1\n<b>"), Attribute("x", "")})};
    // This is 2^53 + 1, the first whole number a double cannot hold. Passed through one anywhere,
    // it would come back ending in 992.
    answers.first().serverPtId = 9007199254740993LL;
    QVERIFY(m_wrk->processPaymentStatuses(answers, 5));

    // Hash and times are made by the store and unknown to the test, so they are taken from a read
    // before the reopening.
    const FindedPayment before = m_wrk->findPaymentById(ptId, 5);
    QCOMPARE(before.ptId, ptId);
    m_wrk->disconnectDB();
    // A new worker has nothing left in memory, so what is read next comes from the files. It has
    // no dealer rate set either: the dealer amounts must be those stored in the row.
    m_wrk.reset(new PaymentWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));

    const FindedPayment after = m_wrk->findPaymentById(ptId, 5);
    QCOMPARE(after.ptId, ptId);
    QCOMPARE(after.serverPtId, 9007199254740993LL);
    QCOMPARE(after.providerId, QString("mts"));
    QCOMPARE(after.fields.size(), 4);
    // Names, types and values are compared with the original fields, tab and line breaks included.
    // Captions are expected empty, as the data column holds none for ordinary fields.
    for (int i = 0; i < to.fields.size(); ++i) {
        QCOMPARE(after.fields.at(i).name, to.fields.at(i).name);
        QCOMPARE(after.fields.at(i).type, to.fields.at(i).type);
        QCOMPARE(after.fields.at(i).value, to.fields.at(i).value);
        QCOMPARE(after.fields.at(i).caption, QString());
    }
    QCOMPARE(after.serviceFields.size(), 1);
    QCOMPARE(after.serviceFields.first().value, QString("4111"));
    QCOMPARE(after.serviceFields.first().caption, QString("Карта\tномер"));
    QCOMPARE(after.attributes.size(), 2);
    QCOMPARE(after.attributes.first().value, QString("Чек №1\n<b>"));
    // Compared as text with two decimals, so binary fractions do not matter. At a rate of 1.5 the
    // amount is 1851.75 and the commission 0.15, which leaves 1851.60.
    QCOMPARE(Utillity::toPlainAmountText(after.toPay), QString("1234.40"));
    QCOMPARE(Utillity::toPlainAmountText(after.commission), QString("0.10"));
    QCOMPARE(Utillity::toPlainAmountText(after.dealerToPay), QString("1851.60"));
    QCOMPARE(Utillity::toPlainAmountText(after.dealerCommission), QString("0.15"));
    QCOMPARE(after.comment, stored.comment);
    QCOMPARE(after.hash, before.hash);
    QCOMPARE(after.postDate, before.postDate);
    QCOMPARE(after.stateUpdate, before.stateUpdate);
    QCOMPARE(after.stateId, PaymentStateCode::PsChecked);
    QCOMPARE(after.payResultCode, PaymentResultCode::Success);
    QCOMPARE(m_db->value("base", "SELECT printf('%.2f|%.2f|%.2f|%.2f', toPay, commission, dealerToPay, "
                                 "dealerCommission) FROM payTransaction"),
             QString("1234.40|0.10|1851.60|0.15"));

    // The handler reads the same payment, hash checked.
    m_wrk->setActiveUser(5);
    QVERIFY(m_wrk->resetPayments({}, 5));
    QList<Payment> due;
    QCOMPARE(m_wrk->getPayments(due, 0, 5), 1);
    // The row holds no amount of its own; 1234.5 is put together again from 1234.40 to pay and
    // 0.10 commission.
    QCOMPARE(due.first().amount, 1234.5);
    QCOMPARE(due.first().provider.fields.at(1).value, to.fields.at(1).value);
    QCOMPARE(due.first().provider.fields.at(3).value, to.fields.at(3).value);
}

// Gives the test a main() without GUI; the .moc include supplies the meta-object of the class
// defined above.
QTEST_GUILESS_MAIN(TestSqliteWrkPayments)
#include "tst_sqlitewrkpayments.moc"
