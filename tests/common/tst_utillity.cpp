/*
 * Checks the static helpers of Utillity against expected values: folders and files, money rounding
 * and amount texts, numbers in words, masking, checks on ids and addresses, workstation facts, PDF
 * output and the builders of Command. Table-driven checks come in pairs, where a slot ending in
 * _data fills rows under column names and its namesake fetches them by those same names. The file
 * checks work inside one temporary folder, which reaches Utillity through the TELLARY_HOME
 * environment variable set in initTestCase. That folder and the environment are shared by the
 * whole run, so a slot that changes a variable puts it back and new files need names of their own.
 */
#include <common/utillity.h>

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstdlib>

// Qt Test runs the private slots in the order declared here, with initTestCase first. A slot named
// like another plus "_data" is not a test itself; it is called to fill the table of its partner,
// so the two must be renamed together.
class TestUtillity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writablePath();
    void folders();
    void roundToCents_data();
    void roundToCents();
    void roundOur_data();
    void roundOur();
    void currencyText_data();
    void currencyText();
    void words_data();
    void words();
    void months();
    void cardMask_data();
    void cardMask();
    void cardMaskForPayment();
    void safeFileIds_data();
    void safeFileIds();
    void webAddresses_data();
    void webAddresses();
    void payOutCodeMaskedForPayment();
    void providerIcon();
    void base64FromFile();
    void workstation();
    void imagesToPdf();
    void builders_data();
    void builders();
    void builderPayloads();

private:
    // Lives as long as the test object and deletes the folder with its contents when destroyed, so
    // files left behind by the slots need no clean-up.
    QTemporaryDir home;
};

void TestUtillity::initTestCase()
{
    // A failure in initTestCase keeps the other slots from running, so nothing is written when the
    // temporary folder could not be made.
    QVERIFY(home.isValid());
    qputenv("TELLARY_HOME", home.path().toUtf8());
}

void TestUtillity::writablePath()
{
    QCOMPARE(Utillity::getWritablePath(), home.path() + "/");
    // The same folder spelled with a doubled slash and a step into "sub" and back out must come
    // out in its clean form with one closing slash. No "sub" folder is made here, so the result
    // must not depend on its existence.
    qputenv("TELLARY_HOME", QByteArray(home.path().toUtf8() + "//sub/../"));
    QCOMPARE(Utillity::getWritablePath(), home.path() + "/");
    qputenv("TELLARY_HOME", home.path().toUtf8());

    qunsetenv("TELLARY_HOME");
    const QString fallback = Utillity::getWritablePath();
    // Put back before the checks below, because a failing QVERIFY returns from the slot at once
    // and would leave later slots without the variable.
    qputenv("TELLARY_HOME", home.path().toUtf8());
    QVERIFY(fallback.endsWith("/"));
    QVERIFY(fallback != home.path() + "/");
}

void TestUtillity::folders()
{
    // None of a, a/b and a/b/c exists yet, so createDir has to make the missing parents too.
    const QString deep = Utillity::getWritablePath() + "a/b/c";
    QVERIFY(Utillity::createDir(deep));
    QVERIFY(QDir(deep).exists());
    QFile file(deep + "/x.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Utillity::shareFile(file.fileName());
    // Checks just the two write bits: after shareFile neither the group nor others may write.
    // Which read bits are set is left open.
    QCOMPARE(QFile::permissions(file.fileName()) & (QFile::WriteOther | QFile::WriteGroup), QFileDevice::Permissions());
    QVERIFY(Utillity::removeDirRecursively(Utillity::getWritablePath() + "a"));
    QVERIFY(!QDir(Utillity::getWritablePath() + "a").exists());
    // Removing a folder that is not there counts as success, so callers need not test for it
    // first.
    QVERIFY(Utillity::removeDirRecursively(Utillity::getWritablePath() + "never-made"));
}

void TestUtillity::roundToCents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("shown");
    // Shown amounts part thousands by no-break spaces.
    const auto shown = [](const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00a0)); };
    QTest::newRow("19.99") << 19.99 << qint64(1999) << "19.99" << shown("19.99");
    QTest::newRow("0.29") << 0.29 << qint64(29) << "0.29" << shown("0.29");
    // The nearest double to 1.005 lies slightly below it, so multiplying by 100 and rounding gives
    // 100. Expecting 101 means the amount is rounded as the decimal number a person reads.
    QTest::newRow("1.005 rounds up") << 1.005 << qint64(101) << "1.01" << shown("1.01");
    QTest::newRow("100.456") << 100.456 << qint64(10046) << "100.46" << shown("100.46");
    // Sums of doubles carry a tiny binary error, as 0.1 + 0.2 in the next row does, and that error
    // must not reach the cents.
    QTest::newRow("sum of texts") << (99.23 + 1.23) << qint64(10046) << "100.46" << shown("100.46");
    QTest::newRow("0.1+0.2") << (0.1 + 0.2) << qint64(30) << "0.30" << shown("0.30");
    // Halves go away from zero: -2.675 becomes -268 cents, the mirror image of 2.675.
    QTest::newRow("negative") << -2.675 << qint64(-268) << "-2.68" << shown("-2.68");
    // The whole part is 0 here, and zero has no minus of its own in integer arithmetic, so the
    // sign has to be carried separately to get "-0.05".
    QTest::newRow("small negative") << -0.05 << qint64(-5) << "-0.05" << shown("-0.05");
    // Rounding carries into a new thousand, so grouping has to follow rounding: 999.995 becomes
    // 100000 cents and then "1 000.00". The underscore in the expected text turns into a no-break
    // space.
    QTest::newRow("999.995 rounds to a thousand") << 999.995 << qint64(100000) << "1000.00" << shown("1_000.00");
    QTest::newRow("large") << 12345678.91 << qint64(1234567891) << "12345678.91" << shown("12_345_678.91");
    QTest::newRow("negative thousands") << -123456.5 << qint64(-12345650) << "-123456.50" << shown("-123_456.50");
    QTest::newRow("zero") << 0.0 << qint64(0) << "0.00" << shown("0.00");
}

void TestUtillity::roundToCents()
{
    QFETCH(double, amount);
    QFETCH(qint64, cents);
    QFETCH(QString, plain);
    QFETCH(QString, shown);
    QCOMPARE(Utillity::toCents(amount), cents);
    QCOMPARE(Utillity::toPlainAmountText(amount), plain);
    QCOMPARE(Utillity::toAmountText(amount), shown);
    // What is shown reads back as the same amount.
    bool read = false;
    // Typed amounts may not be negative: for a row such as -268 cents the text "-2.68" is refused,
    // read becomes false and the value returned amounts to 0 cents. Zero itself is accepted.
    QCOMPARE(Utillity::toCents(Utillity::readTypedAmount(shown, &read)), cents < 0 ? qint64(0) : cents);
    QCOMPARE(read, cents >= 0);
    QCOMPARE(Utillity::fromCents(cents), double(cents) / 100.0);
    // Going from cents to a double and back must lose nothing, also for large values such as
    // 1234567891.
    QCOMPARE(Utillity::toCents(Utillity::fromCents(cents)), cents);
}

void TestUtillity::roundOur_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    QTest::newRow("two digits") << 100.456 << 2 << 100.46;
    // 0.285 is stored slightly below its decimal value, so scaling by 100 and rounding plainly
    // would give 0.28.
    QTest::newRow("half up") << 0.285 << 2 << 0.29;
    QTest::newRow("exact") << 19.99 << 2 << 19.99;
    QTest::newRow("no digits") << 2.5 << 0 << 3.0;
    // Halves move away from zero on the negative side too; adding 0.5 and taking the floor would
    // give -2.
    QTest::newRow("negative half") << -2.5 << 0 << -3.0;
    // Guards against rounding in steps: 1.23449 taken to four digits first is 1.2345, which would
    // then go up to 1.235.
    QTest::newRow("three digits") << 1.23449 << 3 << 1.234;
}

void TestUtillity::roundOur()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a relative difference of about one part in 10^12, so the result
    // need not match the literal bit for bit.
    QCOMPARE(Utillity::roundOur(value, digits), expected);
}

void TestUtillity::currencyText_data()
{
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("withSymbol");
    QTest::addColumn<bool>("withCode");
    QTest::addColumn<QString>("text");
    // A line never breaks inside an amount: no-break spaces part its
    // thousands.
    const auto shown = [](const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00a0)); };
    QTest::newRow("form") << 643 << 25.5 << false << false << "25.50";
    QTest::newRow("receipt") << 643 << 25.5 << false << true << "25.50 RUB";
    QTest::newRow("title") << 643 << 1500.0 << true << false << shown("1_500.00 ₽");
    // With both flags set the sign comes before the letter code, parted by plain blanks.
    QTest::newRow("both") << 840 << 0.1 << true << true << "0.10 $ USD";
    // A currency without a sign adds nothing, not even a trailing blank.
    QTest::newRow("no sign of its own") << 972 << 3.0 << true << false << "3.00";
    // An unknown currency has no sign to show, and its number stands in for the letter code.
    QTest::newRow("unknown currency") << 999 << 3.0 << true << true << "3.00 999";
    QTest::newRow("rounded") << 643 << 19.999 << false << true << "20.00 RUB";
    QTest::newRow("millions") << 643 << 1234567.891 << false << true << shown("1_234_567.89 RUB");
}

void TestUtillity::currencyText()
{
    QFETCH(int, currency);
    QFETCH(double, amount);
    QFETCH(bool, withSymbol);
    QFETCH(bool, withCode);
    QFETCH(QString, text);
    QCOMPARE(Utillity::currencyToString(currency, amount, withSymbol, withCode), text);
}

void TestUtillity::words_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("words");
    QTest::newRow("0") << qint64(0) << QString::fromUtf8("ноль");
    QTest::newRow("1") << qint64(1) << QString::fromUtf8("один");
    QTest::newRow("12") << qint64(12) << QString::fromUtf8("двенадцать");
    QTest::newRow("45") << qint64(45) << QString::fromUtf8("сорок пять");
    // The Russian word for thousand is feminine, so 1 and 2 before it take the forms "одна" and
    // "две", unlike the "один" used for a bare 1 or before a million.
    QTest::newRow("1000") << qint64(1000) << QString::fromUtf8("одна тысяча");
    QTest::newRow("2002") << qint64(2002) << QString::fromUtf8("две тысячи два");
    // 11 takes the plural "тысяч" although it ends in 1, while 21 in the next row takes the
    // singular "тысяча". The last two digits decide, not the last one alone.
    QTest::newRow("11000") << qint64(11000) << QString::fromUtf8("одиннадцать тысяч");
    QTest::newRow("21100") << qint64(21100) << QString::fromUtf8("двадцать одна тысяча сто");
    QTest::newRow("1234567") << qint64(1234567)
                             << QString::fromUtf8("один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь");
    QTest::newRow("negative") << qint64(-5) << QString::fromUtf8("минус пять");
    // This value has no positive counterpart in qint64, so negating it to get the digits after
    // "минус" would overflow.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                            << QString::fromUtf8("минус девять квинтиллионов двести двадцать три квадриллиона "
                                                 "триста семьдесят два триллиона тридцать шесть миллиардов "
                                                 "восемьсот пятьдесят четыре миллиона семьсот семьдесят пять "
                                                 "тысяч восемьсот восемь");
}

void TestUtillity::words()
{
    QFETCH(qint64, number);
    QFETCH(QString, words);
    QCOMPARE(Utillity::intToWords(number), words);
}

void TestUtillity::months()
{
    QCOMPARE(Utillity::monthToWords(1), QString::fromUtf8("января"));
    QCOMPARE(Utillity::monthToWords(12), QString::fromUtf8("декабря"));
    // Months count from 1; a number outside 1 to 12 gives an empty text. QCOMPARE treats a null
    // and an empty QString as equal.
    QCOMPARE(Utillity::monthToWords(0), QString());
    QCOMPARE(Utillity::monthToWords(13), QString());
}

void TestUtillity::cardMask_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("masked");
    // The first six and last four digits stay, with one asterisk for each digit between: 16 - 10 =
    // 6 asterisks here, and 19 - 10 = 9 in the 19-digit row.
    QTest::newRow("16 digits") << "4276380012345678" << "427638******5678";
    // Blanks are dropped before counting, so the result equals that of the unspaced number.
    QTest::newRow("with blanks") << "4276 3800 1234 5678" << "427638******5678";
    QTest::newRow("19 digits") << "2200123456789012345" << "220012*********2345";
    // Too short to keep six and four digits without overlap, so just the last four stay: 6 - 4 = 2
    // asterisks.
    QTest::newRow("short") << "123456" << "**3456";
    QTest::newRow("empty") << "" << "";
}

void TestUtillity::cardMask()
{
    QFETCH(QString, number);
    QFETCH(QString, masked);
    QCOMPARE(Utillity::getMaskedCardNumber(number), masked);
}

void TestUtillity::cardMaskForPayment()
{
    FindedPayment payment;
    FieldShortInfo card;
    card.name = "card";
    card.value = "4276 3800 1234 5679";
    FieldShortInfo phone;
    // Eleven digits that are no card number; the value must come through the masking unchanged.
    phone.name = "phone";
    phone.value = "79001234567";
    // The check digit wrong: a card typed wrong is hidden all the same.
    FieldShortInfo wrongCard;
    wrongCard.name = "card2";
    wrongCard.value = "4111 1111 1111 1112";
    payment.fields << card << phone << wrongCard;
    payment.serviceFields << card;
    payment.attributes << Attribute("card", "4276380012345679");

    // A copy, because the masking changes its argument in place and the second call needs the
    // unmasked payment.
    FindedPayment other = payment;
    Utillity::maskCardNumberForPayment(other, {"default"});
    QCOMPARE(other.fields.at(0).value, card.value);

    // The "CardTransfer" entry is what switches masking on, and it works wherever it stands in the
    // list; with "default" alone the card number above stayed as it was.
    Utillity::maskCardNumberForPayment(payment, {"default", "CardTransfer"});
    QCOMPARE(payment.fields.at(0).value, QString("427638******5679"));
    QCOMPARE(payment.fields.at(1).value, QString("79001234567"));
    QCOMPARE(payment.fields.at(2).value, QString("411111******1112"));
    // The same number sits in three places of the payment, and fields, service fields and
    // attributes must all be covered, or the full number would survive in one of them.
    QCOMPARE(payment.serviceFields.at(0).value, QString("427638******5679"));
    QCOMPARE(payment.attributes.at(0).value, QString("427638******5679"));
}

void TestUtillity::safeFileIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("safe");
    // Shows the characters an id may hold besides letters and digits: underscore, dot and hyphen.
    QTest::newRow("plain") << "mts_1.v-2" << true;
    // A dot is allowed within an id, yet "." and ".." name folders and so need a refusal of their
    // own, apart from the check on characters.
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("traversal") << "../x" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("wildcard") << "a*" << false;
    QTest::newRow("empty") << "" << false;
    // Letters outside the Latin alphabet are refused, so a general Unicode "is a letter" test
    // would be too wide here.
    QTest::newRow("cyrillic") << QString::fromUtf8("мтс") << false;
}

void TestUtillity::safeFileIds()
{
    QFETCH(QString, id);
    QFETCH(bool, safe);
    QCOMPARE(Utillity::isSafeFileId(id), safe);
}

void TestUtillity::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");
    QTest::newRow("https") << "https://dl.example/setup.exe" << true;
    // Schemes are case-insensitive, so capitals must not cause a refusal.
    QTest::newRow("http in capitals") << "HTTP://DL.EXAMPLE/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://dl.example/setup.exe" << false;
    // The scheme is right but the host between the slashes is empty, so checking the scheme alone
    // is not enough.
    QTest::newRow("no host") << "https:///setup.exe" << false;
    QTest::newRow("relative") << "setup.exe" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUtillity::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, web);
    QCOMPARE(Utillity::isWebAddress(QUrl(address)), web);
}

void TestUtillity::payOutCodeMaskedForPayment()
{
    FindedPayment payment;
    FieldShortInfo number;
    number.name = "number";
    number.value = "771240001";
    FieldShortInfo code;
    code.name = "code";
    code.value = "482913";
    payment.fields << number << code;

    FindedPayment other = payment;
    // Without "GrantMoneyTransfer" in the list the code stays readable; the copy keeps this call
    // from touching the payment used below.
    Utillity::maskPayOutCode(other, {"default"});
    QCOMPARE(other.fields.at(1).value, QString("482913"));

    Utillity::maskPayOutCode(payment, {"GrantMoneyTransfer"});
    QCOMPARE(payment.fields.at(0).value, QString("771240001"));
    // Five asterisks replace a code of six digits, so the mask does not give away the length. The
    // neighbouring "number" field is left readable.
    QCOMPARE(payment.fields.at(1).value, QString("*****"));
}

void TestUtillity::providerIcon()
{
    const QString logos = Utillity::getWritablePath() + "logos/";
    QVERIFY(Utillity::createDir(logos));
    // Must come before mts.png is made below: with no file for the provider the answer is an empty
    // path.
    QCOMPARE(Utillity::getProviderIcon("mts"), QString());
    QFile gif(logos + "beeline.gif");
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.close();
    QCOMPARE(Utillity::getProviderIcon("beeline"), logos + "beeline.gif");
    QFile png(logos + "mts.png");
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.close();
    QCOMPARE(Utillity::getProviderIcon("mts"), logos + "mts.png");
    // This file really exists at the place "../secret" would lead to from the logos folder, so the
    // empty answer below cannot be put down to a missing file.
    QFile outside(Utillity::getWritablePath() + "secret.png");
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    QCOMPARE(Utillity::getProviderIcon("../secret"), QString());
}

void TestUtillity::base64FromFile()
{
    const QString path = Utillity::getWritablePath() + "image.bin";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The zero byte and 0xff show that the content is read as raw bytes and not as text. The first
    // three bytes encode to "AAH/", whose slash belongs to the standard Base64 alphabet and not
    // the URL one, and the last three to "YWJj".
    file.write(QByteArray::fromHex("0001ff616263"));
    // Closing flushes the buffered bytes to disk; the helper opens the file by its path and would
    // otherwise find it short or empty.
    file.close();
    QCOMPARE(Utillity::getBase64FromFile(path), QString("AAH/YWJj"));
    QCOMPARE(Utillity::getBase64FromFile(path + ".missing"), QString());
}

void TestUtillity::workstation()
{
    const QString key = Utillity::getMachineKey();
    QCOMPARE(key.size(), 32);
    // The key must be the same on repeated calls.
    QCOMPARE(Utillity::getMachineKey(), key);
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch());

    QVERIFY(QRegularExpression("^[+-][0-9]{2}:[0-9]{2}$").match(Utillity::getTimeZone()).hasMatch());
    // Kept so that the time zone of the run can be put back once the two made-up zones have been
    // tried.
    const QByteArray zone = qgetenv("TZ");
    // POSIX writes the offset in TZ with the sign reversed, as the time to add to local time to
    // reach UTC. "UTC-05:30" is therefore a zone ahead of UTC, shown as "+05:30", and "UTC+03"
    // gives "-03:00".
    qputenv("TZ", "UTC-05:30");
    // Makes the C library read TZ again; changing the variable alone may leave the earlier zone in
    // force.
    tzset();
    QCOMPARE(Utillity::getTimeZone(), QString("+05:30"));
    qputenv("TZ", "UTC+03");
    tzset();
    QCOMPARE(Utillity::getTimeZone(), QString("-03:00"));
    // qgetenv gives a null array for a variable that was not set, which differs from one set to an
    // empty value, so each case is restored as it was.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();

    // The texts depend on the machine running the test, so they are just required not to be empty.
    QVERIFY(!Utillity::getPhoneDescription().isEmpty());
    QVERIFY(!Utillity::getPhoneTooltip().isEmpty());
}

void TestUtillity::imagesToPdf()
{
    const QString dir = Utillity::getWritablePath();
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(dir + "wide.png"));
    QImage tall(100, 300, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    QVERIFY(tall.save(dir + "tall.jpg"));

    const QString pdf = dir + "pages.pdf";
    // An image that cannot be loaded is skipped without failing the whole conversion: three paths
    // go in, two pages come out.
    QVERIFY(Utillity::convertImagesToPDF({dir + "wide.png", dir + "missing.png", dir + "tall.jpg"}, pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects by the character after "/Page". A bare search for "/Type /Page" would
    // also match "/Type /Pages", the node that holds the page tree, and give too many.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);

    // With no usable image at all the call reports failure and must not leave a file behind.
    QVERIFY(!Utillity::convertImagesToPDF({dir + "missing.png"}, dir + "none.pdf"));
    QVERIFY(!QFile::exists(dir + "none.pdf"));
}

void TestUtillity::builders_data()
{
    QTest::addColumn<Command>("command");
    // The command types are written as bare numbers, so a change to the numbering makes these rows
    // fail even if the code still compiles.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("whom");
    QTest::addColumn<QString>("params");

    const QString handler = "vazoridivo";
    Payment payment;
    QTest::newRow("init") << Utillity::comUpdInit("Authorization") << 11 << handler << "";
    QTest::newRow("provider list") << Utillity::comUpdProviderList("UpdateProvider", "big") << 1 << handler << "big";
    QTest::newRow("commissions") << Utillity::comUpdComission("UpdateProvider") << 2 << handler << "";
    QTest::newRow("rates") << Utillity::comUpdRates("UpdateProvider") << 12 << handler << "";
    QTest::newRow("balance") << Utillity::comUpdBallance("vazoridivo") << 5 << handler << "";
    // Unlike the rows around it, this command is addressed to "downloadLogos" and not to the
    // common handler.
    QTest::newRow("logos") << Utillity::comUpdLogos("LogoDownloader") << 4 << "downloadLogos" << "";
    QTest::newRow("one-time code") << Utillity::comDisposableCodeRequest("vazoridivo") << 16 << handler << "";
    QTest::newRow("check") << Utillity::comCheckPayment("vazoridivo", payment) << 9 << handler << "";
    QTest::newRow("cash-in") << Utillity::comCashin("vazoridivo", payment) << 6 << handler << "";
    QTest::newRow("pay") << Utillity::comPayPayment("vazoridivo", payment) << 7 << handler << "";
    QTest::newRow("status") << Utillity::comStatusPayment("vazoridivo", payment) << 8 << handler << "";
    // The payments travel in the attachment, so params stays empty; builderPayloads looks at the
    // attachment itself.
    QTest::newRow("batch") << Utillity::comBatch("vazoridivo", {payment, payment}) << 10 << handler << "";
    QTest::newRow("vouchers") << Utillity::comGetVouchers("", "pin_mts") << 27 << handler << "pin_mts";
    // The text to search for goes into params unchanged, as do the voucher, reminder, passport and
    // bankruptcy arguments in the rows near it.
    QTest::newRow("find transfer") << Utillity::comFindMoneyTransferQuestion("", "N123") << 17 << handler << "N123";
    QTest::newRow("code reminder") << Utillity::comMoneyTransferCodeRemindQuestion("", "T9") << 18 << handler << "T9";
    QTest::newRow("identification") << Utillity::comIdentification("", FieldList()) << 20 << handler << "";
    QTest::newRow("passport") << Utillity::comOrdalis_CheckPassport("", "4510123456") << 28 << "ordalis"
                              << "4510123456";
    QTest::newRow("bankruptcy") << Utillity::comOrdalis_CheckFizBankrot("", "Иванов Иван 1980-02-01") << 29
                                << "ordalis" << "Иванов Иван 1980-02-01";
}

void TestUtillity::builders()
{
    QFETCH(Command, command);
    QFETCH(int, type);
    QFETCH(QString, whom);
    QFETCH(QString, params);
    QCOMPARE(int(command.type), type);
    QCOMPARE(command.whom, whom);
    QCOMPARE(command.params, params);
    QCOMPARE(command.runOrder, 1);
    QCOMPARE(command.extra, 0);
    // The id is a UUID in lower-case hex, grouped 8-4-4-4-12 and without the braces
    // QUuid::toString adds by default.
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(command.id).hasMatch());
}

void TestUtillity::builderPayloads()
{
    // Every command gets its own id: replies are matched by it.
    QSet<QString> ids;
    // Fifty calls with equal arguments; the set drops duplicates, so a repeated id would leave
    // fewer than 50 entries.
    for (int i = 0; i < 50; ++i)
        ids.insert(Utillity::comGetVouchers("", "pin").id);
    QCOMPARE(ids.size(), 50);

    QCOMPARE(Utillity::comUpdInit("Authorization").who, QString("Authorization"));

    Payment payment;
    payment.ptId = 77;
    payment.userId = 3;
    const Command pay = Utillity::comPayPayment("vazoridivo", payment);
    // Checked first because the next line follows the result as a pointer, which would crash if
    // the command carried no payment.
    QVERIFY(pay.attachment.payment());
    QCOMPARE(pay.attachment.payment()->ptId, 77);
    // The command must hold its own copy of the payment: changing the original to 78 afterwards
    // leaves 77 in the attachment.
    payment.ptId = 78;
    QCOMPARE(pay.attachment.payment()->ptId, 77);

    const Command batch = Utillity::comBatch("vazoridivo", {payment, payment, payment});
    QVERIFY(batch.attachment.payments());
    // Equal payments are not merged, so three copies stay three.
    QCOMPARE(batch.attachment.payments()->size(), 3);

    FieldList fields;
    Field name;
    name.name = "lastName";
    name.value = "Ivanov";
    fields.addField(name);
    const Command identification = Utillity::comIdentification("", fields);
    QVERIFY(identification.attachment.fields());
    QCOMPARE(identification.attachment.fields()->fieldValue("lastName"), QString("Ivanov"));

    // A command without a payload has a null attachment, which lets a receiver tell it from one
    // that carries data.
    QVERIFY(Utillity::comUpdInit("x").attachment.isNull());
}

// The .moc file included below is generated from this source, as the Q_OBJECT class is declared in
// a .cpp file and not in a header. Without it the meta-object code would be missing and the
// program would not link.
QTEST_MAIN(TestUtillity)
#include "tst_utillity.moc"
