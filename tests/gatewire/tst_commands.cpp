/*
 * Checks how commands are written as XML and which text of them is signed. A data row holds a
 * factory, the expected element in canonical form and the expected signed text without the
 * request's guid; checkCommand() builds a request from it, parses the XML back and has the openssl
 * tool confirm the signature. initTestCase() must run first, since it makes the signing key and
 * sets the temporary home folder. The image rows put their files into that folder and count the
 * warnings that a memory appender on GateLogger collects.
 */
#include "opensslcli.h"
#include "requestfixture.h"

#include <gatewire/balancecommand.h>
#include <gatewire/batchcommand.h>
#include <gatewire/cashincommand.h>
#include <gatewire/checkcommand.h>
#include <gatewire/commissioncommand.h>
#include <gatewire/disposablecodecommand.h>
#include <gatewire/findmoneytransfercommand.h>
#include <gatewire/findpersoncommand.h>
#include <gatewire/getpaymentscommand.h>
#include <gatewire/getvoucherscommand.h>
#include <gatewire/identificationcommand.h>
#include <gatewire/initcommand.h>
#include <gatewire/maxidcommand.h>
#include <gatewire/moneytransfercoderemindcommand.h>
#include <gatewire/nodescommand.h>
#include <gatewire/paycommand.h>
#include <gatewire/paymentreportcommand.h>
#include <gatewire/providerlistcommand.h>
#include <gatewire/providerscommand.h>
#include <gatewire/ratescommand.h>
#include <gatewire/request.h>
#include <gatewire/statuscommand.h>

#include <common/utillity.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace RequestFixture;
using CommandFactory = std::function<AbstractCommand*()>;
// Test columns store their values as QVariant, which needs the factory type to be known to the
// meta-type system.
Q_DECLARE_METATYPE(CommandFactory)

namespace {

// The defaults describe an optional text field; rows pass true for required where an empty value
// has to be sent all the same.
Field field(const QString& name, const QString& value, bool required = false,
            const QString& type = QStringLiteral("text"))
{
    Field result;
    result.name = name;
    result.value = value;
    result.required = required;
    result.type = type;
    return result;
}

// Payment 15 of provider 101: 100 plus a commission of 2.5, account 12345.
PaymentInfo examplePayment()
{
    PaymentInfo payment;
    payment.id = 15;
    payment.provider = "101";
    payment.amount = 100;
    payment.commission = 2.5;
    payment.fields.addField(field("account", "12345"));
    return payment;
}

// What examplePayment() must turn into. The user amount is 100 + 2.5 = 102.50, and the receipt is
// written even when it is empty.
const QString ExampleElement = QStringLiteral(
    "payment[amount=100.00,id=15,provider=101,user_amount=102.50](receipt,field[name=account]{12345})");
// The signed text has no separators: id 15, provider 101, amount 100.00, user amount 102.50, then
// the field's name and value. The empty receipt adds nothing.
const QString ExampleSign = QStringLiteral("15101100.00102.50account12345");

// Leaves the commission alone, so the rows expect the same figure for amount and user_amount.
PaymentInfo payment(qlonglong id, double amount)
{
    PaymentInfo result;
    result.id = id;
    result.provider = "mts";
    result.amount = amount;
    result.fields.addField(field("phone", "9001234567", true));
    return result;
}

RegisteredPaymentInfo registered(qlonglong id, qlonglong ptId)
{
    RegisteredPaymentInfo result;
    result.id = id;
    result.ptId = ptId;
    return result;
}

// Wraps a recipe, not a command: each call of the factory creates a new object and then lets fill
// set its members. Rows can thus be listed, or skipped by a filter, without creating any command.
template<typename Command>
CommandFactory make(std::function<void(Command&)> fill = {})
{
    return [fill]() -> AbstractCommand* {
        auto* command = new Command;
        // Calling an empty std::function throws, so a row without settings has to skip this step.
        if (fill)
            fill(*command);
        return command;
    };
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test gives these three names a meaning: initTestCase runs once before everything, init
    // before each data row, and cleanupTestCase once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serviceCommands_data();
    void serviceCommands();
    void paymentCommands_data();
    void paymentCommands();
    void batch_data();
    void batch();
    void imageFieldSendsOnlyDocuments_data();
    void imageFieldSendsOnlyDocuments();

private:
    // These two are outside the slots section, so Qt Test does not run them as tests of their own.
    void addColumns();
    void checkCommand();

    // Both folders are deleted with the test object, together with the key and the files the image
    // rows create.
    QTemporaryDir keys;
    QTemporaryDir home;
    QString keyPath;
    QSharedPointer<Log4Qt::MemoryAppender> log;
};

void TestCommands::initTestCase()
{
    QVERIFY(keys.isValid() && home.isValid());
    // Set before the first request is built. The image rows depend on it: they expect the folder
    // named documents below this home to be the one files may be sent from.
    qputenv("TELLARY_HOME", home.path().toUtf8());
    keyPath = keys.filePath("k1024.pem");
    // The key is made once and shared by all rows, as generating one per request would be slow.
    QVERIFY(OpensslCli::makeKey(keyPath, 1024));

    log.reset(new Log4Qt::MemoryAppender());
    Log4Qt::Logger::logger("GateLogger")->addAppender(log);
}

void TestCommands::init()
{
    // Runs before every row, so the warnings counted in a row are its own.
    log->clear();
}

void TestCommands::cleanupTestCase()
{
    // The logger outlives this object, so the appender is taken off it again.
    Log4Qt::Logger::logger("GateLogger")->removeAppender(log);
}

void TestCommands::addColumns()
{
    // Rows fill the columns by position; this order must match the order of the values after each
    // newRow().
    QTest::addColumn<CommandFactory>("factory");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("sign");
}

// Builds the command into a signed request and checks its element, its
// signed text and the signature over that text.
void TestCommands::checkCommand()
{
    QFETCH(CommandFactory, factory);
    QFETCH(QString, element);
    QFETCH(QString, sign);

    Request request{ AuthInfo(user(keyPath)) };
    request.setCommand(factory());
    const QString xml = request.getXML();
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    // The XML is parsed back and compared in canonical form, so the order of attributes in the raw
    // text does not matter.
    QCOMPARE(canonical(commandElement(doc)), element);
    // The command must be the last element below the root.
    QVERIFY(commandElement(doc).nextSiblingElement().isNull());
    QCOMPARE(request.getSign(), sign + request.guid);
    // openssl is given the text the row expects, not the one getSign() returned, so the signature
    // is tied to the expected value independently.
    QVERIFY(verifyWithOpenssl(keys.path(), keyPath, doc, sign + request.guid));
}

void TestCommands::serviceCommands_data()
{
    addColumns();
    // The offset depends on the machine the test runs on, so the report row builds its expected
    // texts from it.
    const QString zone = Utillity::getTimeZone();

    // The signed text starts with a name of its own and goes on with the values, without the
    // attribute names. Its spelling is not always that of the element: provlist gives Provlist,
    // but findperson gives FindPerson.
    QTest::newRow("provider list") << make<ProviderListCommand>([](auto& c) { c.logos = "big"; })
                                   << "provlist[logos=big]"
                                   << "Provlistbig";
    // An empty value is still written as an attribute, while it adds nothing to the signed text.
    QTest::newRow("provider list without logos") << make<ProviderListCommand>()
                                                 << "provlist[logos=]"
                                                 << "Provlist";
    QTest::newRow("commissions") << make<CommissionCommand>() << "commissions"
                                 << "Commissions";
    QTest::newRow("highest id") << make<MaxIdCommand>() << "getMaxId"
                                << "GetMaxId";
    QTest::newRow("balance") << make<BalanceCommand>() << "balance"
                             << "Balance";
    QTest::newRow("init") << make<InitCommand>() << "init"
                          << "Init";
    QTest::newRow("rates") << make<RatesCommand>() << "rates"
                           << "Rates";
    QTest::newRow("one-time code") << make<DisposableCodeCommand>() << "disposablecode"
                                   << "Disposablecode";
    QTest::newRow("find money transfer")
        << make<FindMoneyTransferCommand>([](auto& c) { c.search = "7712-40"; })
        << "moneyTransfers[search=7712-40]"
        << "MoneyTransfers7712-40";
    QTest::newRow("code reminder")
        << make<MoneyTransferCodeRemindCommand>([](auto& c) { c.id = "555"; })
        << "moneyTransferCodeRemind[id=555]"
        << "MoneyTransferCodeRemind555";
    QTest::newRow("find person") << make<FindPersonCommand>([](auto& c) { c.phone = "79001234567"; })
                                 << "findperson[phone=79001234567]"
                                 << "FindPerson79001234567";
    QTest::newRow("find person without phone") << make<FindPersonCommand>()
                                               << "findperson[phone=]"
                                               << "FindPerson";
    QTest::newRow("vouchers") << make<GetVouchersCommand>([](auto& c) { c.provider = "mts"; })
                              << "vouchers[provider=mts]"
                              << "Vouchersmts";
    // img_type is written as 0 when not asked for, whereas the other attributes are left out.
    QTest::newRow("providers, nothing asked") << make<ProvidersCommand>()
                                              << "providers[img_type=0]"
                                              << "Providers";
    QTest::newRow("providers, all asked")
        << make<ProvidersCommand>([](auto& c) {
               // None of these settings reach the signed text: it is Providers here as in the row
               // before.
               c.needRange = true;
               c.needCommission = true;
               c.imgType = true;
               c.country = "RU";
           })
        << "providers[country=RU,img_type=1,need_commission=true,need_range=true]"
        << "Providers";
    QTest::newRow("nodes") << make<NodesCommand>() << "nodes"
                           << "Nodes";
    QTest::newRow("payments list")
        << make<GetPaymentsCommand>([](auto& c) {
               // Signed in the order field, date, from, limit: state, 2024-03-05, 0 and 50 run
               // together as state2024-03-05050. A from of 0 is a real value and is sent.
               c.field = "state";
               c.date = QDate(2024, 3, 5);
               c.from = 0;
               c.limit = 50;
           })
        << "payments[date=2024-03-05,field=state,from=0,limit=50]"
        << "Paymentsstate2024-03-05050";
    QTest::newRow("payments list, nothing given")
        << make<GetPaymentsCommand>([](auto& c) {
               // The year 1000 and the two -1 values count as not given, so the element has no
               // attributes at all.
               c.date = QDate(1000, 1, 1);
               c.from = -1;
               c.limit = -1;
           })
        << "payments"
        << "Payments";
    // The time zone follows the date directly in both texts, and details=provider is expected
    // although the row does not set it.
    QTest::newRow("payment report")
        << make<PaymentReportCommand>([](auto& c) { c.date = QDate(2024, 3, 5); })
        << "report[date=2024-03-05" + zone + ",details=provider]"
        << "Report2024-03-05" + zone + "provider";
}

void TestCommands::serviceCommands()
{
    checkCommand();
}

void TestCommands::paymentCommands_data()
{
    addColumns();

    QTest::newRow("check, the worked example")
        << make<CheckCommand>([](auto& c) {
               // The time-out appears in the element but not in the signed text.
               c.timeout = 15000;
               c.payment = examplePayment();
           })
        << "check[timeout=15000](" + ExampleElement + ")"
        << "Check" + ExampleSign;
    QTest::newRow("check, async") << make<CheckCommand>([](auto& c) {
        // Asynchronous sending changes both texts: async=true takes the place of the time-out,
        // although one is set, and the signed name becomes AsyncCheck.
        c.async = true;
        c.timeout = 15000;
        c.payment = examplePayment();
    }) << "check[async=true](" + ExampleElement + ")"
       << "AsyncCheck" + ExampleSign;
    QTest::newRow("check, receipt and optional fields")
        << make<CheckCommand>([](auto& c) {
               // Two empty fields show the rule for empty values: the optional comment vanishes
               // from both texts, while the required email stays as an element without text and is
               // signed by its name alone. The receipt's date and number are signed between the
               // amounts and the fields. With no time-out set, check still writes timeout=0.
               c.payment = examplePayment();
               c.payment.receipt.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7));
               c.payment.receipt.number = "0042";
               c.payment.fields.addField(field("comment", "", false));
               c.payment.fields.addField(field("email", "", true));
           })
        << "check[timeout=0](payment[amount=100.00,id=15,provider=101,user_amount=102.50]"
           "(receipt[date=2024-03-05T14:30:07,number=0042],field[name=account]{12345},"
           "field[name=email]))"
        << "Check15101100.00102.502024-03-05T14:30:070042account12345email";
    QTest::newRow("check, amounts rounded to cents") << make<CheckCommand>([](auto& c) {
        c.payment.id = 3;
        c.payment.provider = "7";
        c.payment.amount = 19.99;
        // 0.1 + 0.2 is slightly more than 0.3 in binary; the sum with 19.99 must still come out as
        // 20.29 in both texts.
        c.payment.commission = 0.1 + 0.2;
    }) << "check[timeout=0](payment[amount=19.99,id=3,provider=7,user_amount=20.29](receipt))"
       << "Check3719.9920.29";
    // Unlike check, cash-in leaves the attribute out when no time-out is set.
    QTest::newRow("cash-in without time-out")
        << make<CashinCommand>([](auto& c) { c.payment = examplePayment(); })
        << "cashin(" + ExampleElement + ")"
        << "Cashin" + ExampleSign;
    QTest::newRow("cash-in with time-out") << make<CashinCommand>([](auto& c) {
        c.payment = examplePayment();
        // Setting the time-out adds the attribute, and the signed text stays the same as in the
        // row before.
        c.timeout = 30;
    }) << "cashin[timeout=30](" + ExampleElement + ")"
       << "Cashin" + ExampleSign;
    QTest::newRow("pay") << make<PayCommand>([](auto& c) {
        c.timeout = 15000;
        // A registered payment is sent as its two ids only, signed one after the other: 15 and
        // 900123 give 15900123.
        c.payment = registered(15, 900123);
    }) << "pay[timeout=15000](payment[id=15,pt_id=900123])"
       << "Pay15900123";
    QTest::newRow("pay, async") << make<PayCommand>([](auto& c) {
        // As with check, async=true replaces the time-out and the signed name gets the Async
        // prefix.
        c.async = true;
        c.timeout = 15000;
        c.payment = registered(15, 900123);
    }) << "pay[async=true](payment[id=15,pt_id=900123])"
       << "AsyncPay15900123";
    QTest::newRow("status")
        << make<StatusCommand>([](auto& c) { c.payment = registered(15, 900123); })
        << "status(payment[id=15,pt_id=900123])"
        << "Status15900123";
    // Fields keep the order in which they were added, in the element as in the signed text; the
    // empty optional middlename is dropped from both.
    QTest::newRow("identification") << make<IdentificationCommand>([](auto& c) {
        c.fields.addField(field("phone", "79001234567", true));
        c.fields.addField(field("middlename", ""));
        c.fields.addField(field("name", "Ivan"));
    }) << "identification(person(field[name=phone]{79001234567},field[name=name]{Ivan}))"
       << "Identificationphone79001234567nameIvan";
    // The person element is written even with nothing in it.
    QTest::newRow("identification without fields") << make<IdentificationCommand>()
                                                   << "identification(person)"
                                                   << "Identification";
}

void TestCommands::paymentCommands()
{
    checkCommand();
}

void TestCommands::batch_data()
{
    addColumns();
    // Expected element and signed text for payment(16, 50) and payment(17, 70), shared by the rows
    // below.
    const QString p16 = "payment[amount=50.00,id=16,provider=mts,user_amount=50.00]"
                        "(receipt,field[name=phone]{9001234567})";
    const QString s16 = "16mts50.0050.00phone9001234567";
    const QString p17 = "payment[amount=70.00,id=17,provider=mts,user_amount=70.00]"
                        "(receipt,field[name=phone]{9001234567})";
    const QString s17 = "17mts70.0070.00phone9001234567";

    // The two orders differ: the element lists check before cashin, while the signed text puts the
    // cash-in payments first. Bringing them into line on one side alone would make the signature
    // fail.
    QTest::newRow("cash-in is signed before check")
        << make<BatchCommand>([](auto& c) {
               c.cashin << payment(16, 50);
               c.check << examplePayment();
           })
        << "batch(check(" + ExampleElement + "),cashin(" + p16 + "))"
        << "Batch" + s16 + ExampleSign;
    // Signed as 1, 11, 2, 22, which run together as 111222. Groups without entries get no element.
    QTest::newRow("only status entries")
        << make<BatchCommand>([](auto& c) { c.status << registered(1, 11) << registered(2, 22); })
        << "batch(status(payment[id=1,pt_id=11],payment[id=2,pt_id=22]))"
        << "Batch111222";
    QTest::newRow("all four groups")
        << make<BatchCommand>([](auto& c) {
               // Filled in reverse on purpose of the test: the order of assignment must not show.
               // The element goes check, cashin, pay, status and the signed text cashin, check,
               // pay, status, ending in 3 with 33 and 4 with 44.
               c.status << registered(4, 44);
               c.pay << registered(3, 33);
               c.check << examplePayment();
               c.cashin << payment(16, 50) << payment(17, 70);
           })
        << "batch(check(" + ExampleElement + "),cashin(" + p16 + "," + p17
            + "),pay(payment[id=3,pt_id=33]),status(payment[id=4,pt_id=44]))"
        << "Batch" + s16 + s17 + ExampleSign + "333" + "444";
    QTest::newRow("empty") << make<BatchCommand>() << "batch"
                           << "Batch";
}

void TestCommands::batch()
{
    checkCommand();
}

void TestCommands::imageFieldSendsOnlyDocuments_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("refused");

    const QDir homeDir(home.path());
    QVERIFY(homeDir.mkpath("documents/scans"));
    // Shares its beginning with the documents folder, so comparing paths by plain text prefix
    // would wrongly accept files in it.
    QVERIFY(homeDir.mkpath("documents-old"));
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    const QByteArray photo("\xff\xd8\xff\xe0 photo bytes\x00\x01", 17);
    QFile image(homeDir.filePath("documents/passport.jpg"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(photo);
    image.close();
    QVERIFY(QFile::copy(image.fileName(), homeDir.filePath("documents-old/passport.jpg")));
    QFile secret(homeDir.filePath("secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("not for the gateway");
    secret.close();
    // Three links: one in the documents folder that leads out to the text file, one that stays
    // inside, and one to the root of the file system. They show that the target of a link decides,
    // not the place where the link lies.
    QFile::link(homeDir.filePath("secret.txt"), homeDir.filePath("documents/link-out.jpg"));
    QFile::link(homeDir.filePath("documents/passport.jpg"), homeDir.filePath("documents/scans/link-in.jpg"));
    QFile::link(QDir::rootPath(), homeDir.filePath("documents/root"));
    const QString base64 = QString::fromLatin1(photo.toBase64());

    // An accepted file is sent as the Base64 text of its bytes. The rows marked refused expect an
    // empty text and one warning instead.
    QTest::newRow("file in the documents folder") << homeDir.filePath("documents/passport.jpg")
                                                  << "image" << base64 << false;
    QTest::newRow("link inside the folder") << homeDir.filePath("documents/scans/link-in.jpg")
                                            << "image" << base64 << false;
    QTest::newRow("file outside") << homeDir.filePath("secret.txt") << "image" << "" << true;
    // The key lies in another temporary folder, outside the home folder altogether.
    QTest::newRow("the operator's key") << keyPath << "image" << "" << true;
    QTest::newRow("link leading out") << homeDir.filePath("documents/link-out.jpg") << "image"
                                      << "" << true;
    // Here the link is a folder in the middle of the path, so looking only at the last part of the
    // name would not notice it.
    QTest::newRow("folder link leading out") << homeDir.filePath("documents/root/etc/hostname")
                                             << "image" << "" << true;
    // The path begins with the documents folder as text, but the two dots lead back out of it.
    QTest::newRow("climbing out") << homeDir.filePath("documents/../secret.txt") << "image" << ""
                                  << true;
    QTest::newRow("relative name") << "secret.txt" << "image" << "" << true;
    // A path inside the folder is not enough; it must also name a file that exists, as this row
    // and the next one show.
    QTest::newRow("a folder") << homeDir.filePath("documents/scans") << "image" << "" << true;
    QTest::newRow("missing file") << homeDir.filePath("documents/none.jpg") << "image" << ""
                                  << true;
    QTest::newRow("documents folder of a look-alike")
        << homeDir.filePath("documents-old/passport.jpg") << "image" << "" << true;
    // With no path there is nothing to refuse, so the field is empty without a warning.
    QTest::newRow("no value") << "" << "image" << "" << false;
    // The type is compared with case. Under any other type the value is plain text: the path
    // itself is sent and the file is not opened.
    QTest::newRow("type other than exactly image") << homeDir.filePath("secret.txt") << "Image"
                                                   << homeDir.filePath("secret.txt") << false;
}

void TestCommands::imageFieldSendsOnlyDocuments()
{
    QFETCH(QString, value);
    QFETCH(QString, type);
    QFETCH(QString, sent);
    QFETCH(bool, refused);

    auto* identification = new IdentificationCommand;
    // The field is marked required so that a refused image still leaves an element to inspect; an
    // optional empty field would be dropped from the request.
    identification->fields.addField(field("scan", value, true, type));
    Request request{ AuthInfo(user(keyPath)) };
    request.setCommand(identification);
    QDomDocument doc;
    QVERIFY(doc.setContent(request.getXML()));

    const QDomElement element = commandElement(doc).firstChildElement("person").firstChildElement("field");
    QCOMPARE(element.attribute("name"), QStringLiteral("scan"));
    QCOMPARE(element.text(), sent);
    // The signed text has to follow what was really sent: for a refused file only the field's name
    // remains between the command name and the guid.
    QCOMPARE(request.getSign(), "Identificationscan" + sent + request.guid);

    const QStringList warnings = log->messages(Log4Qt::Level::WARN_INT);
    // Exactly one warning for a refused file, even though the field is used both for the element
    // and for the signed text.
    QCOMPARE(warnings.size(), refused ? 1 : 0);
    if (refused) {
        // The warning names the path and says that the field went out empty, but must not quote
        // the content of the file.
        QVERIFY(warnings.first().contains(value));
        QVERIFY(warnings.first().contains("sent empty"));
        QVERIFY(!warnings.first().contains("not for the gateway"));
    }
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
