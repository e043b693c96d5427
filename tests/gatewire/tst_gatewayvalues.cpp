#include <gatewire/gatewayvalues.h>

#include <common/command.h>
#include <common/customervalues.h>
#include <logging/personaldata.h>

#include <QtTest>

namespace {

// As many "*" as the value had characters.
QString hidden(const QString& value)
{
    return QString(value.size(), QLatin1Char('*'));
}

Command command(CommandType::TypeId type)
{
    Command command;
    command.id = QStringLiteral("5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90");
    command.type = type;
    return command;
}

// The log copy of a reply of the gateway that holds the part.
QString replyLogCopy(const QString& part)
{
    const QString reply = QStringLiteral("<response>%1</response>").arg(part);
    const QString copy = CustomerValues::replyLogCopy(command(CommandType::Check), reply);
    return copy.mid(10, copy.size() - 21);
}

} // namespace

// What the gateway's requests and replies carry for a customer is known
// where they are read: the log copy shows its length only, and what it
// says is remembered for every log; the gateway's own words stay.
class TestGatewayValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void logCopyHidesTheCustomersValues_data();
    void logCopyHidesTheCustomersValues();
    void repliesAreRemembered();
    void textsOfOthersAreNoGatewayText();
};

void TestGatewayValues::initTestCase()
{
    GatewayValues::install();
}

void TestGatewayValues::logCopyHidesTheCustomersValues_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("masked");

    const QString pin = "{\"PIN\":\"7314-0052\",\"expire\":\"2027-01-31\"}";
    QTest::newRow("voucher") << "<parameters><parameter name=\"voucher\">" + pin + "</parameter></parameters>"
                             << "<parameters><parameter name=\"voucher\">" + hidden(pin) + "</parameter></parameters>";
    QTest::newRow("name in capitals, more attributes")
        << "<parameter type=\"json\" name='VOUCHER'>\n" + pin + "\n</parameter >"
        << "<parameter type=\"json\" name='VOUCHER'>" + hidden("\n" + pin + "\n") + "</parameter >";
    // What a value is decides, not its name: every parameter is the client's.
    QTest::newRow("two vouchers, one other parameter")
        << "<parameter name=\"voucher\">" + pin + "</parameter><parameter name=\"account\">916</parameter>"
               "<parameter name=\"voucher\">" + pin + "</parameter>"
        << "<parameter name=\"voucher\">" + hidden(pin) + "</parameter><parameter name=\"account\">***</parameter>"
               "<parameter name=\"voucher\">" + hidden(pin) + "</parameter>";
    QTest::newRow("empty voucher leaves the next parameter")
        << "<parameter name=\"voucher\"/><parameter name=\"account\">916</parameter>"
        << "<parameter name=\"voucher\"/><parameter name=\"account\">***</parameter>";
    QTest::newRow("other names") << "<parameter name=\"vouchers\">5</parameter><parameter rename=\"voucher\">6</parameter>"
                                 << "<parameter name=\"vouchers\">*</parameter><parameter rename=\"voucher\">*</parameter>";
    // Electricity tokens are one-time codes as well; amounts are the program's.
    const QString token = "{\"Token\":\"56473829104857362910\",\"Units\":\"112.4\"}";
    QTest::newRow("tokens of a vend")
        << "<parameter name=\"Token\">" + token + "</parameter><parameter name=\"TokenSMS\">5647 3829 1048 5736 2910"
           "</parameter><parameter name=\"TokenCount\">1</parameter><parameter name=\"TenderAmount\">R 200.00"
           "</parameter>"
        << "<parameter name=\"Token\">" + hidden(token) + "</parameter><parameter name=\"TokenSMS\">"
               + hidden("5647 3829 1048 5736 2910") + "</parameter><parameter name=\"TokenCount\">*</parameter>"
               "<parameter name=\"TenderAmount\">R 200.00</parameter>";
    const QString escapedPin = QStringLiteral("{&quot;pin&quot;:&quot;8472 9163&quot;}");
    QTest::newRow("any letter case, single quotes")
        << QStringLiteral("<Parameter name='VOUCHER'>%1</Parameter>").arg(escapedPin)
        << QStringLiteral("<Parameter name='VOUCHER'>%1</Parameter>").arg(hidden(escapedPin));
    QTest::newRow("beside other parameters")
        << QStringLiteral("<parameters><parameter name=\"expire\">2030</parameter>"
                          "<parameter name=\"Voucher\">%1\n%1</parameter><parameter name=\"face\">100</parameter>"
                          "</parameters>")
               .arg(escapedPin)
        << QStringLiteral("<parameters><parameter name=\"expire\">****</parameter>"
                          "<parameter name=\"Voucher\">%1</parameter><parameter name=\"face\">***</parameter>"
                          "</parameters>")
               .arg(hidden(escapedPin + "\n" + escapedPin));
    QTest::newRow("a value attribute") << QStringLiteral("<parameter name=\"client\" value=\"Volkov A.\"/>")
                                       << QStringLiteral("<parameter name=\"client\" value=\"*********\"/>");

    QTest::newRow("money transfers found")
        << "<moneyTransfers><moneyTransfer id=\"771240001\" code=\"created\"><amount currency=\"643\">1500.05</amount>"
           "<recipient Fname=\"Ivan\" Mname=\"Sergeevich\" Lname=\"O'Brien\" Birthday=\"1980-02-01\" Inn=\"7707083893\">"
           "<attribute type=\"DocumentNumber\" value=\"4510 123456\" title=\"Number\"/></recipient>"
           "</moneyTransfer></moneyTransfers>"
        << "<moneyTransfers><moneyTransfer id=\"*********\" code=\"created\"><amount currency=\"643\">1500.05</amount>"
           "<recipient Fname=\"****\" Mname=\"**********\" Lname=\"*******\" Birthday=\"**********\" Inn=\"**********\">"
           "<attribute type=\"DocumentNumber\" value=\"***********\" title=\"Number\"/></recipient>"
           "</moneyTransfer></moneyTransfers>";
    // The transfer number, whatever carries it: the search, the code
    // request, an element of its own in the reply.
    QTest::newRow("transfer search and code request")
        << "<moneyTransfers search=\"771240001\"/><moneyTransferCodeRemind id=\"771240001\"/>"
           "<MoneyTransferCodeRemind id='771240001' phone=\"79264445566\"></MoneyTransferCodeRemind>"
        << "<moneyTransfers search=\"*********\"/><moneyTransferCodeRemind id=\"*********\"/>"
           "<MoneyTransferCodeRemind id='*********' phone=\"***********\"></MoneyTransferCodeRemind>";
    QTest::newRow("transfer number in an element of its own")
        << "<moneyTransfers>\n <moneyTransfer code=\"paid\">\n  <control> 771240001 </control>\n </moneyTransfer>\n"
           "</moneyTransfers>"
        << "<moneyTransfers>\n <moneyTransfer code=\"paid\">\n  <control> ********* </control>\n </moneyTransfer>\n"
           "</moneyTransfers>";
    // The fields an identification asks for are the gateway's own.
    QTest::newRow("fields an identification misses, the person found")
        << "<identification><missingfields><text id=\"lname\" title=\"Last name\" optional=\"false\" min=\"1\"/>"
           "<text id=\"passport\" title=\"Passport\"/></missingfields><person id=\"P-100245\"/></identification>"
        << "<identification><missingfields><text id=\"lname\" title=\"Last name\" optional=\"false\" min=\"1\"/>"
           "<text id=\"passport\" title=\"Passport\"/></missingfields><person id=\"********\"/></identification>";
    QTest::newRow("identification")
        << "<identification><person><field name=\"lname\">Petrova</field><field name=\"doc\">4510 123456</field>"
           "<field name=\"note\"></field></person></identification><balance>10</balance>"
        << "<identification><person><field name=\"lname\">*******</field><field name=\"doc\">***********</field>"
           "<field name=\"note\"></field></person></identification><balance>10</balance>";
    QTest::newRow("person search")
        << "<findperson phone='79161234567'/><findperson><person id=\"P-1\" firstname=\"Anna\" lastname=\"Petrova\" "
           "phone=\"79161234567\"/></findperson>"
        << "<findperson phone='***********'/><findperson><person id=\"***\" firstname=\"****\" lastname=\"*******\" "
           "phone=\"***********\"/></findperson>";
    // Every payment field is the client's, whatever it is called.
    QTest::newRow("payment fields")
        << "<field name=\"account\">40817810</field><field name=\"FName\">Anna</field><field name=\"passport\">4510"
           "</field><field name=\"birthDate\">1980-02-01</field><field name=\"dogovor_date\">15.03.2021</field>"
        << "<field name=\"account\">********</field><field name=\"FName\">****</field><field name=\"passport\">****"
           "</field><field name=\"birthDate\">**********</field><field name=\"dogovor_date\">**********</field>";
    QTest::newRow("nothing of a client")
        << "<payment id=\"7\" amount=\"100.00\"><field name=\"account\"/></payment><balance>10</balance>"
        << "<payment id=\"7\" amount=\"100.00\"><field name=\"account\"/></payment><balance>10</balance>";
}

void TestGatewayValues::logCopyHidesTheCustomersValues()
{
    QFETCH(QString, reply);
    QFETCH(QString, masked);
    QCOMPARE(replyLogCopy(reply), masked);
}

// What a reply tells of a client is masked in every later log line; what it
// says of itself (amounts, the ids of the fields it asks for) is not.
void TestGatewayValues::repliesAreRemembered()
{
    CustomerValues::rememberReply(
        command(CommandType::FindMoneyTransfer),
        QStringLiteral("<response><moneyTransfers><moneyTransfer id=\"771240031\"><amount currency=\"643\">2750.00"
                       "</amount><recipient Fname=\"Ирина\" Mname=\"Олеговна\" Lname=\"Смородинова\" "
                       "Birthday=\"1984-06-21\"/></moneyTransfer></moneyTransfers>"
                       "<identification><missingfields><text id=\"passport\" title=\"Паспорт\"/></missingfields>"
                       "</identification></response>"));
    QCOMPARE(Log4Qt::PersonalData::mask(QStringLiteral("Перевод 771240031 на 2750.00 получает Смородинова И.О., "
                                                       "родилась 21.06.1984; Command type: OrdalisCheckPassport")),
             QStringLiteral("Перевод ********* на 2750.00 получает *********** *.*., "
                            "родилась **.**.****; Command type: OrdalisCheckPassport"));
}

// A reply that is no gateway text (a proxy's page) is not read as one: of a
// command that carries a client's values it is all hidden.
void TestGatewayValues::textsOfOthersAreNoGatewayText()
{
    CustomerValues::Found found;
    QVERIFY(!GatewayValues::read(QStringLiteral("<html><body>Перевод 771240032 не найден</body></html>"), &found));
    QCOMPARE(CustomerValues::replyLogCopy(command(CommandType::FindMoneyTransfer), QStringLiteral("Нет 771240032")),
             QStringLiteral("*************"));
    QCOMPARE(CustomerValues::replyLogCopy(command(CommandType::Logos), QStringLiteral("Нет 771240032")),
             QStringLiteral("Нет 771240032"));
}

QTEST_GUILESS_MAIN(TestGatewayValues)
#include "tst_gatewayvalues.moc"
