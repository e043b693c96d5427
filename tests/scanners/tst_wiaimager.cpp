/*
 * Runs WiaImager against a simulated WIA service and checks what it logs, signals, writes and
 * releases. A typical test sets the simulation's answers through m_wia, opens the driver, lists
 * devices or scans to a file, and compares the simulation's records with the messages and signals
 * gathered from the scanner. init builds a new directory, simulation and scanner for each data
 * row, and cleanup takes them down in an order that lets leftover objects be counted. The last
 * test leaves the scanner aside and counts references on the data callback directly.
 */
#include "fakewia.h"

#include <cwiadatacallback.h>
#include <wiaids.h>
#include <wiaimager.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Property = FakeWia::Property;
using Picture = FakeWia::Picture;

// Lets a Picture travel through QVariant, which the "chosen" column of failedTransfer needs.
Q_DECLARE_METATYPE(Picture)

namespace {

// Encodes a plain 3 by 2 picture as BMP in memory. scansEveryChosenPicture relies on both the size
// and the single colour to recognise the picture in the written PNG.
QByteArray bmpOf(QRgb colour)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Sets the file contents only; the other fields keep Picture's defaults, and a test overrides the
// one whose effect it wants to see.
Picture picture(QRgb colour)
{
    Picture made;
    made.file = bmpOf(colour);
    return made;
}

// Knows when the last reference is gone.
class ObservedCallback : public CWiaDataCallback
{
public:
    // Keeps a reference to the caller's flag, so the flag must outlive the object.
    explicit ObservedCallback(bool& deleted)
        : m_deleted(deleted)
    {
    }

protected:
    // Protected, so a test cannot delete the object directly and has to go through Release().
    ~ObservedCallback() override { m_deleted = true; }

private:
    bool& m_deleted;
};

} // namespace

class WiaImagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each test function.
    void init();
    void cleanup();

    void withoutDeviceManager();
    void listsDevices_data();
    void listsDevices();
    void listingFailures_data();
    void listingFailures();
    void cancelledDialogs_data();
    void cancelledDialogs();
    void scansEveryChosenPicture();
    void failedTransfer_data();
    void failedTransfer();
    void dataCallbackCounting();

private:
    QStringList logged() const;
    // Records the scan's signals in the order they came.
    void recordSignals();

    // Holds the target and must outlast the scanner and the simulation, so it is declared first
    // and reset last.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<FakeWia> m_wia;
    QScopedPointer<WiaImager> m_scanner;
    QScopedPointer<QSignalSpy> m_logged;
    QStringList m_signals;
    QString m_target;
};

void WiaImagerTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_target = m_dir->filePath(QStringLiteral("img_20240102_030405.png"));
    m_wia.reset(new FakeWia(m_dir->path()));
    m_scanner.reset(new WiaImager);
    // The spy is attached before the driver is opened, so messages from a failing openDriver are
    // caught too.
    m_logged.reset(new QSignalSpy(m_scanner.data(), &DeviceCore::AbstractScanner::logMessage));
    // The test object is shared by all rows, so signals of the previous row have to be dropped
    // here.
    m_signals.clear();
    recordSignals();
}

void WiaImagerTest::cleanup()
{
    // The scanner goes first so that whatever it still holds is released before the live objects
    // are counted. The simulation has to exist until that count is read.
    m_scanner.reset();
    m_logged.reset();
    // Null after withoutDeviceManager, which removes the simulation itself.
    if (m_wia)
        QCOMPARE(m_wia->liveObjects, 0);
    // COM initialisations must be balanced by now; listsDevices shows the count at 1 while the
    // driver is open.
    QCOMPARE(comInitializeCount(), 0);
    m_wia.reset();
    m_dir.reset();
}

// Takes the first argument of each recorded logMessage signal, in order of emission.
QStringList WiaImagerTest::logged() const
{
    QStringList texts;
    for (const QList<QVariant>& message : qAsConst(*m_logged))
        texts.append(message.at(0).toString());
    return texts;
}

void WiaImagerTest::recordSignals()
{
    // Both connections end with the scanner, so the next row's connections do not add a second
    // entry per signal.
    connect(m_scanner.data(), &DeviceCore::AbstractScanner::scanComplete, this,
            [this](bool success) { m_signals.append(success ? QStringLiteral("done") : QStringLiteral("failed")); });
    connect(m_scanner.data(), &DeviceCore::AbstractScanner::readyToStop, this,
            [this] { m_signals.append(QStringLiteral("stop")); });
}

// With the simulation gone, creating the device manager fails. openDriver must then undo its COM
// initialisation, and the calls after it must cope with a driver that never opened: no devices, no
// names, a refused scan without signals, and a harmless closeDriver.
void WiaImagerTest::withoutDeviceManager()
{
    m_wia.reset();
    m_scanner->openDriver();
    QCOMPARE(logged(), (QStringList{QStringLiteral("CoCreateInstance failed on CLSID_WiaDevMgr"),
                                    QStringLiteral("Error calling CreateWiaDeviceManager")}));
    QCOMPARE(comInitializeCount(), 0);
    QCOMPARE(m_scanner->scannerCount(), 0);
    QVERIFY(m_scanner->scannerNames().isEmpty());
    QVERIFY(!m_scanner->scanPageToFile(m_target));
    m_scanner->closeDriver();
    QVERIFY(m_signals.isEmpty());
}

void WiaImagerTest::listsDevices_data()
{
    QTest::addColumn<QVariantList>("devices");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("none") << QVariantList() << QStringList();
    QTest::newRow("two") << QVariantList{QStringLiteral("Flatbed A"), QStringLiteral("Сканер Б")}
                         << QStringList{QStringLiteral("Flatbed A"), QStringLiteral("Сканер Б")};
    // The number 42 stands in for a name property that is not a string. The device still counts,
    // so scannerCount gives 3 while scannerNames gives 2 entries.
    QTest::newRow("a name that is no text is left out")
        << QVariantList{QStringLiteral("Flatbed A"), 42, QStringLiteral("Sheet feeder C")}
        << QStringList{QStringLiteral("Flatbed A"), QStringLiteral("Sheet feeder C")};
}

void WiaImagerTest::listsDevices()
{
    QFETCH(QVariantList, devices);
    QFETCH(QStringList, names);
    m_wia->devices = devices;

    m_scanner->openDriver();
    QCOMPARE(comInitializeCount(), 1);
    QCOMPARE(m_scanner->scannerCount(), devices.size());
    QCOMPARE(m_scanner->scannerNames(), names);
    // The devices were listed twice by this point, both times with flags 16.
    QCOMPARE(m_wia->listFlags, (QList<LONG>{16, 16}));
    QVERIFY(logged().isEmpty());

    // Closing must release the device manager and end COM at once, without waiting for the
    // scanner's destructor; afterwards the count falls back to 0.
    m_scanner->closeDriver();
    QCOMPARE(m_wia->liveObjects, 0);
    QCOMPARE(comInitializeCount(), 0);
    QCOMPARE(m_scanner->scannerCount(), 0);
}

void WiaImagerTest::listingFailures_data()
{
    QTest::addColumn<HRESULT>("listAnswer");
    QTest::addColumn<HRESULT>("resetAnswer");
    // Zero-based position of the device whose fetch fails; -1 lets all of them through. With 1,
    // "Flatbed A" is delivered and the second fetch fails, so the names read so far are kept.
    QTest::addColumn<int>("nextFailsAt");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("log");

    QTest::newRow("listing refused") << E_FAIL << S_OK << -1 << QStringList()
                                     << "Error calling IWiaDevMgr::EnumDeviceInfo";
    QTest::newRow("reset refused") << S_OK << E_FAIL << -1 << QStringList()
                                   << "Error calling IEnumWIA_DEV_INFO::Reset()";
    QTest::newRow("second device refused") << S_OK << S_OK << 1 << QStringList{QStringLiteral("Flatbed A")}
                                           << "Error calling pWiaEnumDevInfo->Next";
}

void WiaImagerTest::listingFailures()
{
    QFETCH(HRESULT, listAnswer);
    QFETCH(HRESULT, resetAnswer);
    QFETCH(int, nextFailsAt);
    QFETCH(QStringList, names);
    QFETCH(QString, log);
    m_wia->devices = {QStringLiteral("Flatbed A"), QStringLiteral("Sheet feeder B")};
    m_wia->listAnswer = listAnswer;
    m_wia->resetAnswer = resetAnswer;
    m_wia->nextFailsAt = nextFailsAt;

    m_scanner->openDriver();
    QCOMPARE(m_scanner->scannerNames(), names);
    // Compared before scannerCount is called, so the log holds only what openDriver and
    // scannerNames wrote.
    QCOMPARE(logged(), QStringList{log});
    // Only a refused listing brings the count to 0. A failing reset or fetch spoils the names but
    // leaves the count at 2.
    QCOMPARE(m_scanner->scannerCount(), FAILED(listAnswer) ? 0 : 2);
    m_scanner->closeDriver();
}

void WiaImagerTest::cancelledDialogs_data()
{
    QTest::addColumn<HRESULT>("selectAnswer");
    QTest::addColumn<HRESULT>("dialogAnswer");
    QTest::addColumn<QStringList>("log");

    // S_FALSE passes the SUCCEEDED test, so a cancelled dialog is told from a confirmed one only
    // by comparing with S_OK. Cancelling and failing lead to the same messages.
    QTest::newRow("device dialog cancelled") << S_FALSE << S_OK << QStringList{QStringLiteral("Device not selected")};
    QTest::newRow("device dialog failed") << E_FAIL << S_OK << QStringList{QStringLiteral("Device not selected")};
    QTest::newRow("picture dialog cancelled")
        << S_OK << S_FALSE
        << QStringList{QStringLiteral("Select scanner complete"), QStringLiteral("Device dialog error")};
    QTest::newRow("picture dialog failed")
        << S_OK << E_FAIL
        << QStringList{QStringLiteral("Select scanner complete"), QStringLiteral("Device dialog error")};
}

// A scan that ends in a dialog reports this by returning false and emits neither scanComplete nor
// readyToStop, unlike failedTransfer, where the return value is true.
void WiaImagerTest::cancelledDialogs()
{
    QFETCH(HRESULT, selectAnswer);
    QFETCH(HRESULT, dialogAnswer);
    QFETCH(QStringList, log);
    m_wia->devices = {QStringLiteral("Flatbed A")};
    m_wia->selectAnswer = selectAnswer;
    m_wia->dialogAnswer = dialogAnswer;
    // A good picture is on offer, so the dialog's answer alone prevents the transfer.
    m_wia->pictures = {picture(qRgb(255, 0, 0))};

    m_scanner->openDriver();
    QVERIFY(!m_scanner->scanPageToFile(m_target));
    QCOMPARE(logged(), log);
    QVERIFY(m_signals.isEmpty());
    QCOMPARE(m_wia->transfers, 0);
    QVERIFY(!QFile::exists(m_target));
    // Nothing but the device manager is held once a dialog is over.
    QCOMPARE(m_wia->liveObjects, 1);
    m_scanner->closeDriver();
}

// Three items are chosen: red, a folder and blue. The folder is passed over, which leaves two
// transfers, two "done" signals and a single "stop" at the end.
void WiaImagerTest::scansEveryChosenPicture()
{
    Picture folder = picture(qRgb(0, 255, 0));
    folder.type = 4;
    m_wia->devices = {QStringLiteral("Flatbed A")};
    m_wia->pictures = {picture(qRgb(255, 0, 0)), folder, picture(qRgb(0, 0, 255))};

    m_scanner->openDriver();
    QVERIFY(m_scanner->scanPageToFile(m_target));

    QCOMPARE(m_signals, (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("stop")}));
    QCOMPARE(logged(),
             (QStringList{QStringLiteral("Select scanner complete"), QStringLiteral("Prepare scan complete")}));
    QCOMPARE(m_wia->transfers, 2);
    // The second picture replaced the first.
    QImage written;
    QVERIFY(written.load(m_target, "PNG"));
    QCOMPARE(written.size(), QSize(3, 2));
    // The last pixel of the 3 by 2 picture; blue shows that the later transfer won.
    QCOMPARE(written.pixel(2, 1), qRgb(0, 0, 255));

    // Both properties are written in one batch per transferred picture, and the folder between
    // them gets none.
    const QList<Property> bmpInFile{{4106, VT_CLSID, guidBytes(WiaIds::bmpFormat)}, {4108, VT_I4, 2}};
    QCOMPARE(m_wia->writes, (QList<QList<Property>>{bmpInFile, bmpInFile}));
    QCOMPARE(m_wia->firstPropertyIds, (QList<PROPID>{4098, 4098}));
    QVERIFY(m_wia->mediaEmpty);
    QVERIFY(m_wia->callbacksAnswered);
    // The files WIA wrote are let go of.
    QCOMPARE(m_wia->transferredFiles.size(), 2);
    for (const QString& file : qAsConst(m_wia->transferredFiles))
        QVERIFY2(!QFile::exists(file), qPrintable(file));

    // Both dialogs must have the scanner's own window as parent.
    const HWND window = reinterpret_cast<HWND>(m_scanner->winId());
    QCOMPARE(m_wia->selectParent, window);
    // QCOMPARE wants the same type on both sides, hence the LONG around the literals.
    QCOMPARE(m_wia->selectDeviceType, LONG(1));
    QCOMPARE(m_wia->selectFlags, LONG(0));
    QVERIFY(!m_wia->deviceIdAsked);
    QCOMPARE(m_wia->dialogParent, window);
    QCOMPARE(m_wia->dialogFlags, LONG(0));
    QCOMPARE(m_wia->dialogIntent, LONG(0));

    // The chosen pictures are released with the scan; the devices manager closes the driver.
    QCOMPARE(m_wia->liveObjects, 1);
    m_scanner->closeDriver();
}

void WiaImagerTest::failedTransfer_data()
{
    QTest::addColumn<Picture>("chosen");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("log");   // {file}: the transferred file, {target}: the target path
    QTest::addColumn<int>("transfers");

    // A relative name, because the data function runs before init has made the row's directory;
    // failedTransfer adds the path.
    const QString target = QStringLiteral("img_20240102_030405.png");
    Picture noProperties = picture(qRgb(255, 0, 0));
    noProperties.hasPropertyStorage = false;
    QTest::newRow("no property storage")
        << noProperties << target
        << QStringList{QStringLiteral("pWiaItem->QueryInterface failed on IID_IWiaPropertyStorage")} << 0;
    Picture refusesFormat = picture(qRgb(255, 0, 0));
    refusesFormat.writeAnswer = E_INVALIDARG;
    // No extra message is expected here, so the "failed" signal is the only sign of the refusal.
    QTest::newRow("format and medium refused") << refusesFormat << target << QStringList() << 0;
    Picture noTransfer = picture(qRgb(255, 0, 0));
    noTransfer.hasDataTransfer = false;
    QTest::newRow("no data transfer")
        << noTransfer << target
        << QStringList{QStringLiteral("pWiaItem->QueryInterface failed on IID_IWiaDataTransfer")} << 0;
    Picture transferFails = picture(qRgb(255, 0, 0));
    transferFails.transferAnswer = E_FAIL;
    QTest::newRow("transfer failed") << transferFails << target
                                     << QStringList{QStringLiteral("pWiaDataTransfer->idtGetData failed")} << 1;
    // The transfer itself goes through and is counted; the failure comes when the result is loaded
    // as an image.
    Picture unreadable;
    unreadable.file = "not a bitmap";
    QTest::newRow("transferred file unreadable")
        << unreadable << target << QStringList{QStringLiteral("Transferred file {file} could not be read")} << 1;
    // The directory "missing" does not exist in the fresh temporary directory, so saving fails
    // after a good transfer.
    QTest::newRow("PNG cannot be written")
        << picture(qRgb(255, 0, 0)) << QStringLiteral("missing/img.png")
        << QStringList{QStringLiteral("Scan could not be written to {target}")} << 1;
}

// Once both dialogs are confirmed, scanPageToFile returns true even if the picture fails; the
// outcome arrives as "failed" followed by "stop", and no target file may be left.
void WiaImagerTest::failedTransfer()
{
    QFETCH(Picture, chosen);
    QFETCH(QString, target);
    QFETCH(QStringList, log);
    QFETCH(int, transfers);
    m_wia->devices = {QStringLiteral("Flatbed A")};
    m_wia->pictures = {chosen};
    const QString path = m_dir->filePath(target);

    m_scanner->openDriver();
    QVERIFY(m_scanner->scanPageToFile(path));

    QCOMPARE(m_signals, (QStringList{QStringLiteral("failed"), QStringLiteral("stop")}));
    QCOMPARE(m_wia->transfers, transfers);
    QVERIFY(!QFile::exists(path));
    QStringList expected{QStringLiteral("Select scanner complete"), QStringLiteral("Prepare scan complete")};
    // Each line is copied because replace changes it in place. value(0) yields an empty string
    // when nothing was transferred, which does no harm since such rows have no {file}.
    for (QString line : qAsConst(log))
        expected.append(line.replace(QLatin1String("{file}"), m_wia->transferredFiles.value(0))
                            .replace(QLatin1String("{target}"), path));
    QCOMPARE(logged(), expected);
    m_scanner->closeDriver();
}

// The object starts with one reference. The refused queries add none, the two successful ones
// bring it to 3 and AddRef to 4, so the fourth Release deletes it.
void WiaImagerTest::dataCallbackCounting()
{
    bool deleted = false;
    CWiaDataCallback* callback = new ObservedCallback(deleted);

    // Starts non-null so that the check below proves a refused query clears the pointer.
    void* asked = &deleted;
    QCOMPARE(callback->QueryInterface(WiaIds::propertyStorage, &asked), E_NOINTERFACE);
    QVERIFY(!asked);
    QCOMPARE(callback->QueryInterface(WiaIds::unknown, nullptr), E_INVALIDARG);
    QCOMPARE(callback->QueryInterface(WiaIds::unknown, &asked), S_OK);
    // The cast goes through the interface first, since that is the address a COM caller receives;
    // a direct cast to void* could differ from it.
    QCOMPARE(asked, static_cast<void*>(static_cast<IWiaDataCallback*>(callback)));
    QCOMPARE(callback->QueryInterface(WiaIds::dataCallback, &asked), S_OK);
    QCOMPARE(asked, static_cast<void*>(static_cast<IWiaDataCallback*>(callback)));
    QCOMPARE(callback->AddRef(), ULONG(4));
    QCOMPARE(callback->BandedDataCallback(0, 0, 100, 0, 0, 0, 0, nullptr), S_OK);

    QCOMPARE(callback->Release(), ULONG(3));
    QCOMPARE(callback->Release(), ULONG(2));
    QCOMPARE(callback->Release(), ULONG(1));
    QVERIFY(!deleted);
    // The pointer dangles after this call; only the local flag may be read.
    QCOMPARE(callback->Release(), ULONG(0));
    QVERIFY(deleted);
}

// A main with a GUI application is needed because the scanner supplies a window handle.
QTEST_MAIN(WiaImagerTest)
#include "tst_wiaimager.moc"
