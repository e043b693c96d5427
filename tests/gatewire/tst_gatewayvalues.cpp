/*
 * Replies of the gateway are turned into log text in two ways and compared with the exact expected
 * string. CustomerValues::replyLogCopy masks one reply in place, going by its markup;
 * rememberReply and remember take in a customer's values, which Log4Qt::PersonalData::mask then
 * hides in any later line. GatewayValues::install runs first, in initTestCase. No test clears what
 * was remembered, so a value used in one test may be masked in a later one; new fixtures need
 * values of their own.
 */
#include <gatewire/gatewayvalues.h>

#include <common/command.h>
#include <common/customervalues.h>
#include <common/fieldlist.h>
#include <logging/personaldata.h>

#include <QtTest>

namespace {

// As many "*" as the value had characters.
QString hidden(const QString& value)
{
    // One asterisk for each UTF-16 unit, which is one for each letter in the texts here, Cyrillic
    // included. Escaped text counts as written: &quot; gives six.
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
    // Each fragment is wrapped to look like a whole reply. It goes in under Check even when it
    // holds money transfers, so the rows show what the markup decides and not the command's type.
    const QString reply = QStringLiteral("<response>%1</response>").arg(part);
    const QString copy = CustomerValues::replyLogCopy(command(CommandType::Check), reply);
    // Cuts the wrapper off again: "<response>" has 10 characters and "</response>" 11, together
    // 21. With "abc" inside, the copy has 24 and mid(10, 3) gives the part back. This relies on
    // masking keeping the text's length.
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
    void aDaysLogLines_data();
    void aDaysLogLines();
    void textsOfOthersAreNoGatewayText();
};

void TestGatewayValues::initTestCase()
{
    GatewayValues::install();
}

void TestGatewayValues::logCopyHidesTheCustomersValues_data()
{
    // The fragments are compared in full, so a row also fixes that quotes, blanks, line breaks and
    // letter case outside the masked values stay as sent.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("masked");

    // A voucher's PIN is the customer's; its expiry, face and airtime are
    // what the answer says of itself.
    const QString pin = "{\"PIN\":\"7314-0052\",\"expire\":\"2027-01-31\"}";
    // Nine characters become nine asterisks, the hyphen among them; the key, the quotes and the
    // expiry stay.
    const QString hiddenPin = "{\"PIN\":\"*********\",\"expire\":\"2027-01-31\"}";
    QTest::newRow("voucher") << "<parameters><parameter name=\"voucher\">" + pin + "</parameter></parameters>"
                             << "<parameters><parameter name=\"voucher\">" + hiddenPin + "</parameter></parameters>";
    // Here name isn't the first attribute, its value is in capitals and single quotes, and the end
    // tag has a blank before its bracket; the parameter must still be recognised.
    QTest::newRow("name in capitals, more attributes")
        << "<parameter type=\"json\" name='VOUCHER'>\n" + pin + "\n</parameter >"
        << "<parameter type=\"json\" name='VOUCHER'>\n" + hiddenPin + "\n</parameter >";
    // Every other parameter is the client's, whatever its name.
    QTest::newRow("two vouchers, one other parameter")
        << "<parameter name=\"voucher\">" + pin + "</parameter><parameter name=\"account\">916</parameter>"
               "<parameter name=\"voucher\">" + pin + "</parameter>"
        << "<parameter name=\"voucher\">" + hiddenPin + "</parameter><parameter name=\"account\">***</parameter>"
               "<parameter name=\"voucher\">" + hiddenPin + "</parameter>";
    // An element that closes itself has no text. If it were taken for an open one, the next
    // parameter would be read as the voucher's contents.
    QTest::newRow("empty voucher leaves the next parameter")
        << "<parameter name=\"voucher\"/><parameter name=\"account\">916</parameter>"
        << "<parameter name=\"voucher\"/><parameter name=\"account\">***</parameter>";
    // Names match whole: "vouchers" isn't "voucher", and rename isn't name although it ends in it.
    // So "face" earns no exemption here, while name="face" keeps its 100 in a row further down.
    QTest::newRow("other names") << "<parameter name=\"vouchers\">5</parameter><parameter rename=\"face\">6</parameter>"
                                 << "<parameter name=\"vouchers\">*</parameter><parameter rename=\"face\">*</parameter>";
    // Electricity tokens are one-time codes as well; amounts and units are
    // the answer's own.
    const QString token = "{\"Token\":\"56473829104857362910\",\"Units\":\"112.4\"}";
    // The same code comes twice: as a JSON member, where just the 20 digits are hidden, and as
    // plain text in TokenSMS, where all 24 characters go, blanks too. TokenCount loses even a
    // plain 1, whereas the sum in TenderAmount stays.
    QTest::newRow("tokens of a vend")
        << "<parameter name=\"Token\">" + token + "</parameter><parameter name=\"TokenSMS\">5647 3829 1048 5736 2910"
           "</parameter><parameter name=\"TokenCount\">1</parameter><parameter name=\"TenderAmount\">R 200.00"
           "</parameter>"
        << "<parameter name=\"Token\">{\"Token\":\"********************\",\"Units\":\"112.4\"}</parameter>"
           "<parameter name=\"TokenSMS\">" + hidden("5647 3829 1048 5736 2910") + "</parameter>"
           "<parameter name=\"TokenCount\">*</parameter><parameter name=\"TenderAmount\">R 200.00</parameter>";
    // The JSON's quotes are written as entities. They have to be understood to find the pin, yet
    // stay as written in the copy.
    const QString escapedPin = QStringLiteral("{&quot;pin&quot;:&quot;8472 9163&quot;}");
    QTest::newRow("any letter case, single quotes, entities")
        << QStringLiteral("<Parameter name='VOUCHER'>%1</Parameter>").arg(escapedPin)
        << QStringLiteral("<Parameter name='VOUCHER'>{&quot;pin&quot;:&quot;*********&quot;}</Parameter>");
    // Two JSON objects with a line break between them aren't one JSON text, so all of it is
    // hidden. The asterisks count the text as written: 39 characters for each object with its
    // entities and 1 for the line break make 79, where the decoded text would have 39 in all.
    QTest::newRow("beside other parameters")
        << QStringLiteral("<parameters><parameter name=\"expire\">2030</parameter>"
                          "<parameter name=\"Voucher\">%1\n%1</parameter><parameter name=\"face\">100</parameter>"
                          "</parameters>")
               .arg(escapedPin)
        << QStringLiteral("<parameters><parameter name=\"expire\">2030</parameter>"
                          "<parameter name=\"Voucher\">%1</parameter><parameter name=\"face\">100</parameter>"
                          "</parameters>")
               .arg(hidden(escapedPin + "\n" + escapedPin));
    // What a vend's answer says of itself stays: its notes, its tariffs and
    // their blocks, its own receipt numbers and dates; the meter, the token
    // and the account are the customer's.
    QTest::newRow("a vend's own words around the customer's")
        << QStringLiteral("<parameter name=\"Notes\">[\"Keep this receipt\",\"Enter the token on your meter\"]"
                          "</parameter><parameter name=\"Meter\">{\"MeterNum\":\"04123456789\",\"Sgc\":\"600123\"}"
                          "</parameter><parameter name=\"Token\">{\"Type\":\"Sale\",\"Receipt\":\"811205\","
                          "\"Date\":\"2024-03-14 10:42\",\"Token\":\"56473829104857362910\",\"Tariff\":\"Homelight "
                          "20A@Block tariff\",\"TariffBlocks\":[{\"Amount\":\"R 96.20\",\"Desc\":\"Block 1 (0-350 kWh)\"}]}"
                          "</parameter><parameter name=\"Debts\">[{\"Reason\":\"Arrears recovery\",\"AccountNumber\":"
                          "\"3000412233\",\"Tariff\":{\"Name\":\"ARR\"}}]</parameter>"
                          "<parameter name=\"CustMsg\">Thank you for buying electricity</parameter>")
        << QStringLiteral("<parameter name=\"Notes\">[\"Keep this receipt\",\"Enter the token on your meter\"]"
                          "</parameter><parameter name=\"Meter\">{\"MeterNum\":\"***********\",\"Sgc\":\"600123\"}"
                          "</parameter><parameter name=\"Token\">{\"Type\":\"Sale\",\"Receipt\":\"811205\","
                          "\"Date\":\"2024-03-14 10:42\",\"Token\":\"********************\",\"Tariff\":\"Homelight "
                          "20A@Block tariff\",\"TariffBlocks\":[{\"Amount\":\"R 96.20\",\"Desc\":\"Block 1 (0-350 kWh)\"}]}"
                          "</parameter><parameter name=\"Debts\">[{\"Reason\":\"Arrears recovery\",\"AccountNumber\":"
                          "\"**********\",\"Tariff\":{\"Name\":\"ARR\"}}]</parameter>"
                          "<parameter name=\"CustMsg\">Thank you for buying electricity</parameter>");
    // In the charges only the 20 digits of BillNumber are hidden; the sum, a JSON number without
    // quotes, and the Cyrillic sentences stay. The description is kept for what it says: a
    // person's name under Description is hidden in a later row.
    QTest::newRow("a bill's own words around the customer's")
        << QStringLiteral("<parameter name=\"description\">Найдено начислений: 1</parameter><parameter name=\"charges\">"
                          "[{\"BillNumber\":\"18810177230412345678\",\"ChargeAmount\":1500,\"BillFor\":\"Штраф за "
                          "превышение скорости\",\"TreasureBranch\":\"УФК по г. Москве\"}]</parameter>")
        << QStringLiteral("<parameter name=\"description\">Найдено начислений: 1</parameter><parameter name=\"charges\">"
                          "[{\"BillNumber\":\"********************\",\"ChargeAmount\":1500,\"BillFor\":\"Штраф за "
                          "превышение скорости\",\"TreasureBranch\":\"УФК по г. Москве\"}]</parameter>");
    // A tour's contract found: the holder's names are the customer's, the sum
    // due the answer's own; so is a voucher's package, its PIN the customer's.
    QTest::newRow("a tour's contract found")
        << QStringLiteral("<parameter name=\"dogovor_name\">Иван</parameter><parameter name=\"dogovor_surname\">"
                          "Петров</parameter><parameter name=\"rur_charge\">45000</parameter>")
        << QStringLiteral("<parameter name=\"dogovor_name\">****</parameter><parameter name=\"dogovor_surname\">"
                          "******</parameter><parameter name=\"rur_charge\">45000</parameter>");
    // The keys are Cyrillic and one has a hyphen; the PIN is found all the same, while the package
    // beside it stays.
    QTest::newRow("a voucher's package")
        << QStringLiteral("<parameter name=\"voucher\">{\"Пакет\":\"100 минут\",\"ПИН-код\":\"4821 0057\"}</parameter>")
        << QStringLiteral("<parameter name=\"voucher\">{\"Пакет\":\"100 минут\",\"ПИН-код\":\"*********\"}</parameter>");
    // The value stands in an attribute and the element has no text. Only the contents of value are
    // masked; the parameter's name stays.
    QTest::newRow("a value attribute") << QStringLiteral("<parameter name=\"client\" value=\"Volkov A.\"/>")
                                       << QStringLiteral("<parameter name=\"client\" value=\"*********\"/>");
    // An answer's messages and codes are its own, whatever they are called;
    // a customer's value it gives is one, whatever it is called, under its
    // texts' names and inside its receipt too.
    const QString messages = QStringLiteral(
        "<parameter name=\"message\">Абонент не найден</parameter><parameter name=\"error\">Payment not found"
        "</parameter><parameter name=\"status\">NOT_FOUND</parameter><parameter name=\"text\">Проверьте номер "
        "счёта</parameter>");
    QTest::newRow("the answer's messages") << messages << messages;
    // Under these names the gateway's own texts stay elsewhere, so here the contents decide: a
    // person's name, or the digits of a document or a phone. Strings inside an array or object are
    // judged one by one, so ReceiptNumber stays beside a hidden Payer. BillFor, kept as a sentence
    // in the bill's row, is hidden here because it holds a name.
    QTest::newRow("a customer's values under the names of texts")
        << QStringLiteral("<parameter name=\"Description\">Семёнов Пётр Ильич</parameter><parameter name=\"Notes\">"
                          "[\"4512 654321\"]</parameter><parameter name=\"reason\">79161234567</parameter>"
                          "<parameter name=\"charges\">[{\"BillFor\":\"Кудрин О.П.\"}]</parameter>"
                          "<parameter name=\"Receipt\">{\"ReceiptNumber\":\"811206\",\"Payer\":\"Кудрин Олег\","
                          "\"Phone\":\"+7 916 765-43-21\"}</parameter>")
        << QStringLiteral("<parameter name=\"Description\">******************</parameter><parameter name=\"Notes\">"
                          "[\"***********\"]</parameter><parameter name=\"reason\">***********</parameter>"
                          "<parameter name=\"charges\">[{\"BillFor\":\"***********\"}]</parameter>"
                          "<parameter name=\"Receipt\">{\"ReceiptNumber\":\"811206\",\"Payer\":\"***********\","
                          "\"Phone\":\"****************\"}</parameter>");

    // Where a value stands decides before its shape: a result is the
    // answer's own whatever it holds, a person's value is one whatever its
    // shape.
    QTest::newRow("results and a person's values by their names")
        << QStringLiteral("<parameter name=\"Message\">Ошибка</parameter><parameter name=\"ErrorText\">Invalid Token"
                          "</parameter><parameter name=\"Error\">{\"code\":401,\"description\":\"Not Found\"}"
                          "</parameter><parameter name=\"LastName\">SEMENOV</parameter><parameter name=\"fio\">"
                          "семенов петр ильич</parameter><parameter name=\"Receipt\">Семёнов Пётр</parameter>"
                          "<parameter name=\"address\">г. Москва, ул. Тверская, дом 7</parameter>")
        << QStringLiteral("<parameter name=\"Message\">Ошибка</parameter><parameter name=\"ErrorText\">Invalid Token"
                          "</parameter><parameter name=\"Error\">{\"code\":401,\"description\":\"Not Found\"}"
                          "</parameter><parameter name=\"LastName\">*******</parameter><parameter name=\"fio\">"
                          "******************</parameter><parameter name=\"Receipt\">************</parameter>"
                          "<parameter name=\"address\">******************************</parameter>");

    // The apostrophe in the surname must not end an attribute opened with a double quote: the
    // whole value gives 7 asterisks. In the attribute element, type and title say which document
    // it is and stay, while value holds its number and is hidden.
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
    // The blanks around the number are layout and stay, unlike blanks inside a value, which are
    // masked with it.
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
    // An empty field gets no asterisks and doesn't take in the text that follows. The balance
    // stands outside the identification and stays.
    QTest::newRow("identification")
        << "<identification><person><field name=\"lname\">Petrova</field><field name=\"doc\">4510 123456</field>"
           "<field name=\"note\"></field></person></identification><balance>10</balance>"
        << "<identification><person><field name=\"lname\">*******</field><field name=\"doc\">***********</field>"
           "<field name=\"note\"></field></person></identification><balance>10</balance>";
    // The element appears as a request, with the phone in single quotes, and as the answer to it.
    // Even the short id "P-1" is hidden, since it points to a person.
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
    // A payment's id stays, in contrast to a transfer's. The field that closes itself must not
    // draw in the balance as its text.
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
    // The transfer number, the names and the birthday are to be remembered from this reply; the
    // amount and the id of the missing field are not.
    CustomerValues::rememberReply(
        command(CommandType::FindMoneyTransfer),
        QStringLiteral("<response><moneyTransfers><moneyTransfer id=\"771240031\"><amount currency=\"643\">2750.00"
                       "</amount><recipient Fname=\"Ирина\" Mname=\"Олеговна\" Lname=\"Смородинова\" "
                       "Birthday=\"1984-06-21\"/></moneyTransfer></moneyTransfers>"
                       "<identification><missingfields><text id=\"passport\" title=\"Паспорт\"/></missingfields>"
                       "</identification></response>"));
    // The line spells the values in its own way. The birthday sent as 1984-06-21 is found as
    // 21.06.1984, and the given names are hidden as initials after the surname, with the dots left
    // in. "passport" was only the id of a missing field, so the end of the command type stays
    // readable.
    QCOMPARE(Log4Qt::PersonalData::mask(QStringLiteral("Перевод 771240031 на 2750.00 получает Смородинова И.О., "
                                                       "родилась 21.06.1984; Command type: OrdalisCheckPassport")),
             QStringLiteral("Перевод ********* на 2750.00 получает *********** *.*., "
                            "родилась **.**.****; Command type: OrdalisCheckPassport"));
}

namespace {

// A field of a provider's form with what the customer chose or typed.
Field field(const QString& name, const QString& type, const QString& value, const AttributeList& entries = {})
{
    Field field;
    field.name = name;
    field.type = type;
    field.value = value;
    // For a list field the value is the id of one of these entries: "24" below picks the text
    // about a debt of two years.
    field.variants = entries;
    return field;
}

// What a working day remembers: the forms the operator filled in, the
// gateway's answers to a vend of electricity, a voucher and a bill search.
void rememberTheDay()
{
    // The typed meter number and name are masked in the rows of aDaysLogLines, while the text of
    // the chosen list entry stays readable.
    CustomerValues::remember(FieldList(QList<Field>{
        field("meter", "number", "04123456789"),
        field("period", "list", "24",
              {Attribute("1", "Текущий месяц"), Attribute("24", "Задолженность за два года")}),
        field("fio", "text", "Петров Иван Сергеевич")}));
    // The token comes both as 20 digits and in groups of four, inside a text that also has the
    // units, the sum and the utility's name. Those words must stay readable in the receipt's row,
    // so that text can't be remembered as one value. VatNo, TransRef and Receipt hold digits that
    // have to stay as well.
    CustomerValues::rememberReply(
        command(CommandType::Pay),
        QStringLiteral(
            "<response><payment id=\"6\"><parameters><parameter name=\"Utility\">Eskom</parameter>"
            "<parameter name=\"Meter\">{\"MeterNum\":\"04123456789\",\"Tt\":\"02\",\"Sgc\":\"600123\"}</parameter>"
            "<parameter name=\"Token\">{\"Type\":\"Sale\",\"Units\":\"112.4\",\"Amount\":\"R 180.00\",\"Receipt\":"
            "\"811205\",\"Date\":\"2024-03-14 10:42\",\"Token\":\"56473829104857362910\",\"Description\":"
            "\"Prepaid electricity\",\"Tariff\":\"Homelight 20A@Block tariff\",\"UnitType\":\"kWh\"}</parameter>"
            "<parameter name=\"TokenSMS\">5647 3829 1048 5736 2910 112.4kWh R180.00 Eskom</parameter>"
            "<parameter name=\"Debt\">Debt collected R 12.50</parameter>"
            "<parameter name=\"Debts\">[{\"Reason\":\"Arrears recovery\",\"Amount\":\"R 12.50\",\"AccountNumber\":"
            "\"3000412233\",\"Tariff\":{\"Name\":\"ARR\",\"Desc\":\"Arrears at 25 percent\"}}]</parameter>"
            "<parameter name=\"Notes\">[\"Keep this receipt\",\"Enter the token on your meter\"]</parameter>"
            "<parameter name=\"CustMsg\">Thank you for buying electricity</parameter>"
            "<parameter name=\"VatNo\">VAT No 4740101508, VAT included at 15%</parameter>"
            "<parameter name=\"TransRef\">TR-20240314-004512</parameter>"
            "<parameter name=\"ReceiptHeading\">Prepaid electricity</parameter></parameters></payment></response>"));
    // A refusal's messages stand beside a person's name, once in Cyrillic under Description and
    // once in Latin letters. Later lines must keep the first and hide the second.
    CustomerValues::rememberReply(
        command(CommandType::Check),
        QStringLiteral("<response><payment id=\"9\"><parameters><parameter name=\"message\">Абонент не найден"
                       "</parameter><parameter name=\"error\">Payment not found</parameter><parameter "
                       "name=\"status\">error</parameter><parameter name=\"Description\">Семёнов Пётр Ильич"
                       "</parameter><parameter name=\"Message\">Ошибка</parameter><parameter name=\"Error\">"
                       "{\"code\":\"401\",\"description\":\"Invalid Token\"}</parameter><parameter "
                       "name=\"LastName\">SEMENOV</parameter><parameter name=\"FirstName\">PETR</parameter>"
                       "</parameters></payment></response>"));
    CustomerValues::rememberReply(
        command(CommandType::Pay),
        QStringLiteral("<response><payment id=\"7\"><parameters><parameter name=\"voucher\">{\"PIN\":\"4821 0057 3316 "
                       "9042\",\"airtime\":\"100 минут\",\"Пакет\":\"300 минут\",\"face\":\"100\",\"instruction\":"
                       "\"Наберите *100*ПИН# и кнопку вызова\"}</parameter></parameters></payment></response>"));
    // The date of a bill isn't the customer's: the bill's row writes it as 01.04.2024 and keeps
    // it, while repliesAreRemembered hides a birthday rewritten in the same way.
    CustomerValues::rememberReply(
        command(CommandType::Check),
        QStringLiteral("<response><payment id=\"8\"><parameters><parameter name=\"description\">Найдено начислений: 1"
                       "</parameter><parameter name=\"charges\">[{\"BillNumber\":\"18810177230412345678\","
                       "\"BillFor\":\"Штраф за превышение скорости\",\"TreasureBranch\":\"УФК по г. Москве\","
                       "\"BillDate\":\"2024-04-01T09:00:00\"}]</parameter></parameters></payment></response>"));
}

} // namespace

// A day's log lines, as the devices, the database and the schemes write
// them, after a day of such forms and answers: the program's own words
// stay readable (a printer's and a receipt file's names, a vend's notes,
// the catalogue's list texts, a logo's hash, a field's format, a refusal's
// message and code), while the customer's values around them are masked.
void TestGatewayValues::aDaysLogLines_data()
{
    // Each line reaches mask without a command or a reply to go by, so what was remembered and the
    // look of a value have to decide. Rows with two equal columns guard against masking too much.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("logged");

    // The word "receipt" occurs in the vend's notes, yet the printer and the file keep their
    // names.
    QTest::newRow("a printer's receipt file")
        << "SimulatedReceiptPrinter: receipt /home/op/receipts/receipt-6.txt, meter 04123456789"
        << "SimulatedReceiptPrinter: receipt /home/op/receipts/receipt-6.txt, meter ***********";
    // The token is broken over two lines and padded with blanks, and its five groups are still
    // found. Separators stay in a masked line, so 5647 3829 becomes **** ****, whereas
    // replyLogCopy hides the blanks within a value too.
    QTest::newRow("a vend's receipt")
        << "Eskom Prepaid electricity\nMeter: 04123456789\nToken: 5647 3829 1048\n     5736 2910\n"
           "Homelight 20A\nBlock tariff 112.4 kWh\nKeep this receipt\nEnter the token on your meter\n"
           "Thank you for buying electricity\nVAT No 4740101508, VAT included at 15%\nTR-20240314-004512 811205"
        << "Eskom Prepaid electricity\nMeter: ***********\nToken: **** **** ****\n     **** ****\n"
           "Homelight 20A\nBlock tariff 112.4 kWh\nKeep this receipt\nEnter the token on your meter\n"
           "Thank you for buying electricity\nVAT No 4740101508, VAT included at 15%\nTR-20240314-004512 811205";
    // The account is hidden inside an SQL string; the debt's reason, sum and tariff, which came in
    // the same JSON object, stay.
    QTest::newRow("a vend's debts stored")
        << "INSERT INTO payAttributes VALUES (6, 'Debts', 'Arrears recovery R 12.50 account 3000412233 ARR "
           "Arrears at 25 percent')"
        << "INSERT INTO payAttributes VALUES (6, 'Debts', 'Arrears recovery R 12.50 account ********** ARR "
           "Arrears at 25 percent')";
    // The asterisks in the last line belong to the instruction and stand in the input as well;
    // only the four groups after PIN are masked.
    QTest::newRow("a voucher's receipt")
        << "Voucher\nairtime:  100 минут\nPIN:  4821 0057 3316 9042\nНаберите *100*ПИН# и кнопку вызова"
        << "Voucher\nairtime:  100 минут\nPIN:  **** **** **** ****\nНаберите *100*ПИН# и кнопку вызова";
    // These texts also came with the voucher bought, as its airtime and package, and must not have
    // been remembered as the customer's.
    QTest::newRow("the vouchers offered")
        << "<voucher airtime=\"100 минут\" face=\"100\"/><voucher airtime=\"300 минут\" face=\"300\"/>"
        << "<voucher airtime=\"100 минут\" face=\"100\"/><voucher airtime=\"300 минут\" face=\"300\"/>";
    QTest::newRow("a bill found")
        << "Bill 18810177230412345678 of 01.04.2024: Штраф за превышение скорости, УФК по г. Москве"
        << "Bill ******************** of 01.04.2024: Штраф за превышение скорости, УФК по г. Москве";
    // The form held the full name; the line has the surname with two initials, and both are
    // masked. The chosen entry's text stays, and so does a phrase that resembles it.
    QTest::newRow("a list field's entry")
        << "Период оплаты: Задолженность за два года; отчёт за 2 года, Петров И.С."
        << "Период оплаты: Задолженность за два года; отчёт за 2 года, ****** *.*.";
    // A long run of digits inside the hash stays, unlike the card number in the last row.
    QTest::newRow("a logo's hash")
        << "updateLogos: item 201 hash 59fbc6076581234567890896aa77e9ddd17d24 url http://logos.example/201.png"
        << "updateLogos: item 201 hash 59fbc6076581234567890896aa77e9ddd17d24 url http://logos.example/201.png";
    // The name is found in another grammatical case than the reply's: the surname has 8 letters
    // here and 7 there, the first name 5 and 4. Each is masked at the length it has in the line.
    QTest::newRow("a check refused")
        << "[void PelmoraHandler::checkPayment()]\nAdd payment to check command: 14; Send POST command Check; "
           "error command: Абонент не найден, Payment not found; платёж Семёнову Петру"
        << "[void PelmoraHandler::checkPayment()]\nAdd payment to check command: 14; Send POST command Check; "
           "error command: Абонент не найден, Payment not found; платёж ******** *****";
    // The refusal's one-word message stays even where it begins a longer text; the name in Latin
    // letters goes.
    QTest::newRow("the gateway's result after a refusal")
        << "<result code=\"0\" fatal=\"false\">OK</result>\nSelling successfully completed; Ошибка сети; "
           "Invalid Token; card holder SEMENOV PETR"
        << "<result code=\"0\" fatal=\"false\">OK</result>\nSelling successfully completed; Ошибка сети; "
           "Invalid Token; card holder ******* ****";
    // No form or reply above gives this card number, so its shape alone marks it. The first six
    // and last four digits stay. The format has sixteen zeros in the same grouping and is left
    // alone.
    QTest::newRow("a field's format")
        << "field card title='Номер карты получателя' format='0000 0000 0000 0000;0', card 4276 1234 5678 9014"
        << "field card title='Номер карты получателя' format='0000 0000 0000 0000;0', card 4276 12** **** 9014";
}

void TestGatewayValues::aDaysLogLines()
{
    QFETCH(QString, line);
    QFETCH(QString, logged);
    // Runs again for each row, so a row also works when it is run alone; remembering the same
    // values repeatedly must not change the outcome.
    rememberTheDay();
    QCOMPARE(Log4Qt::PersonalData::mask(line), logged);
}

// A reply that is no gateway text (a proxy's page) is not read as one: of a
// command that carries a client's values it is all hidden.
void TestGatewayValues::textsOfOthersAreNoGatewayText()
{
    CustomerValues::Found found;
    // The page holds a transfer number, but its root is html and read returns false.
    QVERIFY(!GatewayValues::read(QStringLiteral("<html><body>Перевод 771240032 не найден</body></html>"), &found));
    // With no markup to go by, all 13 characters are hidden, the first word too. The number
    // differs in its last digit from the one repliesAreRemembered uses.
    QCOMPARE(CustomerValues::replyLogCopy(command(CommandType::FindMoneyTransfer), QStringLiteral("Нет 771240032")),
             QStringLiteral("*************"));
    // The same text stays as it came under Logos, so the command's type alone makes the
    // difference.
    QCOMPARE(CustomerValues::replyLogCopy(command(CommandType::Logos), QStringLiteral("Нет 771240032")),
             QStringLiteral("Нет 771240032"));
}

QTEST_GUILESS_MAIN(TestGatewayValues)
#include "tst_gatewayvalues.moc"
