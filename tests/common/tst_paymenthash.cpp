/*
 * Walks a payment through storage and back and checks its hash at the end. store() plays the
 * writer: it turns a Payment into a StoredRow of texts and hashes the values it rounded.
 * readPayment() and readFinded() play two readers that rebuild different records from the same
 * row, and Utillity::paymentHashIsTrue() must accept both. changesBreakTheHash() then alters the
 * row a little at a time and expects a refusal.
 */
#include <common/utillity.h>

#include <QDomDocument>
#include <QtTest>

// The payment hash must check again on a payment read back from the form in
// which it is stored: amounts as two-decimal texts (to-pay and commission),
// the time as "yyyy-MM-dd hh:mm:ss", the entered fields in the XML of the
// data column (names and values trimmed, types as they are).
namespace {

// Used for writing and for reading, so the two cannot drift apart. It has no milliseconds.
const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The total is not kept: it is the sum of toPay and commission. Amounts and time are texts here,
// so whatever precision the text drops is really lost to the readers.
struct StoredRow {
    qint64 ptId = 0;
    qint32 userId = 0;
    QString providerId;
    QString data;
    QString toPay;
    QString commission;
    QString postDate;
    QString hash;
};

QString dataToXml(const FieldList &fields)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("data");
    doc.appendChild(root);
    for (const Field &field : fields) {
        QDomElement element = doc.createElement("field");
        // Name and value are trimmed but the type is not. The hash is taken from the untrimmed
        // fields in store(), so it has to ignore the same blanks, or a payment with " account "
        // would fail after reading.
        element.setAttribute("name", field.name.trimmed());
        element.setAttribute("type", field.type);
        element.appendChild(doc.createTextNode(field.value.trimmed()));
        root.appendChild(element);
    }
    return doc.toString(1);
}

FieldShortInfoList dataFromXml(const QString &text)
{
    FieldShortInfoList fields;
    QDomDocument doc;
    doc.setContent(text);
    for (QDomElement e = doc.documentElement().firstChildElement("field"); !e.isNull();
         e = e.nextSiblingElement("field")) {
        FieldShortInfo field;
        field.name = e.attribute("name");
        field.type = e.attribute("type");
        field.value = e.text();
        fields << field;
    }
    return fields;
}

// What storing a payment does: rounds, takes the time once, hashes.
StoredRow store(const Payment &payment, const QDateTime &now)
{
    // Each amount is rounded before the difference is taken. For 100.456 and 1.234 that gives
    // 100.46 and 1.23, so toPay is "99.23" and the reader's sum is 100.46 again. A difference of
    // the raw values would be stored as "99.22", the sum would be 100.45, and the hash would no
    // longer fit.
    const double a = Utillity::roundOur(payment.amount, 2);
    const double c = Utillity::roundOur(payment.commission, 2);
    StoredRow row;
    row.ptId = payment.ptId;
    row.userId = payment.userId;
    row.providerId = payment.provider.providerId;
    row.data = dataToXml(payment.provider.fields);
    row.toPay = QString::number(a - c, 'f', 2);
    row.commission = QString::number(c, 'f', 2);
    row.postDate = now.toString(timeFormat);
    // The hash gets the time with its milliseconds, while postDate above has dropped them, so the
    // hash must count whole seconds.
    row.hash = Utillity::getPaymentHash(payment.ptId, payment.provider, a, c, payment.userId, now);
    return row;
}

// A Payment gets no posting time here, so the caller has to hand the time to paymentHashIsTrue()
// separately.
Payment readPayment(const StoredRow &row)
{
    Payment payment;
    payment.ptId = row.ptId;
    payment.userId = row.userId;
    payment.provider.providerId = row.providerId;
    for (const FieldShortInfo &info : dataFromXml(row.data)) {
        Field field;
        field.name = info.name;
        field.type = info.type;
        field.value = info.value;
        payment.provider.appendField(field);
    }
    // Adding two parsed doubles can differ from the original total in the last bits, and the hash
    // must not depend on those.
    payment.amount = row.toPay.toDouble() + row.commission.toDouble();
    payment.commission = row.commission.toDouble();
    payment.hash = row.hash;
    return payment;
}

// This record carries its own posting time and keeps toPay apart from the commission, so its hash
// is checked without further arguments.
FindedPayment readFinded(const StoredRow &row)
{
    FindedPayment payment;
    payment.ptId = row.ptId;
    payment.userId = row.userId;
    payment.providerId = row.providerId;
    payment.fields = dataFromXml(row.data);
    payment.toPay = row.toPay.toDouble();
    payment.commission = row.commission.toDouble();
    payment.postDate = QDateTime::fromString(row.postDate, timeFormat);
    payment.hash = row.hash;
    return payment;
}

Field makeField(const QString &name, const QString &type, const QString &value)
{
    Field field;
    field.name = name;
    field.type = type;
    field.value = value;
    return field;
}

} // namespace

class TestPaymentHash : public QObject
{
    Q_OBJECT

private slots:
    void roundTripThroughText_data();
    void roundTripThroughText();
    void changesBreakTheHash();
};

void TestPaymentHash::roundTripThroughText_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("commission");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");

    QTest::newRow("plain") << 100.0 << 0.0 << "9001234567" << "number";
    QTest::newRow("cents") << 19.99 << 0.29 << "9001234567" << "number";
    QTest::newRow("rounded on store") << 100.456 << 1.234 << "9001234567" << "number";
    // Neither value can be held exactly as a double, so which way it rounds is up to roundOur().
    // The row and the hash must share that one result.
    QTest::newRow("half cents") << 0.285 << 0.015 << "1" << "text";
    QTest::newRow("large") << 1234567.89 << 12345.67 << "x" << "text";
    QTest::newRow("blanks around the value") << 10.0 << 1.0 << "  42  " << "number";
    QTest::newRow("blanks in the type") << 10.0 << 1.0 << "42" << " number ";
    // An XML reader turns a literal "\r\n" into "\n", so a line break is a value that could come
    // back changed.
    QTest::newRow("line breaks") << 10.0 << 1.0 << "first\r\nsecond" << "text";
    QTest::newRow("markup and unicode") << 10.0 << 1.0 << QString::fromUtf8("<b>\"Мир\" & 'ёж'</b>") << "text";
    QTest::newRow("empty value") << 10.0 << 1.0 << "" << "text";
}

void TestPaymentHash::roundTripThroughText()
{
    QFETCH(double, amount);
    QFETCH(double, commission);
    QFETCH(QString, value);
    QFETCH(QString, type);

    Payment payment;
    payment.ptId = 501;
    payment.userId = 17;
    payment.amount = amount;
    payment.commission = commission;
    payment.provider.providerId = "mts";
    payment.provider.appendField(makeField(" account ", type, value));
    payment.provider.appendField(makeField("comment", "text", "second field"));

    // The store time carries milliseconds; the stored text has whole seconds.
    const QDateTime now = QDateTime::fromString("2024-03-05 14:07:09.873", "yyyy-MM-dd hh:mm:ss.zzz");
    QVERIFY(now.isValid());
    const StoredRow row = store(payment, now);
    QCOMPARE(row.hash.size(), 64);

    // Taken from the stored text and not from now, as a reader of the row would have it.
    const QDateTime postDate = QDateTime::fromString(row.postDate, timeFormat);
    QVERIFY(Utillity::paymentHashIsTrue(readPayment(row), postDate));
    QVERIFY(Utillity::paymentHashIsTrue(readFinded(row)));

    // The stored hash may come back in capitals.
    StoredRow upper = row;
    upper.hash = row.hash.toUpper();
    QVERIFY(Utillity::paymentHashIsTrue(readFinded(upper)));
}

void TestPaymentHash::changesBreakTheHash()
{
    Payment payment;
    payment.ptId = 8;
    payment.userId = 2;
    payment.amount = 50.5;
    payment.commission = 0.5;
    payment.provider.providerId = "tcell";
    payment.provider.appendField(makeField("phone", "number", "992900000001"));
    const QDateTime now = QDateTime::fromString("2024-01-01 10:00:00", timeFormat);
    const StoredRow row = store(payment, now);
    const QDateTime postDate = QDateTime::fromString(row.postDate, timeFormat);
    // The untouched row has to pass first; otherwise the refusals below would prove nothing.
    QVERIFY(Utillity::paymentHashIsTrue(readPayment(row), postDate));

    // Each block starts again from the good row, so a refusal can be traced to the change made in
    // that block. The stored toPay is "50.00", so one cent more is enough here.
    StoredRow changed = row;
    changed.toPay = "50.01";
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    changed = row;
    // 50.01 + 0.49 is again 50.50, so a hash over the total alone would miss this.
    changed.commission = "0.49";
    changed.toPay = "50.01";   // same total, other commission
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    changed = row;
    changed.data.replace("992900000001", "992900000002");
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    changed = row;
    changed.postDate = "2024-01-01 10:00:01";
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    changed = row;
    changed.providerId = "tcell2";
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    changed = row;
    changed.userId = 3;
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    changed = row;
    changed.ptId = 9;
    QVERIFY(!Utillity::paymentHashIsTrue(readPayment(changed), postDate));

    changed = row;
    // A missing hash counts as a wrong one, not as nothing to check.
    changed.hash.clear();
    QVERIFY(!Utillity::paymentHashIsTrue(readFinded(changed)));

    // Field boundaries count: "ab" + "c" is not "a" + "bc".
    Payment split = payment;
    // Names and types stay the same in both payments; only the border between the two values
    // moves. Simply joining the values would give "abc" both times.
    split.provider.fields.clear();
    split.provider.appendField(makeField("x", "text", "ab"));
    split.provider.appendField(makeField("y", "text", "c"));
    Payment joined = split;
    joined.provider.fields[0].value = "a";
    joined.provider.fields[1].value = "bc";
    QVERIFY(Utillity::getPaymentHash(split, now) != Utillity::getPaymentHash(joined, now));
}

QTEST_GUILESS_MAIN(TestPaymentHash)
#include "tst_paymenthash.moc"
