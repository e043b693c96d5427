/*
 * Checks the plain records that the program passes around: payments, providers, fields, rates,
 * statistics and commands. The first tests pin what a fresh or cleared record holds, the next ones
 * how a field judges, converts and shows its value, and the rest what providers, rates and
 * statistics work out. The command tests follow an attachment through copies, and a command's
 * parameters into the log. Most_data-style tables give the input next to the exact expected text,
 * so wording, currency and non-breaking spaces are part of what is checked.
 */
#include <common/cashrefillinfo.h>
#include <common/command.h>
#include <common/customervalues.h>
#include <common/encashment.h>
#include <common/findedpayment.h>
#include <common/payment.h>
#include <common/printablepaymentreceipt.h>
#include <common/provider.h>
#include <common/statistic.h>
#include <common/userinfo.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QtTest>

namespace {

Field makeField(const QString &name, const QString &type, const QString &value)
{
    Field field;
    field.name = name;
    field.type = type;
    field.value = value;
    return field;
}

ProviderTag tag(const QString &schema, const QString &flag)
{
    ProviderTag t;
    t.paySchema = schema;
    t.flag = flag;
    return t;
}

} // namespace

// The _data slots fill the rows for the test whose name they share, and each row gets fresh local
// records.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void paymentClear();
    void fieldList();
    void fieldCheck_data();
    void fieldCheck();
    void moneyFieldCheck_data();
    void moneyFieldCheck();
    void currentAttributeName();
    void shownValueIsTheEntrysText_data();
    void shownValueIsTheEntrysText();
    void providerFlags();
    void providerTexts();
    void attributeFlags();
    void rateConversions_data();
    void rateConversions();
    void statistic();
    void commandAttachment();
    void commandParametersInTheLog_data();
    void commandParametersInTheLog();
    void mainField();
};

// Other code may rely on a default-constructed record being usable as it is, so each starting
// value is pinned. Enumerations are cast to int to be compared with fixed numbers instead of with
// names that could be renumbered.
void TestRecords::defaults()
{
    const Payment payment;
    QCOMPARE(payment.ptId, 0);
    QCOMPARE(payment.serverPtId, 0);
    QCOMPARE(payment.parentPtId, 0);
    QCOMPARE(payment.userId, 0);
    QCOMPARE(payment.parentUserId, 0);
    // 13 is the last value of PaymentStateCode, the one unknown states are read as. A new payment
    // therefore never looks complete.
    QCOMPARE(int(payment.stateId), 13);
    QCOMPARE(payment.amount, 0.0);
    QCOMPARE(payment.commission, 0.0);
    QVERIFY(!payment.onlyCheck);
    QVERIFY(payment.hash.isEmpty() && payment.comment.isEmpty() && payment.serviceFields.isEmpty());
    QVERIFY(payment.provider.providerId.isEmpty());
    // Not zero: a provider starts with a currency, the one that providerTexts() expects to see
    // printed as RUB.
    QCOMPARE(payment.provider.currencyId, 643);
    QVERIFY(!payment.provider.active);
    QCOMPARE(payment.provider.priority, 0);

    const Rate rate;
    QCOMPARE(rate.currForSend, 0);
    QCOMPARE(rate.provCurr, 1);
    QCOMPARE(rate.dealerCurr, 1);
    QCOMPARE(rate.provRate, 1.0);
    QCOMPARE(rate.dealerRate, 1.0);
    // With both rates at 1.0 a conversion must hand the amount back unchanged, so a provider
    // without rates can still be paid.
    QCOMPARE(rate.convertDealerToGate(123.45), 123.45);
    QCOMPARE(rate.convertGateToDealer(123.45), 123.45);
    QCOMPARE(rate.convertGateToProvider(123.45), 123.45);

    const Commission commission;
    QCOMPARE(commission.min, 0.0);
    QCOMPARE(commission.percent, 0.0);
    QCOMPARE(commission.fix, 0.0);

    const PrintablePaymentReceipt receipt;
    // The one flag of the receipt that starts as true; the three after it start as false.
    QVERIFY(receipt.isSale);
    QVERIFY(!receipt.isFiscal);
    QVERIFY(!receipt.toDevice);
    QVERIFY(!receipt.isDocument);
    QCOMPARE(receipt.paymentId, 0);
    QCOMPARE(receipt.userId, 0);

    const FindedPayment finded;
    QCOMPARE(finded.ptId, 0);
    QCOMPARE(int(finded.stateId), 13);
    // 11 is the last value of PaymentResultCode, not Success, which is 0. A record that was never
    // filled in must not read as paid.
    QCOMPARE(int(finded.payResultCode), 11);
    QVERIFY(!finded.postDate.isValid());
    QVERIFY(!finded.fatalError);

    const Command command;
    QVERIFY(command.id.isEmpty());
    // 30 is the last value of CommandType, so a command whose type was not set cannot pass for a
    // real one.
    QCOMPARE(int(command.type), 30);
    QCOMPARE(command.runOrder, 1);
    QCOMPARE(command.extra, 0);
    QVERIFY(command.attachment.isNull());
    QVERIFY(command.who.isEmpty() && command.whom.isEmpty() && command.params.isEmpty());

    const UserInfo user;
    QCOMPARE(user.currencyId, 643);
    QCOMPARE(user.userId, 0);
    QVERIFY(!user.active);
    QVERIFY(!user.lastLogin.isValid());

    const Field field;
    QVERIFY(!field.required);
    QCOMPARE(field.minLength, 0);
    QCOMPARE(field.maxLength, 0);
    QCOMPARE(field.tabOrder, 0);

    const Encashment encashment;
    QCOMPARE(encashment.ecId, 0);
    QCOMPARE(encashment.serverEcId, 0);
    QVERIFY(encashment.statistic.isEmpty());
    QVERIFY(!encashment.startDate.isValid());

    const CashRefillInfo refill;
    QCOMPARE(refill.id, 0);
    QCOMPARE(refill.amount, 0.0);
}

// The members are first moved away from their defaults, because clear() would otherwise pass
// without doing anything. Afterwards they must match what defaults() expects, down to the nested
// provider.
void TestRecords::paymentClear()
{
    Payment payment;
    payment.ptId = 5;
    payment.serverPtId = 6;
    payment.userId = 7;
    payment.stateId = PaymentStateCode::PsComplete;
    payment.amount = 10;
    payment.onlyCheck = true;
    payment.comment = "x";
    payment.provider.providerId = "mts";
    payment.provider.currencyId = 840;
    payment.serviceFields.append(FieldShortInfo());
    payment.clear();
    QCOMPARE(payment.ptId, 0);
    QCOMPARE(payment.serverPtId, 0);
    QCOMPARE(payment.userId, 0);
    QCOMPARE(int(payment.stateId), 13);
    QCOMPARE(payment.amount, 0.0);
    QVERIFY(!payment.onlyCheck);
    QVERIFY(payment.comment.isEmpty());
    QVERIFY(payment.provider.providerId.isEmpty());
    // The currency goes back to its default of 643, not to zero.
    QCOMPARE(payment.provider.currencyId, 643);
    QVERIFY(payment.serviceFields.isEmpty());
}

void TestRecords::fieldList()
{
    FieldList fields;
    fields.addField(makeField("account", "number", "1"));
    fields.addField(makeField("name", "text", "Ann"));
    QVERIFY(fields.haveField("account"));
    // Field names are matched with regard to case.
    QVERIFY(!fields.haveField("Account"));
    QCOMPARE(fields.fieldValue("name"), QString("Ann"));
    // A missing field and an empty one give the same text here; haveField() or getFieldByName()
    // tells them apart.
    QCOMPARE(fields.fieldValue("missing"), QString());

    fields.setFieldValue("account", "42");
    // Setting a field that does not exist adds nothing, so the list still has two fields below.
    fields.setFieldValue("missing", "x");
    QCOMPARE(fields.size(), 2);
    Field found;
    QVERIFY(fields.getFieldByName("account", found));
    QCOMPARE(found.value, QString("42"));
    // A failed lookup leaves the caller's record as it was: found still holds the "42" of the
    // earlier hit. The returned flag is the thing to go by, not the record.
    QVERIFY(!fields.getFieldByName("missing", found));
    QCOMPARE(found.value, QString("42"));

    Provider provider;
    provider.appendField(makeField("phone", "number", ""));
    provider.setFieldValue("phone", "79001234567");
    // The provider's own setter follows the same rule as the list and does not create the field.
    provider.setFieldValue("unknown", "1");
    QCOMPARE(provider.fields.size(), 1);
    QCOMPARE(provider.fields.fieldValue("phone"), QString("79001234567"));
}

void TestRecords::fieldCheck_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("required");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("regexp");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("required empty") << "text" << true << 0 << 0 << "" << "" << false;
    // An empty optional value is accepted before any limit is applied: it is shorter than 5 and
    // does not match the pattern, yet it is valid.
    QTest::newRow("optional empty") << "text" << false << 5 << 0 << "[0-9]+" << "" << true;
    QTest::newRow("too short") << "text" << true << 3 << 0 << "" << "ab" << false;
    QTest::newRow("too long") << "text" << true << 0 << 3 << "" << "abcd" << false;
    // A maximum length of 0 means no limit, so 500 characters pass.
    QTest::newRow("no upper limit") << "text" << true << 0 << 0 << "" << QString(500, 'a') << true;
    QTest::newRow("number digits") << "number" << true << 1 << 30 << "" << "0123" << true;
    QTest::newRow("number letters") << "number" << true << 1 << 30 << "" << "12a" << false;
    // A number field holds a phone, an account or a code, never a fraction.
    QTest::newRow("number decimal") << "number" << true << 1 << 30 << "" << "12,50" << false;
    QTest::newRow("phone and a point") << "number" << true << 10 << 15 << "" << "7916123456.5" << false;
    // The pattern has to cover the whole value. A search inside "1234" would find three digits and
    // wrongly accept it.
    QTest::newRow("regexp whole value") << "text" << true << 0 << 0 << "[0-9]{3}" << "1234" << false;
    QTest::newRow("regexp match") << "text" << true << 0 << 0 << "[0-9]{3}" << "123" << true;
    // A pattern that does not compile refuses the value instead of letting everything through.
    QTest::newRow("broken regexp") << "text" << true << 0 << 0 << "([" << "123" << false;
}

void TestRecords::fieldCheck()
{
    QFETCH(QString, type);
    QFETCH(bool, required);
    QFETCH(int, minLength);
    QFETCH(int, maxLength);
    QFETCH(QString, regexp);
    QFETCH(QString, value);
    QFETCH(bool, valid);

    Field field = makeField("account", type, value);
    field.caption = "Account";
    field.required = required;
    field.minLength = minLength;
    field.maxLength = maxLength;
    field.regexp = regexp;
    // The old text has to be cleared on success, since the caller passes the same string again and
    // an empty error is the sign of a valid value.
    QString error = "stale";
    QCOMPARE(field.check(error), valid);
    QCOMPARE(error.isEmpty(), valid);
    // The message names the field by its caption, which is what the user sees on the form.
    if (!valid)
        QVERIFY(error.contains("Account"));
}

void TestRecords::moneyFieldCheck_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");

    // The limits of the demo's penalty: ten characters and a pattern of
    // digits with up to two after a comma or a point, both met by the
    // amount's plain form.
    const QString penalty = QStringLiteral("^[0-9]+([.,][0-9]{1,2})?$");
    // Amounts are shown with two decimals and with non-breaking spaces between groups of three
    // digits, however they were typed.
    QTest::newRow("groups") << "2 000" << penalty << "" << "2\u00a0000.00";
    QTest::newRow("groups and a comma") << "12 345,50" << penalty << "" << "12\u00a0345.50";
    QTest::newRow("a decimal comma") << "1000,5" << penalty << "" << "1\u00a0000.50";
    // Eleven characters typed, but the amount is 12, so the length limit applies to the amount's
    // plain form and not to the typing.
    QTest::newRow("leading zeros past the length") << "00000000012" << penalty << "" << "12.00";
    // 9999999.99 has seven digits, a point and two decimals, which makes exactly the ten
    // characters allowed. The typed text is longer because of its spaces.
    QTest::newRow("the largest that fits") << "9 999 999,99" << penalty << "" << "9\u00a0999\u00a0999.99";
    // Accepted although the test sets a minimum length of 1, because the field is not required.
    QTest::newRow("left empty") << "" << penalty << "" << "";
    QTest::newRow("longer than the field takes")
        << "99999999999" << penalty << "The field \"Penalty\" takes at most 9\u00a0999\u00a0999.99" << "99\u00a0999\u00a0999\u00a0999.00";
    // Only eight characters typed, but with its decimals the amount is 10000000.00, eleven
    // characters, so it is refused like the longer one above. It is still shown as an amount.
    QTest::newRow("eight whole digits") << "10000000" << penalty
                                        << "The field \"Penalty\" takes at most 9\u00a0999\u00a0999.99"
                                        << "10\u00a0000\u00a0000.00";
    QTest::newRow("letters") << "abc" << penalty << "The field \"Penalty\" takes an amount" << "abc";
    // Spaces are accepted only where groups of three digits meet. What cannot be read as an amount
    // is shown just as it was typed.
    QTest::newRow("a space out of the groups") << "20 00" << penalty << "The field \"Penalty\" takes an amount"
                                               << "20 00";
    // The pattern is held against the form with decimals, so "12" fails a pattern that has no room
    // for a point.
    QTest::newRow("a pattern of whole numbers") << "12" << "^[0-9]+$"
                                                << "The value of the field \"Penalty\" is not valid" << "12.00";
}

void TestRecords::moneyFieldCheck()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    // A catalogue may give an amount as a text or as a number field: it is
    // checked as an amount either way.
    for (const char* type : {"text", "number"}) {
        Field field = makeField("peni", type, value);
        field.caption = "Penalty";
        field.money = true;
        field.minLength = 1;
        field.maxLength = 10;
        field.regexp = pattern;
        QString checked = "stale";
        // The type is passed as the message, because the row's name does not tell which pass of
        // the loop failed.
        QVERIFY2(field.check(checked) == error.isEmpty(), type);
        QCOMPARE(checked, error);
        QCOMPARE(field.shownValue(), shown);
        // Follows from the length limit alone: ten characters less the point and two decimals
        // leave seven whole digits.
        QCOMPARE(field.largestAmount(), 9999999.99);
    }
}

void TestRecords::currentAttributeName()
{
    Field field = makeField("city", "list", "2");
    // Here the entry's name is the text and its value is the key. shownValueIsTheEntrysText() has
    // them the other way round, and both arrangements have to work.
    field.variants << Attribute("Moscow", "1") << Attribute("Dushanbe", "2");
    // "2" is found among the entries' values and gives the name that goes with it. A value that is
    // already a name stays, and one that matches no entry comes back unchanged.
    QCOMPARE(field.getCurrentAttributeName(), QString("Dushanbe"));
    field.value = "Moscow";
    QCOMPARE(field.getCurrentAttributeName(), QString("Moscow"));
    field.value = "9";
    QCOMPARE(field.getCurrentAttributeName(), QString("9"));
    QString error;
    // Although "9" is echoed above, it is no entry of the list, so the check refuses it.
    QVERIFY(!field.check(error));
}

void TestRecords::shownValueIsTheEntrysText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("entry by its text") << "list" << "Night" << "Night";
    QTest::newRow("entry by its key") << "list" << "2" << "Night";
    // A key without an entry is shown as it is, so a value that has left the catalogue does not
    // vanish from view.
    QTest::newRow("no such entry") << "list" << "9" << "9";
    // The entries are ignored unless the type is "list", even when the value happens to match a
    // key.
    QTest::newRow("not a list") << "text" << "2" << "2";
}

void TestRecords::shownValueIsTheEntrysText()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // As the catalogue gives a list: the key as the name, the text as the value.
    Field field = makeField("tariff", type, value);
    field.variants << Attribute("1", "Day") << Attribute("2", "Night");
    QCOMPARE(field.shownValue(), shown);
}

void TestRecords::providerFlags()
{
    Provider provider;
    // Without tags no scheme has a flag set.
    QVERIFY(!provider.isCheck(QString()));
    QVERIFY(!provider.isWaitForFinal());

    // A tag of the "default" scheme holds for any scheme asked about, and the flag is matched
    // without regard to case: "Check" here, "check" below.
    provider.tags << tag("default", "Check");
    QVERIFY(provider.isCheck(QString()));
    QVERIFY(provider.isCheck("mts"));
    QVERIFY(!provider.isWaitForFinal());

    Provider own;
    own.tags << tag("itour", "check") << tag("default", "final");
    // An empty scheme asks whether any tag carries the flag. With a scheme given, the tag must
    // belong to it or to "default", which is why "mts" gets false here: the default tag of this
    // provider says "final", not "check".
    QVERIFY(own.isCheck(QString()));
    QVERIFY(own.isCheck("ITOUR"));
    QVERIFY(!own.isCheck("mts"));
    QVERIFY(own.isWaitForFinal());

    Group group;
    group.groupId = 12;
    own.groups << group;
    QVERIFY(own.inGroup(12));
    QVERIFY(!own.inGroup(13));

    // The caption falls back step by step: the name if there is one, else the id, else an empty
    // text.
    QCOMPARE(own.getCaption(), QString());
    own.providerId = "itour";
    QCOMPARE(own.getCaption(), QString("itour"));
    own.name = "Itour";
    QCOMPARE(own.getCaption(), QString("Itour"));
    QVERIFY(own.getFields().contains("itour"));
}

void TestRecords::providerTexts()
{
    Provider provider;
    provider.minAmount = 10;
    provider.maxAmount = 15000;
    // The limits are shown in the dealer's currency: 10 and 15000 are multiplied by 2.0 and appear
    // as 20.00 and 30 000.00.
    provider.rate.dealerRate = 2.0;
    // An amount keeps its currency on its line.
    QCOMPARE(provider.getAmountText(643), QString("Amount from 20.00\u00a0RUB to 30\u00a0000.00\u00a0RUB"));
    QCOMPARE(provider.getCommissionText(643), QString("No commission"));
    provider.commission.percent = 1.5;
    // The commission is not converted: its minimum stays 10.00 in the text although the dealer
    // rate is 2.0.
    provider.commission.min = 10;
    QCOMPARE(provider.getCommissionText(643), QString("Commission 1.5%, at least 10.00\u00a0RUB"));
    provider.commission.fix = 2000;
    QCOMPARE(provider.getCommissionText(643), QString("Commission 1.5%, at least 10.00\u00a0RUB plus 2\u00a0000.00\u00a0RUB"));
    // A maximum of 0 means no upper limit, so the "to" part is dropped. The other currency number
    // changes only the label; the amount is 20.00 as before.
    provider.maxAmount = 0;
    QCOMPARE(provider.getAmountText(840), QString("Amount from 20.00\u00a0USD"));
}

void TestRecords::attributeFlags()
{
    const Attribute shown("Balance", "10");
    QVERIFY(shown.needShow());
    QVERIFY(shown.needPrint());
    QCOMPARE(shown.displayName(), QString("Balance"));
    // A leading underscore marks an attribute as internal, to be neither shown nor printed. One
    // without a name is not shown either.
    const Attribute service("_token", "x");
    QVERIFY(!service.needShow());
    QVERIFY(!service.needPrint());
    QVERIFY(!Attribute().needShow());
}

void TestRecords::rateConversions_data()
{
    QTest::addColumn<double>("dealerRate");
    QTest::addColumn<double>("provRate");
    QTest::addColumn<double>("dealer");
    QTest::addColumn<double>("gate");
    QTest::addColumn<double>("provider");

    // The gateway amount is the middle of each row: times the dealer rate it gives the dealer's
    // amount, times the provider rate the provider's. In the second row 100 becomes 50 at 0.5 and
    // 200 at 2.0.
    QTest::newRow("identity") << 1.0 << 1.0 << 100.0 << 100.0 << 100.0;
    QTest::newRow("dealer pays in a cheaper currency") << 0.5 << 2.0 << 50.0 << 100.0 << 200.0;
    QTest::newRow("dealer and provider alike") << 4.0 << 4.0 << 400.0 << 100.0 << 400.0;
    QTest::newRow("broken dealer rate") << 0.0 << 1.0 << 0.0 << 0.0 << 0.0;
}

void TestRecords::rateConversions()
{
    QFETCH(double, dealerRate);
    QFETCH(double, provRate);
    QFETCH(double, dealer);
    QFETCH(double, gate);
    QFETCH(double, provider);

    Rate rate;
    rate.dealerRate = dealerRate;
    rate.provRate = provRate;
    QCOMPARE(rate.convertGateToDealer(gate), dealer);
    if (dealerRate > 0) {
        QCOMPARE(rate.convertDealerToGate(dealer), gate);
        // Dealer to gateway and back gives the amount again.
        QCOMPARE(rate.convertGateToDealer(rate.convertDealerToGate(12.34)), 12.34);
    } else {
        // A rate of zero would mean a division by zero; the result has to be 0 and not infinity.
        QCOMPARE(rate.convertDealerToGate(100), 0.0);
    }
    QCOMPARE(rate.convertGateToProvider(gate), provider);
}

void TestRecords::statistic()
{
    Statistic statistic;
    QVERIFY(statistic.isEmpty());
    // An entry is type, count and amount, followed by the user's id. Entries of one user and one
    // type are added up: counts 2 and 1 give 3, amounts 100.0 and 50.5 give 150.5.
    statistic.add({0, 2, 100.0}, 5);
    statistic.add({0, 1, 50.5}, 5);
    statistic.add({4, 1, 1000.0}, 5);
    statistic.add({0, 3, 30.0}, 7);
    QCOMPARE(statistic.userIds(), QList<int>({5, 7}));
    // User 5 has three additions but two types, so two items.
    QCOMPARE(statistic.items(5).size(), 2);
    QCOMPARE(statistic.item(5, 0).count, 3);
    QCOMPARE(statistic.item(5, 0).amount, 150.5);
    QCOMPARE(statistic.item(5, 4).amount, 1000.0);
    QCOMPARE(statistic.item(7, 0).count, 3);
    // Asking for a type the user does not have gives an empty item that still carries the type
    // asked for, so no separate check is needed before reading it.
    QCOMPARE(statistic.item(7, 1).count, 0);
    QCOMPARE(statistic.item(7, 1).type, 1);
}

void TestRecords::commandAttachment()
{
    Payment payment;
    payment.ptId = 9;
    Command command;
    command.attachment = CommandAttachment(payment);
    QVERIFY(bool(command.attachment));
    // An attachment holds one kind of data at a time; the accessors of the other kinds give null,
    // and that is how a reader finds out what is inside.
    QVERIFY(command.attachment.payment());
    QVERIFY(!command.attachment.payments());
    QVERIFY(!command.attachment.fields());
    QCOMPARE(command.attachment.payment()->ptId, 9);

    // A copy (the HTTP queue's, the relay's) keeps the data alive after the
    // first holder releases it.
    Command copy = command;
    command.attachment.reset();
    QVERIFY(command.attachment.isNull());
    QVERIFY(copy.attachment.payment());
    QCOMPARE(copy.attachment.payment()->ptId, 9);

    // Assigning a new attachment replaces the single payment by a list, after which payment()
    // gives null.
    copy.attachment = CommandAttachment(QList<Payment>() << payment << payment);
    QCOMPARE(copy.attachment.payments()->size(), 2);
    QVERIFY(!copy.attachment.payment());
    // The log text says that there is an attachment without writing out its contents.
    QVERIFY(copy.getFields().contains("attachment=yes"));
}

// Five texts per row: the command's type, its parameter, the parameter as the log may show it, an
// answer that repeats it, and that answer as it may be logged. In the parameter each character
// becomes one asterisk, spaces included: the 11 characters of "4510 123456" give 11 asterisks.
void TestRecords::commandParametersInTheLog_data()
{
    QTest::addColumn<CommandType::TypeId>("type");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<QString>("loggedEcho");
    // A customer's: a transfer number, a phone, and whatever a command not
    // known to carry the program's own value carries.
    QTest::newRow("transfer search") << CommandType::FindMoneyTransfer << "771240001" << "*********"
                                     << "<result>771 240 001 not found</result>"
                                     << "<result>*** *** *** not found</result>";
    QTest::newRow("code request") << CommandType::MoneyTransferCodeRemind << "771240001" << "*********"
                                  << "<result>Transfer 771240001 not found</result>"
                                  << "<result>Transfer ********* not found</result>";
    // The answer splits the number differently from the request. Only the digits are hidden, while
    // the plus sign, spaces and dashes stay, so the line keeps its shape.
    QTest::newRow("person search") << CommandType::FindPerson << "79161234567" << "***********"
                                   << "Client +7 916 123-45-67 unknown" << "Client +* *** ***-**-** unknown";
    // The request has a space and the answer does not; the passport row below has it the other way
    // round. Matching therefore cannot rely on the separators.
    QTest::newRow("another command") << CommandType::Identification << "4510 123456" << "***********"
                                     << "<result>4510123456 not found</result>"
                                     << "<result>********** not found</result>";
    QTest::newRow("passport check") << CommandType::OrdalisCheckPassport << "4510123456" << "**********"
                                    << "Passport 4510 123456 not found" << "Passport **** ****** not found";
    // The answer changes the case and shortens a name to its initial, and both are still hidden,
    // as are the digits of the date. The word in front was not part of the request and stays.
    QTest::newRow("bankruptcy check")
        << CommandType::OrdalisCheckFizBankrot << QStringLiteral("Иванов Иван 1980-02-01")
        << QStringLiteral("**********************") << QStringLiteral("Должник ИВАНОВ И., 1980-02-01")
        << QStringLiteral("Должник ****** *., ****-**-**");
    // The program's own.
    QTest::newRow("provider list") << CommandType::ProviderList << "png" << "png"
                                   << "<result>png logos</result>" << "<result>png logos</result>";
    QTest::newRow("vouchers") << CommandType::Vouchers << "10400" << "10400"
                              << "<result>10400 has none</result>" << "<result>10400 has none</result>";
    QTest::newRow("logo download") << CommandType::Logos << "logos/104.png" << "logos/104.png"
                                   << "<result>logos/104.png, 10400</result>"
                                   << "<result>logos/104.png, 10400</result>";
}

void TestRecords::commandParametersInTheLog()
{
    QFETCH(CommandType::TypeId, type);
    QFETCH(QString, params);
    QFETCH(QString, logged);
    QFETCH(QString, echo);
    QFETCH(QString, loggedEcho);
    Command command;
    command.id = QStringLiteral("5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90");
    command.type = type;
    command.params = params;
    const QString fields = command.getFields();
    // The quotes are part of the comparison, so the number of asterisks has to be exact.
    QVERIFY2(fields.contains(QStringLiteral("params='%1'").arg(logged)), qPrintable(fields));
    // The command's own id stays readable.
    QVERIFY(fields.contains(QStringLiteral("id='5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90'")));

    // Once the command is sent, a log that echoes what it asked hides it,
    // however it is written.
    CustomerValues::rememberRequest(command, QString());
    // The logger gets nothing but the text. What to hide must already have been remembered, so
    // rememberRequest() has to come before the first line that could repeat the value.
    Log4Qt::Logger *logger = Log4Qt::Logger::logger(QStringLiteral("GateLogger"));
    auto memory = QSharedPointer<Log4Qt::MemoryAppender>::create();
    logger->addAppender(memory);
    logger->error(echo);
    // Loggers are found by name and outlive the row, so the appender is taken off again; otherwise
    // it would go on collecting the lines of later rows.
    logger->removeAppender(memory);
    // The whole list is compared, so exactly one line may have arrived.
    QCOMPARE(memory->lines(), QStringList{loggedEcho});
}

void TestRecords::mainField()
{
    FindedPayment payment;
    // Without fields the result is an empty record, which callers recognise by its empty name.
    QVERIFY(payment.getMainField().name.isEmpty());
    FieldShortInfo empty;
    empty.name = "comment";
    FieldShortInfo account;
    account.name = "account";
    account.value = "123";
    // The field without a value comes first and must be passed over: the main field is the first
    // one that has something in it.
    payment.fields << empty << account;
    QCOMPARE(payment.getMainField().name, QString("account"));
    QCOMPARE(payment.getMainField().value, QString("123"));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
