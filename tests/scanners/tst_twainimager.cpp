/*
 * Drives TwainImager against a FakeSourceManager, from opening the driver to the PNG file on disk.
 * A test sets the answers of the fake, starts a scan and then sends the window message with which
 * the source announces a page or asks to be closed. It checks three things afterwards: the signals
 * caught by the spies, the calls the fake recorded and the file written. The helpers at the top
 * build the bitmaps that the source hands over and the colours expected back.
 */
#include "fakesourcemanager.h"

#include <twainimager.h>

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Call = FakeSourceManager::Call;
// Top-down rows of colours, or of palette indexes.
using Pixels = QVector<QVector<quint32>>;
using CountsSet = QList<QPair<TW_UINT16, TW_UINT32>>;

// Lets the types travel as columns of test data. The alias is needed for CountsSet, since the
// comma inside its template arguments would split the macro's argument.
Q_DECLARE_METATYPE(Pixels)
Q_DECLARE_METATYPE(CountsSet)

namespace {

const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);
const QRgb yellow = qRgb(255, 255, 0);
const QRgb navy = qRgb(0, 0, 128);

// A device-independent bitmap as a source hands it over: the header, the
// palette, then the rows bottom-up, each padded to four bytes. pixels are
// top-down colours (16, 24, 32 bits) or palette indexes (1, 8 bits).
QByteArray bitmap(quint16 bits, const Pixels& pixels, const QVector<QRgb>& palette = {}, quint32 colorsUsed = 0,
                  quint32 compression = 0)
{
    // There must be at least one row, and every row must be as long as the first.
    const int width = pixels.first().size();
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header takes 40 bytes. The height is written as a positive number, which in a DIB means
    // that the bottom row comes first.
    out << quint32(40) << qint32(width) << qint32(pixels.size()) << quint16(1) << bits << compression << quint32(0)
        << qint32(3780) << qint32(3780) << colorsUsed << quint32(0);
    // A palette entry is four bytes: blue, green, red and a zero.
    for (QRgb colour : palette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    // Rounds the bits of a row up to whole groups of 32. Three pixels of 24 bits are 72 bits: (72
    // + 31) / 32 gives 3 groups, so 12 bytes for 9 bytes of colour.
    const int rowLength = (bits * width + 31) / 32 * 4;
    for (int y = pixels.size() - 1; y >= 0; --y) {
        QByteArray row(rowLength, '\0');
        for (int x = 0; x < width; ++x) {
            const quint32 value = pixels.at(y).at(x);
            switch (bits) {
            case 32:
            case 24: {
                // Three or four bytes per pixel; at 32 bits the fourth byte stays zero.
                const int at = x * bits / 8;
                row[at] = char(qBlue(value));
                row[at + 1] = char(qGreen(value));
                row[at + 2] = char(qRed(value));
                break;
            }
            case 16: {
                // Keeps the upper five bits of each channel, red highest. Pure red becomes 31 <<
                // 10, or 0x7C00, and is stored low byte first as 00 7C.
                const quint16 pixel = quint16((qRed(value) >> 3) << 10 | (qGreen(value) >> 3) << 5 | qBlue(value) >> 3);
                row[2 * x] = char(pixel & 0xFF);
                row[2 * x + 1] = char(pixel >> 8);
                break;
            }
            case 8:
                row[x] = char(value);
                break;
            case 1:
                // The leftmost pixel is the highest bit of a byte: pixel 9 sets 0x40 in byte 1.
                if (value)
                    row[x / 8] = char(row.at(x / 8) | (0x80 >> (x % 8)));
                break;
            }
        }
        // Raw, because the stream operator for a QByteArray would put its length in front of the
        // bytes.
        out.writeRawData(row.constData(), row.size());
    }
    return data;
}

// Gives the colours a reader should find for palette indexes. An index beyond the palette is not
// allowed.
Pixels throughPalette(const Pixels& indexes, const QVector<QRgb>& palette)
{
    Pixels colours;
    for (const QVector<quint32>& row : indexes) {
        QVector<quint32> line;
        for (quint32 index : row)
            line.append(palette.at(int(index)));
        colours.append(line);
    }
    return colours;
}

QVector<QRgb> gradientPalette(int entries)
{
    QVector<QRgb> palette;
    // Up to 256 entries, no two have the same red, so a pixel read through the wrong entry shows.
    // Of 16 entries, number 3 is red 48, green 207, blue 111.
    for (int index = 0; index < entries; ++index)
        palette.append(qRgb(index * 256 / entries, 255 - index * 256 / entries, (index * 37) % 256));
    return palette;
}

Call call(TW_UINT32 group, TW_UINT16 dataType, TW_UINT16 message)
{
    return Call{group, dataType, message};
}

} // namespace

class TwainImagerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutSourceManager();
    void listsSources_data();
    void listsSources();
    void scanShowsTheSourcesOwnInterface();
    void refusedScan_data();
    void refusedScan();
    void transferCount_data();
    void transferCount();
    void pageThroughTheSource();
    void bitmapsBecomePng_data();
    void bitmapsBecomePng();
    void failedTransfer_data();
    void failedTransfer();
    void transferLoop_data();
    void transferLoop();
    void closeRequestClosesTheSourceOnly();

private:
    // Sends the scanner a window message as the system would.
    void sendMessage(UINT message);
    // Opens the driver and starts a scan into the target file.
    void startScan();
    // Answers readyToStop() as the devices manager does: closes the driver at once.
    void closeDriverWhenReady();

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<FakeSourceManager> m_sources;
    QScopedPointer<TwainImager> m_scanner;
    QScopedPointer<QSignalSpy> m_completed;
    QScopedPointer<QSignalSpy> m_stopped;
    QScopedPointer<QSignalSpy> m_logged;
    // A path inside the temporary folder, so each test starts without the file.
    QString m_target;
};

// Runs before each test, so no test sees the calls or files of another. The source manager is
// installed before the scanner is built.
void TwainImagerTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_target = m_dir->filePath(QStringLiteral("img_20240102_030405.png"));
    m_sources.reset(new FakeSourceManager);
    m_scanner.reset(new TwainImager);
    m_completed.reset(new QSignalSpy(m_scanner.data(), &DeviceCore::AbstractScanner::scanComplete));
    m_stopped.reset(new QSignalSpy(m_scanner.data(), &DeviceCore::AbstractScanner::readyToStop));
    m_logged.reset(new QSignalSpy(m_scanner.data(), &DeviceCore::AbstractScanner::logMessage));
}

void TwainImagerTest::cleanup()
{
    // The spies go before the scanner they watch. The scanner goes before the source manager, so
    // any call it still makes on its way out finds one, and the folder goes last.
    m_completed.reset();
    m_stopped.reset();
    m_logged.reset();
    m_scanner.reset();
    m_sources.reset();
    m_dir.reset();
}

void TwainImagerTest::sendMessage(UINT message)
{
    MSG windowMessage{};
    windowMessage.hwnd = m_scanner->parentWindow();
    windowMessage.message = message;
    // The scanner must not claim the message, even one that it acts on. A failed check in this
    // helper returns from the helper only; the calling test goes on.
    QVERIFY(!m_scanner->processMessage(windowMessage));
}

void TwainImagerTest::startScan()
{
    m_scanner->openDriver();
    QVERIFY(m_scanner->scanPageToFile(m_target));
}

// The slot runs inside the emission, so the driver is closed while the scanner is still handling
// the message that brought the page. The connection lasts for later scans of the same scanner.
void TwainImagerTest::closeDriverWhenReady()
{
    connect(m_scanner.data(), &DeviceCore::AbstractScanner::readyToStop, m_scanner.data(), &TwainImager::closeDriver);
}

void TwainImagerTest::withoutSourceManager()
{
    // The scanner was built while a source manager was installed; openDriver has to notice that
    // there is none now.
    m_sources.reset();
    m_scanner->openDriver();
    QVERIFY(!m_scanner->isDriverValid());
    QCOMPARE(m_scanner->scannerCount(), 0);
    QVERIFY(m_scanner->scannerNames().isEmpty());
    QVERIFY(!m_scanner->scanPageToFile(m_target));
    m_scanner->closeDriver();
    // No count can be negative, so a sum of zero proves that none of the signals came.
    QCOMPARE(m_completed->count() + m_stopped->count() + m_logged->count(), 0);
}

void TwainImagerTest::listsSources_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("listed");

    const QStringList two{QStringLiteral("Flatbed A"), QStringLiteral("Sheet feeder B")};
    QTest::newRow("two sources") << two << true << two;
    QTest::newRow("one source") << QStringList{QStringLiteral("Flatbed A")} << true
                                << QStringList{QStringLiteral("Flatbed A")};
    QTest::newRow("none") << QStringList() << true << QStringList();
    // The sources are there but must not be listed while the source manager is closed.
    QTest::newRow("source manager does not open") << two << false << QStringList();
}

void TwainImagerTest::listsSources()
{
    QFETCH(QStringList, sources);
    QFETCH(bool, opens);
    QFETCH(QStringList, listed);
    m_sources->sources = sources;
    m_sources->opens = opens;

    m_scanner->openDriver();
    // A valid driver means only that a source manager was found: it holds even in the row where
    // that manager refuses to open, which isDsmOpen tells apart.
    QVERIFY(m_scanner->isDriverValid());
    QCOMPARE(m_scanner->isDsmOpen(), opens);
    QVERIFY(m_scanner->parentWindow());
    QCOMPARE(m_scanner->scannerCount(), listed.size());
    QCOMPARE(m_scanner->scannerNames(), listed);

    if (opens) {
        const TW_IDENTITY& application = m_sources->application;
        // The names are fixed-length character arrays; the conversion reads up to the first null,
        // so what follows it is not compared.
        QCOMPARE(QByteArray(application.ProductName), QByteArray("Twain Scan"));
        QCOMPARE(QByteArray(application.ProductFamily), QByteArray("Generic"));
        QCOMPARE(QByteArray(application.Version.Info), QByteArray("1.0"));
        QCOMPARE(application.Version.MajorNum, TW_UINT16(1));
        QCOMPARE(application.Version.Language, TW_UINT16(2));
        QCOMPARE(application.Version.Country, TW_UINT16(1));
        QCOMPARE(application.ProtocolMajor, TW_UINT16(2));
        QCOMPARE(application.ProtocolMinor, TW_UINT16(1));
        QCOMPARE(application.SupportedGroups, TW_UINT32(0x20000003));
    } else {
        QCOMPARE(m_scanner->lastReturnCode(), TWRC_FAILURE);
    }

    // Also runs after an open that failed, so closing has to cope with a source manager that never
    // opened.
    m_scanner->closeDriver();
    QVERIFY(!m_sources->dsmOpen);
    QVERIFY(!m_scanner->isDriverValid());
    QCOMPARE(m_scanner->scannerCount(), 0);
}

void TwainImagerTest::scanShowsTheSourcesOwnInterface()
{
    startScan();

    // The whole list is compared, so an extra call fails the test as much as a wrong order. The
    // transfer count has to be set between opening the source and enabling it.
    QCOMPARE(m_sources->sequence(),
             (QVector<Call>{call(DG_CONTROL, DAT_PARENT, MSG_OPENDSM), call(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT),
                            call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS), call(DG_CONTROL, DAT_CAPABILITY, MSG_SET),
                            call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS)}));
    // The fake's default chosenSource is 1, the second of its sources.
    QCOMPARE(m_sources->openedSource, QStringLiteral("Sheet feeder B"));
    // The count is -1 as a 16-bit number, which reads as 0xFFFF in the 32-bit item.
    QCOMPARE(m_sources->countsSet, (CountsSet{qMakePair(TWTY_INT16, TW_UINT32(0xFFFF))}));
    QCOMPARE(m_sources->enabledWith.ShowUI, TW_BOOL(1));
    QCOMPARE(m_sources->enabledWith.hParent, m_scanner->parentWindow());
    QCOMPARE(m_logged->count(), 2);
    QCOMPARE(m_logged->at(0).at(0).toString(), QStringLiteral("Select scanner complete"));
    QCOMPARE(m_logged->at(1).at(0).toString(), QStringLiteral("Prepare scan complete"));
    // The page comes later, from the source.
    QCOMPARE(m_completed->count() + m_stopped->count(), 0);

    // Messages that are not the source's own go by.
    sendMessage(0x0200);
    QCOMPARE(m_completed->count() + m_stopped->count(), 0);
    // Asking for image information is the first step of a transfer, so without that call none has
    // begun.
    QVERIFY(!m_sources->called(DAT_IMAGEINFO, MSG_GET));
}

void TwainImagerTest::refusedScan_data()
{
    QTest::addColumn<int>("chosenSource");
    QTest::addColumn<bool>("sourceOpens");
    QTest::addColumn<bool>("sourceEnables");
    QTest::addColumn<bool>("opened");

    QTest::newRow("selection cancelled") << -1 << true << true << false;
    QTest::newRow("source does not open") << 0 << false << true << false;
    // The only row where the source stays open after the refusal; it is closed by closeDriver, not
    // by the failed scan.
    QTest::newRow("source refuses its interface") << 0 << true << false << true;
}

void TwainImagerTest::refusedScan()
{
    QFETCH(int, chosenSource);
    QFETCH(bool, sourceOpens);
    QFETCH(bool, sourceEnables);
    QFETCH(bool, opened);
    m_sources->chosenSource = chosenSource;
    m_sources->sourceOpens = sourceOpens;
    m_sources->sourceEnables = sourceEnables;

    m_scanner->openDriver();
    QVERIFY(!m_scanner->scanPageToFile(m_target));
    QCOMPARE(m_scanner->isSourceOpen(), opened);
    // A scan that does not start is reported by the return value alone. A caller waiting for
    // scanComplete would wait in vain.
    QCOMPARE(m_completed->count() + m_stopped->count(), 0);
    // The source does not take messages it was never enabled for.
    sendMessage(FakeSourceManager::transferReadyMessage);
    QVERIFY(!m_sources->called(DAT_EVENT, MSG_PROCESSEVENT));

    m_scanner->closeDriver();
    QVERIFY(!m_sources->sourceOpen);
    QVERIFY(!m_sources->dsmOpen);
}

void TwainImagerTest::transferCount_data()
{
    QTest::addColumn<TW_UINT16>("answer");
    QTest::addColumn<bool>("started");
    QTest::addColumn<CountsSet>("countsSet");

    QTest::newRow("count taken") << TWRC_SUCCESS << true << CountsSet{qMakePair(TWTY_INT16, TW_UINT32(0xFFFF))};
    // TWRC_CHECKSTATUS means that the source took a value of its own. The scanner reads it back,
    // here 3, and sets that value, now as an unsigned item.
    QTest::newRow("source keeps its own count")
        << TWRC_CHECKSTATUS << true
        << CountsSet{qMakePair(TWTY_INT16, TW_UINT32(0xFFFF)), qMakePair(TWTY_UINT16, TW_UINT32(3))};
    // After a refusal nothing is read back or set again, and the source is not enabled.
    QTest::newRow("count refused") << TWRC_FAILURE << false << CountsSet{qMakePair(TWTY_INT16, TW_UINT32(0xFFFF))};
}

void TwainImagerTest::transferCount()
{
    QFETCH(TW_UINT16, answer);
    QFETCH(bool, started);
    QFETCH(CountsSet, countsSet);
    m_sources->countAnswer = answer;
    m_sources->ownCount = 3;

    m_scanner->openDriver();
    QCOMPARE(m_scanner->scanPageToFile(m_target), started);
    QCOMPARE(m_sources->countsSet, countsSet);
    // The count is read back only when the source answered that it chose another one.
    QCOMPARE(m_sources->called(DAT_CAPABILITY, MSG_GET), answer == TWRC_CHECKSTATUS);
    QCOMPARE(m_sources->sourceEnabled, started);
    if (answer == TWRC_FAILURE) {
        QCOMPARE(m_scanner->lastReturnCode(), TWRC_FAILURE);
        QCOMPARE(m_scanner->lastStatus().ConditionCode, TW_UINT16(1));
    }
}

void TwainImagerTest::pageThroughTheSource()
{
    // Connected before the scan, so that the driver closes on the first readyToStop.
    closeDriverWhenReady();
    m_sources->images = {bitmap(24, {{red}})};
    startScan();
    // Drops the calls of the start, so the sequence below begins with the transfer.
    m_sources->calls.clear();

    sendMessage(FakeSourceManager::transferReadyMessage);

    QCOMPARE(m_completed->count(), 1);
    QCOMPARE(m_completed->at(0).at(0).toBool(), true);
    QCOMPARE(m_stopped->count(), 1);
    QCOMPARE(QImage(m_target).pixel(0, 0), red);
    // Closing undoes opening in reverse: the transfer is ended first, then the source is disabled
    // and closed, and the source manager is closed last.
    QCOMPARE(m_sources->sequence(),
             (QVector<Call>{call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET), call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET),
                            call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER),
                            call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS),
                            call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS), call(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM)}));
    QVERIFY(!m_scanner->isDriverValid());
    QVERIFY(!m_scanner->parentWindow());

    // The next scan opens everything afresh.
    m_sources->images = {bitmap(24, {{blue}})};
    // The same connection closes the driver again after this page. The spy has kept the first
    // signal, hence a count of 2, and blue replaces red in the same file.
    startScan();
    sendMessage(FakeSourceManager::transferReadyMessage);
    QCOMPARE(m_completed->count(), 2);
    QCOMPARE(QImage(m_target).pixel(0, 0), blue);
}

void TwainImagerTest::bitmapsBecomePng_data()
{
    QTest::addColumn<QByteArray>("dib");
    QTest::addColumn<Pixels>("expected");

    // The channels are only 0 or 255, which five bits can hold without loss: 255 is stored as 31
    // and must come back as 255. Three pixels per row also leave padding to be skipped at 24 and
    // 16 bits.
    const Pixels colours{{red, green, blue}, {white, black, yellow}};
    QTest::newRow("24-bit, stored bottom-up as blue, green, red") << bitmap(24, colours) << colours;
    QTest::newRow("16-bit 5-5-5 keeps its colours") << bitmap(16, colours) << colours;

    const QVector<QRgb> full = gradientPalette(256);
    // The first and last palette entries are both used. The header counts no colours, which at 8
    // bits stands for all 256.
    const Pixels indexes{{0, 7, 255}, {128, 1, 200}};
    QTest::newRow("8-bit, 256 colours when none are counted")
        << bitmap(8, indexes, full) << throughPalette(indexes, full);
    // With 16 colours counted, the palette takes 64 bytes rather than 1024, so the pixels begin
    // earlier; reading a full palette would run past them.
    const QVector<QRgb> sixteen = gradientPalette(16);
    const Pixels fewIndexes{{0, 15, 3}, {8, 1, 2}};
    QTest::newRow("8-bit, 16 colours counted") << bitmap(8, fewIndexes, sixteen, 16)
                                               << throughPalette(fewIndexes, sixteen);
    const QVector<QRgb> two{navy, yellow};
    // Ten pixels reach into a second byte, and every row still takes four bytes.
    const Pixels bits{{1, 0, 1, 1, 0, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 0, 1, 0, 0}};
    QTest::newRow("1-bit") << bitmap(1, bits, two) << throughPalette(bits, two);

    // From here on no pixels are expected: the scanner must refuse the bitmap.
    QTest::newRow("32-bit") << bitmap(32, colours) << Pixels();
    QTest::newRow("compressed") << bitmap(8, indexes, full, 0, 1) << Pixels();
    // The header and a single row of 12 bytes remain, where the header promises two rows.
    QTest::newRow("shorter than its rows") << bitmap(24, colours).left(40 + 12) << Pixels();
    // The fake hands over a null handle for an empty bitmap.
    QTest::newRow("no image") << QByteArray() << Pixels();
}

void TwainImagerTest::bitmapsBecomePng()
{
    QFETCH(QByteArray, dib);
    QFETCH(Pixels, expected);
    m_sources->images = {dib};
    startScan();

    sendMessage(FakeSourceManager::transferReadyMessage);

    QCOMPARE(m_completed->count(), 1);
    QCOMPARE(m_completed->at(0).at(0).toBool(), !expected.isEmpty());
    // readyToStop comes once for a refused bitmap too, so the driver can be closed either way.
    QCOMPARE(m_stopped->count(), 1);
    QCOMPARE(QFile::exists(m_target), !expected.isEmpty());
    if (expected.isEmpty())
        return;
    QImage written;
    // The format is named, so a file of another format under a .png name does not load.
    QVERIFY(written.load(m_target, "PNG"));
    QCOMPARE(written.size(), QSize(expected.first().size(), expected.size()));
    for (int y = 0; y < expected.size(); ++y) {
        for (int x = 0; x < expected.at(y).size(); ++x)
            QCOMPARE(QColor(written.pixel(x, y)), QColor(expected.at(y).at(x)));
    }
}

void TwainImagerTest::failedTransfer_data()
{
    QTest::addColumn<TW_UINT16>("transferAnswer");
    QTest::addColumn<int>("imageInfoAnswers");
    QTest::addColumn<int>("stopped");

    // A cancelled or failed transfer ends the scan: whoever waits for it is
    // told, and the driver can be closed.
    QTest::newRow("cancelled") << TWRC_CANCEL << -1 << 1;
    QTest::newRow("failed") << TWRC_FAILURE << -1 << 1;
    // The transfer itself would succeed, but the fake answers no query for image information, so
    // the scan has to end before it.
    QTest::newRow("no image information") << TWRC_XFERDONE << 0 << 1;
}

void TwainImagerTest::failedTransfer()
{
    QFETCH(TW_UINT16, transferAnswer);
    QFETCH(int, imageInfoAnswers);
    QFETCH(int, stopped);
    m_sources->images = {bitmap(24, {{red}})};
    m_sources->transferAnswer = transferAnswer;
    m_sources->imageInfoAnswers = imageInfoAnswers;
    startScan();

    sendMessage(FakeSourceManager::transferReadyMessage);

    QCOMPARE(m_completed->count(), 1);
    QCOMPARE(m_completed->at(0).at(0).toBool(), false);
    QCOMPARE(m_stopped->count(), stopped);
    QVERIFY(!QFile::exists(m_target));
    // The pending image must be gone in every row, so the source is not left with a transfer
    // nobody will fetch. MSG_RESET is expected for that except after a cancel.
    QVERIFY(m_sources->images.isEmpty());
    QCOMPARE(m_sources->called(DAT_PENDINGXFERS, MSG_RESET), transferAnswer != TWRC_CANCEL);
}

void TwainImagerTest::transferLoop_data()
{
    QTest::addColumn<bool>("closedWhenReady");
    QTest::addColumn<int>("imageInfoAnswers");
    QTest::addColumn<int>("pages");

    QTest::newRow("every pending page") << false << -1 << 2;
    // One query is answered and the second is not: the loop ends after one page and reports no
    // failed scan for the other, unlike in failedTransfer, where not even the first is answered.
    QTest::newRow("source stops answering") << false << 1 << 1;
    // Two pages are pending, but closing the driver inside readyToStop has to end the loop before
    // the second is asked for.
    QTest::newRow("driver closed after the first page") << true << -1 << 1;
}

void TwainImagerTest::transferLoop()
{
    QFETCH(bool, closedWhenReady);
    QFETCH(int, imageInfoAnswers);
    QFETCH(int, pages);
    if (closedWhenReady)
        closeDriverWhenReady();
    m_sources->images = {bitmap(24, {{red}}), bitmap(24, {{green}})};
    m_sources->imageInfoAnswers = imageInfoAnswers;
    startScan();

    // A single message covers all pending pages; the scanner fetches them one after another while
    // handling it.
    sendMessage(FakeSourceManager::transferReadyMessage);

    QCOMPARE(m_completed->count(), pages);
    for (const QList<QVariant>& completed : qAsConst(*m_completed))
        QCOMPARE(completed.at(0).toBool(), true);
    // readyToStop comes after each page, not once at the end of the loop.
    QCOMPARE(m_stopped->count(), pages);
    QCOMPARE(m_sources->count(DAT_IMAGENATIVEXFER, MSG_GET), pages);
    // Every page goes to the same file: the last one stays.
    QCOMPARE(QImage(m_target).pixel(0, 0), pages == 2 ? green : red);
}

void TwainImagerTest::closeRequestClosesTheSourceOnly()
{
    startScan();
    m_sources->calls.clear();

    sendMessage(FakeSourceManager::closeRequestMessage);

    // No MSG_CLOSEDSM may follow: the source manager stays open for the next scan.
    QCOMPARE(m_sources->sequence(), (QVector<Call>{call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS),
                                                   call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS)}));
    QVERIFY(!m_scanner->isSourceOpen());
    QVERIFY(m_scanner->isDsmOpen());
    // Closing the source without a page is no finished scan, so neither signal comes.
    QCOMPARE(m_completed->count() + m_stopped->count(), 0);

    // The next scan opens the source again on the source manager still open.
    QVERIFY(m_scanner->scanPageToFile(m_target));
    // Reached without another openDriver; the scan alone has to open and enable the source again.
    QVERIFY(m_sources->sourceEnabled);
}

QTEST_MAIN(TwainImagerTest)
#include "tst_twainimager.moc"
