#include "identificationrun.h"

#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/filedialoganswer.h>
#include <support/pdfpages.h>
#include <support/samplefiles.h>
#include <support/standincamera.h>
#include <support/testclock/testclock.h>

#include <camera/cameraform.h>
#include <common/unfinishedrunfiles.h>
#include <devicecore/devicesmanager.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/customscrollarea.h>
#include <forms/paymentfieldlistview.h>
#include <plugincore/pluginsmanager.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace IdentificationReplies;
using DeviceCore::DevicesManager;
using SchemeTest::press;
using namespace SampleFiles;

namespace {

// Ids of the two image fields. The same strings are the keys for handing a path in with the input
// data and for reading the sent path with fieldValue().
const QString photo = QStringLiteral("photo");
const QString docImage = QStringLiteral("docImage");

// The flags decide whether a step can be skipped: with (false, true) the photo step shows Skip and
// the document step does not.
FieldList fieldsWithImages(bool photoRequired, bool documentRequired)
{
    FieldList fields;
    fields << field(QStringLiteral("lname"), QStringLiteral("Last name"))
           << field(photo, QStringLiteral("Photo"), QStringLiteral("image"), photoRequired)
           << field(docImage, QStringLiteral("Passport"), QStringLiteral("image"), documentRequired);
    return fields;
}

} // namespace

// The photo and document steps of the identification: pages from the
// camera, the scanner and picked files, merged into one PDF per step in the
// documents folder, and only the files the run made deleted again.
class TestIdentificationImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cameraPhotoAndScannedDocument();
    void pickedFilesWithoutCameraOrScanner();
    void pickedPdfInDocumentsUsedAsItIs();
    void documentCameraAndBack();
    void skipOffered_data();
    void skipOffered();
    void scanWithoutPageAddsNone_data();
    void scanWithoutPageAddsNone();
    void pageNamesNeverCollide();
    void snapshotNotSavedAddsNoPage();
    void mergeFailureKeepsThePages();
    void copyFailureKeepsThePage();
    void deletionLimitedToFilesOfTheRun_data();
    void deletionLimitedToFilesOfTheRun();
    void imagesOfAnUnfinishedRunGoWithTheProgram();

private:
    // Starts, answers the field list, enters the name and goes on to the
    // photo step; gives its first form.
    DialogWidget* toPhotoStep(bool photoRequired, bool documentRequired, const QVariantMap& input = QVariantMap());
    // Picks path with the form's main button.
    bool pick(DialogWidget* form, const QString& path);
    QStringList documents(const QString& pattern = QStringLiteral("*")) const;
    QString outside(const QString& name) const;

    QScopedPointer<IdentificationRun> m_run;
    QSharedPointer<StandInCamera> m_camera;
};

// Runs once, before init(). Depth and path are set before loadPlugins(), which works from them.
// The last check matters to every test: init() uses the driver without asking whether it is there,
// and Qt Test runs no test function when initTestCase() fails.
void TestIdentificationImages::initTestCase()
{
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setSearchDeep(1);
    plugins->setPluginPath(QStringLiteral(FAKESCANNER_PLUGINS));
    plugins->loadPlugins();
    QVERIFY(TestSupport::fakeScannerDriver());
}

void TestIdentificationImages::init()
{
    m_run.reset(new IdentificationRun);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    // The driver outlives the single test. If scanWithoutPageAddsNone() fails half way, its
    // "scanResult" of false would still be set, so an invalid QVariant clears each property here.
    for (const char* name : {"scanners", "selectResult", "prepareResult", "scanResult"})
        TestSupport::fakeScannerDriver()->setProperty(name, QVariant());
}

void TestIdentificationImages::cleanup()
{
    // The run goes first, so its scheme and forms are destroyed while the camera and the scanner
    // driver they may be using are still in place.
    m_run.reset();
    m_camera.reset();
    CameraDevice::install(nullptr);
    DevicesManager::instance()->setScannerDriver(QString());
}

// Gives null when a form is missing or not the expected one, and leaves it to the caller to report
// that: QVERIFY returns without a value and cannot be used in a function that returns a pointer.
DialogWidget* TestIdentificationImages::toPhotoStep(bool photoRequired, bool documentRequired, const QVariantMap& input)
{
    DialogWidget* form = m_run->startWith(fieldsWithImages(photoRequired, documentRequired), input);
    auto* fields = form ? qobject_cast<PaymentFieldListView*>(form->contentWidget()) : nullptr;
    if (!fields)
        return nullptr;
    // The image fields are taken in their own steps.
    if (fields->fieldViews().size() != 1)
        return nullptr;
    fields->getPaymentFieldViewByName(QStringLiteral("lname"))->setValue(QStringLiteral("Petrov"));
    return press(form, "pushButtonMain") ? m_run->form() : nullptr;
}

// The answer is set up before the press, because the press itself opens the file dialog and a
// later answer would come too late. An empty path stands for a cancelled choice. The result only
// tells whether the button could be pressed, not whether the file was usable.
bool TestIdentificationImages::pick(DialogWidget* form, const QString& path)
{
    answerNextFileDialog(path);
    return press(form, "pushButtonMain");
}

// Sorted by name and limited to plain files, so a test can compare the whole folder with a fixed
// list.
QStringList TestIdentificationImages::documents(const QString& pattern) const
{
    return QDir(m_run->fixture.documents()).entryList({pattern}, QDir::Files, QDir::Name);
}

// Only builds a path beside the documents folder, under the fixture's home; the file is there once
// one of the write helpers has made it.
QString TestIdentificationImages::outside(const QString& name) const
{
    return QDir(m_run->fixture.home()).filePath(QStringLiteral("picked/") + name);
}

void TestIdentificationImages::cameraPhotoAndScannedDocument()
{
    // Camera and scanner are chosen before the run starts, since the photo step shows the camera
    // form or the file form depending on whether a camera is there when it opens.
    m_camera = StandInCamera::installNew();
    DevicesManager::instance()->setScannerDriver(QStringLiteral("fakescanner"));

    DialogWidget* camera = toPhotoStep(true, true);
    QVERIFY(camera);
    QCOMPARE(camera->title(), QStringLiteral("Direct Web-Camera on person"));
    QCOMPARE(camera->helpId(), 100);
    auto* view = qobject_cast<CameraForm*>(camera->contentWidget());
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(400, 300));
    QVERIFY(m_camera->running);
    QCOMPARE(camera->buttonText(), QStringLiteral("Make Snapshot"));
    QCOMPARE(camera->leftButtonText(), QStringLiteral("Back"));
    QVERIFY(!camera->rightButtonIsVisible());

    QVERIFY(press(camera, "pushButtonMain"));
    QVERIFY(!m_camera->running);
    DialogWidget* confirmPhoto = m_run->form();
    QCOMPARE(confirmPhoto->title(), QStringLiteral("Photo"));
    QVERIFY(qobject_cast<CustomScrollArea*>(confirmPhoto->contentWidget()));
    QCOMPARE(documents(QStringLiteral("*.jpg")).size(), 1);

    // The photo becomes a PDF of its own; the snapshot goes.
    QVERIFY(press(confirmPhoto, "pushButtonMain"));
    DialogWidget* step = m_run->form();
    QCOMPARE(step->title(), QStringLiteral("Document scan"));
    QVERIFY(documents(QStringLiteral("*.jpg")).isEmpty());
    QCOMPARE(documents(QStringLiteral("*.pdf")).size(), 1);
    QCOMPARE(step->secondButtonText(), QStringLiteral("From scanner"));
    QVERIFY(!step->rightButtonIsVisible());

    // Two scanned pages.
    for (int page = 0; page < 2; ++page) {
        // The spy is made before the press so that no completion is missed, and anew for each
        // page. Page 0 ends with "Add page", which leads back to the document step; page 1 stays
        // on its confirmation, so the main button pressed after the loop merges both scans.
        QSignalSpy scanned(DevicesManager::instance(), &DevicesManager::scanComplete);
        QVERIFY(press(m_run->form(), "pushButtonSecond"));
        QVERIFY(scanned.wait(TestSupport::untilTheTestTimesOut));
        DialogWidget* confirmScan = m_run->form();
        QCOMPARE(confirmScan->title(), QStringLiteral("Document scan"));
        QCOMPARE(confirmScan->rightButtonText(), QStringLiteral("Add page"));
        if (page == 0)
            QVERIFY(press(confirmScan, "pushButtonRight"));
    }
    QCOMPARE(documents(QStringLiteral("*.png")).size(), 2);
    QVERIFY(press(m_run->form(), "pushButtonMain"));

    // Both PDFs go with the identification, the scans are gone.
    QCOMPARE(m_run->handler->takenCommands().size(), 2);
    const FieldList sent = m_run->sentFields();
    const QString photoFile = sent.fieldValue(photo);
    const QString documentFile = sent.fieldValue(docImage);
    QCOMPARE(QFileInfo(photoFile).absolutePath(), QDir(m_run->fixture.documents()).absolutePath());
    QCOMPARE(pdfPageCount(photoFile), 1);
    QCOMPARE(pdfPageCount(documentFile), 2);
    // The list is sorted by name, so this also expects the photo's file name to sort before the
    // document's. Nothing else may be left, neither the snapshot nor the scans.
    QCOMPARE(documents(), QStringList({QFileInfo(photoFile).fileName(), QFileInfo(documentFile).fileName()}));

    m_run->answer(reply(FieldList(), QStringLiteral("P-5")));
    QVERIFY(documents().isEmpty());
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    // There is no key for photo or docImage: the files they would name are deleted by now, and a
    // later process must not be given their paths. The capital P sorts before the lower-case keys.
    QCOMPARE(m_run->output().keys(), QStringList({"PersonId", "fname", "lname", "mname", "phone"}));
}

void TestIdentificationImages::pickedFilesWithoutCameraOrScanner()
{
    const QString picture = outside(QStringLiteral("client.png"));
    const QString passport = outside(QStringLiteral("passport.pdf"));
    QVERIFY(writeImage(picture, Qt::red));
    QVERIFY(writePdf(passport, QStringLiteral("Passport")));

    // No camera is installed and no scanner driver chosen, so both steps fall back to picking a
    // file.
    DialogWidget* open = toPhotoStep(true, true);
    QVERIFY(open);
    QCOMPARE(open->title(), QStringLiteral("Photo"));
    QCOMPARE(open->text(), QStringLiteral("Select client photo file"));
    QCOMPARE(open->buttonText(), QStringLiteral("Open photo"));
    QVERIFY(!open->rightButtonIsVisible());

    // A cancelled choice changes nothing.
    QVERIFY(pick(open, QString()));
    // The same form object, not just one with the same title: cancelling neither moves on nor
    // builds the step again.
    QCOMPARE(m_run->form(), open);

    QVERIFY(pick(open, picture));
    QCOMPARE(m_run->form()->title(), QStringLiteral("Photo"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));

    DialogWidget* step = m_run->form();
    QCOMPARE(step->title(), QStringLiteral("Document scan"));
    QCOMPARE(step->text(), QStringLiteral("Select document scan file"));
    QVERIFY(!step->secondButtonIsVisible());
    QVERIFY(pick(step, passport));
    DialogWidget* confirmScan = m_run->form();
    QCOMPARE(confirmScan->text(), passport);
    // A PDF is the whole document.
    QVERIFY(!confirmScan->rightButtonIsVisible());
    QVERIFY(press(confirmScan, "pushButtonMain"));

    // The PDF from elsewhere is copied into the documents folder.
    const FieldList sent = m_run->sentFields();
    const QString documentFile = sent.fieldValue(docImage);
    QVERIFY(documentFile != passport);
    QCOMPARE(QFileInfo(documentFile).absolutePath(), QDir(m_run->fixture.documents()).absolutePath());
    QCOMPARE(pdfPageCount(documentFile), 1);
    QCOMPARE(pdfPageCount(sent.fieldValue(photo)), 1);

    // The answer deletes the copy and the merged photo, both made by the run; the two picked
    // originals lie outside the documents folder and stay.
    m_run->answer(reply(FieldList(), QStringLiteral("P-6")));
    QVERIFY(documents().isEmpty());
    QVERIFY(QFile::exists(picture));
    QVERIFY(QFile::exists(passport));
}

void TestIdentificationImages::pickedPdfInDocumentsUsedAsItIs()
{
    const QString earlier = QDir(m_run->fixture.documents()).filePath(QStringLiteral("earlier.pdf"));
    QVERIFY(writePdf(earlier, QStringLiteral("Passport")));
    DialogWidget* open = toPhotoStep(false, true);
    QVERIFY(press(open, "pushButtonRight"));
    QVERIFY(pick(m_run->form(), earlier));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    // The very path that was picked: a PDF already in the documents folder is sent without a copy,
    // unlike the one from elsewhere in pickedFilesWithoutCameraOrScanner(). With no copy made, the
    // run owns no file here and has nothing to delete.
    QCOMPARE(m_run->sentFields().fieldValue(docImage), earlier);

    // Not made by this run: it stays.
    m_run->answer(reply(FieldList(), QStringLiteral("P-7")));
    QCOMPARE(documents(), QStringList{QStringLiteral("earlier.pdf")});
}

void TestIdentificationImages::documentCameraAndBack()
{
    m_camera = StandInCamera::installNew();
    DialogWidget* camera = toPhotoStep(false, true);
    QVERIFY(press(camera, "pushButtonRight"));
    // Skipping has to stop the camera as well, or it would go on running behind the document step.
    QVERIFY(!m_camera->running);
    DialogWidget* step = m_run->form();
    // With a camera and no scanner the second button offers a snapshot; with the scanner chosen,
    // cameraPhotoAndScannedDocument() finds "From scanner" on it.
    QCOMPARE(step->secondButtonText(), QStringLiteral("Make camera snapshot"));

    QVERIFY(press(step, "pushButtonSecond"));
    DialogWidget* documentCamera = m_run->form();
    QCOMPARE(documentCamera->title(), QStringLiteral("Direct Web-Camera on document"));
    QCOMPARE(qobject_cast<CameraForm*>(documentCamera->contentWidget())->size(), QSize(530, 400));
    QVERIFY(m_camera->running);
    QVERIFY(press(documentCamera, "pushButtonLeft"));
    QVERIFY(!m_camera->running);
    QCOMPARE(m_run->form()->title(), QStringLiteral("Document scan"));

    // This time the snapshot is taken: the second button opens the camera again, and the main
    // button of that form saves one picture and shows the confirmation.
    QVERIFY(press(m_run->form(), "pushButtonSecond"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QCOMPARE(documents(QStringLiteral("*.jpg")).size(), 1);
    // Back on the confirmation drops the snapshot with its file.
    QVERIFY(press(m_run->form(), "pushButtonLeft"));
    QVERIFY(documents().isEmpty());
    QCOMPARE(m_run->form()->title(), QStringLiteral("Document scan"));
    QCOMPARE(m_run->form()->buttonText(), QStringLiteral("Open scan"));
}

void TestIdentificationImages::skipOffered_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("photoRequired");
    QTest::addColumn<bool>("documentRequired");

    // Each row stops at the first step that must not offer Skip. "file, photo required" ends at
    // the photo form, "camera, document required" at the document form, and only the two rows with
    // nothing required go on to the sent command.
    QTest::newRow("camera, nothing required") << true << false << false;
    QTest::newRow("camera, document required") << true << false << true;
    QTest::newRow("file, nothing required") << false << false << false;
    QTest::newRow("file, photo required") << false << true << false;
}

void TestIdentificationImages::skipOffered()
{
    QFETCH(bool, camera);
    QFETCH(bool, photoRequired);
    QFETCH(bool, documentRequired);

    if (camera)
        m_camera = StandInCamera::installNew();
    DialogWidget* capture = toPhotoStep(photoRequired, documentRequired);
    // The right button is the way to skip, so it shows exactly when the photo is not required, for
    // the camera form and the file form alike.
    QCOMPARE(capture->rightButtonIsVisible(), !photoRequired);
    if (photoRequired)
        return;
    QCOMPARE(capture->rightButtonText(), QStringLiteral("Skip"));
    QVERIFY(press(capture, "pushButtonRight"));
    DialogWidget* step = m_run->form();
    QCOMPARE(step->title(), QStringLiteral("Document scan"));
    QCOMPARE(step->rightButtonIsVisible(), !documentRequired);
    if (documentRequired)
        return;

    // Skipping the document sends the identification without images.
    QVERIFY(press(step, "pushButtonRight"));
    QCOMPARE(m_run->handler->takenCommands().size(), 2);
    QCOMPARE(m_run->sentFields().fieldValue(photo), QString());
    QCOMPARE(m_run->sentFields().fieldValue(docImage), QString());
}

void TestIdentificationImages::scanWithoutPageAddsNone_data()
{
    // The driver property that is set to false, and whether scanComplete is still expected then. A
    // false "prepareResult" keeps the scan from starting, so no signal comes; a false "scanResult"
    // lets it run and complete, but without a page.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("started");

    QTest::newRow("scan cannot start") << QByteArray("prepareResult") << false;
    QTest::newRow("scan ends without the page") << QByteArray("scanResult") << true;
}

void TestIdentificationImages::scanWithoutPageAddsNone()
{
    QFETCH(QByteArray, property);
    QFETCH(bool, started);

    DevicesManager::instance()->setScannerDriver(QStringLiteral("fakescanner"));
    TestSupport::fakeScannerDriver()->setProperty(property.constData(), false);
    DialogWidget* open = toPhotoStep(false, false);
    QVERIFY(press(open, "pushButtonRight"));
    DialogWidget* step = m_run->form();
    // One spy covers both scans of this test. After the first press its count is 1 or 0 by the
    // row; the wait further down needs a new signal, so the one already counted cannot satisfy it.
    QSignalSpy scanned(DevicesManager::instance(), &DevicesManager::scanComplete);
    QVERIFY(press(step, "pushButtonSecond"));
    if (started)
        QVERIFY(scanned.wait(TestSupport::untilTheTestTimesOut));
    else
        // A scan that started would end on the event loop's next pass.
        QVERIFY(TestSupport::fireTimersDueWithin(0));
    QCOMPARE(scanned.count(), started ? 1 : 0);
    // Still the form the scan was started from, so the operator can try again without going back.
    QCOMPARE(m_run->form(), step);
    QVERIFY(documents().isEmpty());

    // The scanner works again: the page comes.
    TestSupport::fakeScannerDriver()->setProperty(property.constData(), QVariant());
    QVERIFY(press(step, "pushButtonSecond"));
    QVERIFY(scanned.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(m_run->form()->rightButtonText(), QStringLiteral("Add page"));
}

void TestIdentificationImages::pageNamesNeverCollide()
{
    // Files of earlier runs under every name the next seconds would give,
    // from a moment the program's clock is stopped at.
    const QDateTime now(QDate(2026, 3, 5), QTime(23, 59, 50));
    TestClock::set(now);
    // A failed check returns from the test at once, so the clock is released by a guard; otherwise
    // it would stay stopped for the tests that follow.
    const auto release = qScopeGuard([] { TestClock::release(); });
    QStringList earlier;
    for (int second = 0; second < 20; ++second) {
        const QString base = QStringLiteral("img_") + now.addSecs(second).toString(QStringLiteral("yyyyMMdd_hhmmss"));
        for (const char* suffix : {".jpg", ".pdf", ".png"}) {
            earlier << base + QLatin1String(suffix);
            QVERIFY(writeText(QDir(m_run->fixture.documents()).filePath(earlier.last()), "earlier"));
        }
    }

    m_camera = StandInCamera::installNew();
    DialogWidget* camera = toPhotoStep(true, true);
    // The two presses take the photo and confirm it, which writes both a snapshot and its PDF
    // while names for this second are already taken.
    QVERIFY(press(camera, "pushButtonMain"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    // Two document snapshots, in the same second.
    QVERIFY(press(m_run->form(), "pushButtonSecond"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QVERIFY(press(m_run->form(), "pushButtonRight"));
    QVERIFY(press(m_run->form(), "pushButtonSecond"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QVERIFY(press(m_run->form(), "pushButtonMain"));

    const FieldList sent = m_run->sentFields();
    QCOMPARE(pdfPageCount(sent.fieldValue(photo)), 1);
    QCOMPARE(pdfPageCount(sent.fieldValue(docImage)), 2);
    QVERIFY(!earlier.contains(QFileInfo(sent.fieldValue(photo)).fileName()));
    QVERIFY(!earlier.contains(QFileInfo(sent.fieldValue(docImage)).fileName()));
    // Reading the contents back catches a file that was overwritten as well as one that was
    // deleted; the name alone would show only the second.
    for (const QString& name : qAsConst(earlier)) {
        QFile file(QDir(m_run->fixture.documents()).filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly) && file.readAll() == "earlier", qPrintable(name));
    }
}

void TestIdentificationImages::snapshotNotSavedAddsNoPage()
{
    m_camera = StandInCamera::installNew();
    DialogWidget* camera = toPhotoStep(true, true);
    // A null image cannot be saved, so the snapshot fails although the camera itself works.
    m_camera->picture = QImage();
    QVERIFY(press(camera, "pushButtonMain"));
    QCOMPARE(m_run->form(), camera);
    QCOMPARE(camera->text(), QStringLiteral("The snapshot could not be saved"));
    // The camera goes on running after the failure, which is why the second press needs no restart
    // once there is a picture again.
    QVERIFY(m_camera->running);
    QVERIFY(documents().isEmpty());

    m_camera->picture = StandInCamera::defaultPicture();
    QVERIFY(press(camera, "pushButtonMain"));
    QCOMPARE(m_run->form()->title(), QStringLiteral("Photo"));
    QCOMPARE(documents(QStringLiteral("*.jpg")).size(), 1);
}

void TestIdentificationImages::mergeFailureKeepsThePages()
{
    const QString broken = outside(QStringLiteral("broken.png"));
    QVERIFY(writeText(broken, "not an image"));
    DialogWidget* open = toPhotoStep(true, true);
    // The broken file is accepted when picked and gets its confirmation form; that it is no image
    // shows only when the pages are merged.
    QVERIFY(pick(open, broken));
    DialogWidget* confirmPhoto = m_run->form();
    QVERIFY(press(confirmPhoto, "pushButtonMain"));
    QCOMPARE(m_run->form(), confirmPhoto);
    QCOMPARE(confirmPhoto->text(), QStringLiteral("The pages could not be merged into one file"));
    // The failed merge leaves no half-written PDF behind either.
    QVERIFY(documents().isEmpty());

    // The page is still there to be dropped; the picked file stays.
    QVERIFY(press(confirmPhoto, "pushButtonLeft"));
    QCOMPARE(m_run->form()->title(), QStringLiteral("Photo"));
    QCOMPARE(m_run->form()->buttonText(), QStringLiteral("Open photo"));
    QVERIFY(QFile::exists(broken));
}

void TestIdentificationImages::copyFailureKeepsThePage()
{
    const QString passport = outside(QStringLiteral("passport.pdf"));
    QVERIFY(writePdf(passport, QStringLiteral("Passport")));
    DialogWidget* open = toPhotoStep(false, true);
    QVERIFY(press(open, "pushButtonRight"));
    QVERIFY(pick(m_run->form(), passport));
    DialogWidget* confirmScan = m_run->form();

    // The documents folder cannot take the copy.
    const QString folder = m_run->fixture.documents();
    // A plain file takes the folder's place under the same name, so nothing can be written into it
    // whatever rights the test runs with.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeText(folder, "in the way"));
    QVERIFY(press(confirmScan, "pushButtonMain"));
    QCOMPARE(m_run->form(), confirmScan);
    QCOMPARE(confirmScan->text(), QStringLiteral("The file could not be copied"));
    // Only the request for the field list: nothing is sent while the document is not in place.
    QCOMPARE(m_run->handler->takenCommands().size(), 1);

    // The obstacle goes, but the test does not make the folder again. The second press on the same
    // form therefore succeeds only if the program creates the folder before it copies.
    QVERIFY(QFile::remove(folder));
    QVERIFY(press(confirmScan, "pushButtonMain"));
    QCOMPARE(m_run->handler->takenCommands().size(), 2);
    QCOMPARE(pdfPageCount(m_run->sentFields().fieldValue(docImage)), 1);
    QVERIFY(QFile::exists(passport));
}

void TestIdentificationImages::deletionLimitedToFilesOfTheRun_data()
{
    // The way the run ends or turns back, and the title of the form shown afterwards. Closing and
    // stopping bring up no new form, so the document step is still the last one there.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("formAfter");

    QTest::newRow("identified") << "identified" << "Thank you";
    QTest::newRow("missing fields") << "missing fields" << "Error";
    QTest::newRow("closed") << "closed" << "Document scan";
    // The payment that started it is stopped, or the gateway fails it.
    QTest::newRow("stopped") << "stopped" << "Document scan";
    QTest::newRow("failed") << "failed" << "Error";
    QTest::newRow("back to the photo") << "back" << "Photo";
}

void TestIdentificationImages::deletionLimitedToFilesOfTheRun()
{
    QFETCH(QString, road);
    QFETCH(QString, formAfter);

    // A path in the documents folder the run did not make, handed in, and
    // the operator's own picture.
    const QString handedIn = QDir(m_run->fixture.documents()).filePath(QStringLiteral("other.pdf"));
    const QString picture = outside(QStringLiteral("client.png"));
    QVERIFY(writePdf(handedIn, QStringLiteral("Passport")));
    QVERIFY(writeImage(picture, Qt::red));
    QVariantMap input;
    // Both image fields start out with files the run did not make, one inside the documents folder
    // and one outside, so deleting by field value or by folder would each be caught.
    input.insert(docImage, handedIn);
    input.insert(photo, picture);

    DialogWidget* open = toPhotoStep(false, false, input);
    QVERIFY(pick(open, picture));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    DialogWidget* step = m_run->form();
    QCOMPARE(step->title(), QStringLiteral("Document scan"));
    // The PDF handed in and the photo merged from the picture. The picture itself lies elsewhere
    // and is not counted.
    QCOMPARE(documents().size(), 2);

    if (road == QLatin1String("closed")) {
        QVERIFY(press(step, "pushButtonClose"));
        QCOMPARE(m_run->finished.count(), 1);
    } else if (road == QLatin1String("stopped")) {
        // Stopping gives no processFinished, unlike closing, so the clean-up must not depend on
        // that signal.
        QVERIFY(m_run->scheme->stopWithSubProcesses());
        QVERIFY(m_run->finished.isEmpty());
    } else if (road == QLatin1String("failed")) {
        QVERIFY(press(step, "pushButtonRight"));
        // A null response stands for the gateway's failure. The run finishes only after the
        // operator confirms the error form.
        m_run->answer(nullptr);
        QCOMPARE(m_run->form()->text(), QStringLiteral("Operation failed"));
        QVERIFY(press(m_run->form(), "pushButtonMain"));
        QCOMPARE(m_run->finished.count(), 1);
    } else if (road == QLatin1String("back")) {
        QVERIFY(press(step, "pushButtonLeft"));
    } else {
        // Skipped: the document handed in goes as it is.
        QVERIFY(press(step, "pushButtonRight"));
        QCOMPARE(m_run->sentFields().fieldValue(docImage), handedIn);
        // A reply without fields but with an id ends in the thanks; one that lists a field ends in
        // the error form. The files are deleted in both cases.
        if (road == QLatin1String("identified"))
            m_run->answer(reply(FieldList(), QStringLiteral("P-8")));
        else
            m_run->answer(reply(FieldList() << field(QStringLiteral("lname"), QStringLiteral("Last name"))));
    }
    QCOMPARE(m_run->form()->title(), formAfter);

    // The merged photo is gone; nothing else is touched.
    QCOMPARE(documents(), QStringList{QStringLiteral("other.pdf")});
    QVERIFY(QFile::exists(picture));
}

void TestIdentificationImages::imagesOfAnUnfinishedRunGoWithTheProgram()
{
    const QString handedIn = QDir(m_run->fixture.documents()).filePath(QStringLiteral("other.pdf"));
    const QString picture = outside(QStringLiteral("client.png"));
    QVERIFY(writePdf(handedIn, QStringLiteral("Passport")));
    QVERIFY(writeImage(picture, Qt::red));
    QVariantMap input;
    input.insert(docImage, handedIn);

    // The run is left standing at the document step, with its merged photo on disk and no
    // identification sent.
    DialogWidget* open = toPhotoStep(false, false, input);
    QVERIFY(pick(open, picture));
    QVERIFY(press(m_run->form(), "pushButtonMain"));
    QCOMPARE(m_run->form()->title(), QStringLiteral("Document scan"));
    QCOMPARE(documents().size(), 2);

    // The program closes with the run open, or starts again after it was
    // killed: the client's photo goes, what the run did not make stays.
    QCOMPARE(UnfinishedRunFiles::removeAll(), 1);
    QCOMPARE(documents(), QStringList{QStringLiteral("other.pdf")});
    QCOMPARE(UnfinishedRunFiles::removeAll(), 0);
}

QTEST_MAIN(TestIdentificationImages)

#include "tst_identificationimages.moc"
