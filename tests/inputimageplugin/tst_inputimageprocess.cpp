/*
 * Drives the input_image plug-in through its forms by pressing named buttons and answering file
 * dialogs, then checks the host's forms, the files in the fixture's documents folder and the
 * output map. The plug-in object is loaded once and shared by the tests, while the fixture, host
 * and signal spy are made anew for each. Most tests call start() for the edit form, pick() to
 * bring in a file and reach the confirm form, then press a button there. Picked files lie outside
 * the documents folder, so copies can be told from originals.
 */
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/filedialoganswer.h>
#include <support/pdfpages.h>
#include <support/samplefiles.h>
#include <support/standincamera.h>
#include <support/testclock/testclock.h>

#include <camera/cameraform.h>
#include <devicecore/devicesmanager.h>
#include <forms/customscrollarea.h>
#include <forms/dialogwidget.h>
#include <plugincore/pluginsmanager.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

using DeviceCore::DevicesManager;
using SchemeTest::press;
using namespace SampleFiles;

namespace {

// Serves both as the default input and as the expected output: the tests compare what the process
// hands back with this map, after taking out imageFile where a file was saved.
QVariantMap fieldInput()
{
    QVariantMap input;
    input.insert(QStringLiteral("fieldName"), QStringLiteral("passport"));
    input.insert(QStringLiteral("imageCaption"), QStringLiteral("Passport scan"));
    input.insert(QStringLiteral("type"), QStringLiteral("input_image"));
    return input;
}

} // namespace

// The image input as a payment scheme starts it: its forms laid over the
// payment form, pages from files, the scanner and the camera, one PDF in
// the documents folder handed back.
class TestInputImageProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editForm_data();
    void editForm();
    void filePagesMergedOnSave();
    void backDropsTheLastPage();
    void scannedPage_data();
    void scannedPage();
    void pdfPageIsTheWholeImage();
    void closeHandsBackTheInput();
    void stoppedRunKeepsNoPages();
    void cameraSnapshot();
    void snapshotNotSavedAddsNoPage();
    void copyFailureAddsNoPage();
    void mergeFailureKeepsThePages();
    void pageNamesNeverCollide();
    void captionIsShownAsSent();

private:
    // Starts the process with the input; gives the edit form.
    DialogWidget* start(const QVariantMap& input = fieldInput());
    // Asks the host anew at each call, since a press may lay a form on top or take one away. A
    // pointer kept from an earlier call still means the earlier form.
    DialogWidget* top() const { return m_host->top<DialogWidget>(); }
    // Picks path with the edit form's main button.
    bool pick(const QString& path, std::function<void(const QFileDialog&)> seen = {});
    QStringList documents() const;
    QString outside(const QString& name) const;

    QScopedPointer<SchemeTest::SchemeFixture> m_fixture;
    QScopedPointer<SchemeTest::ProcessHost> m_host;
    // One object for the whole run of tests, so whatever state a test leaves in it has to be ended
    // by cleanup() before the next init().
    QSharedPointer<OperationFlow> m_process;
    QScopedPointer<QSignalSpy> m_finished;
    QSharedPointer<StandInCamera> m_camera;
};

void TestInputImageProcess::initTestCase()
{
    // objectCast shares ownership with the loaded object. A failed load and an object of another
    // type both end as null, which the next line catches.
    m_process = TestSupport::loadBuiltPlugin(QStringLiteral("input_image")).objectCast<OperationFlow>();
    QVERIFY(m_process);
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    // The path is a build-time macro. The fake scanner is asked for after loadPlugins(), as its
    // driver comes from a plug-in in that folder.
    plugins->setPluginPath(QStringLiteral(FAKESCANNER_PLUGINS));
    plugins->loadPlugins();
    QVERIFY(TestSupport::fakeScannerDriver());
}

void TestInputImageProcess::init()
{
    m_fixture.reset(new SchemeTest::SchemeFixture);
    QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    m_host.reset(new SchemeTest::ProcessHost);
    m_host->attach(m_process.data());
    // The spy watches the long-lived process object, so a new one per test is what makes the
    // counts of processFinished start at zero.
    m_finished.reset(new QSignalSpy(m_process.data(), &OperationFlow::processFinished));
    // The driver object outlives a test, and scannedPage() sets scanResult on it. Writing an
    // invalid QVariant clears the value, so that no row inherits the answer of the row before.
    for (const char* name : {"scanners", "selectResult", "prepareResult", "scanResult"})
        TestSupport::fakeScannerDriver()->setProperty(name, QVariant());
}

void TestInputImageProcess::cleanup()
{
    // Stopping comes first because a test may end in the middle of a run, as editForm() does, with
    // forms still on the host and pages in the fixture's folder. Host and fixture can go once the
    // process has let go of them.
    m_process->stop();
    m_finished.reset();
    m_host.reset();
    m_fixture.reset();
    m_camera.reset();
    // Camera and scanner driver are set for the whole program, not for one run. Left in place they
    // would show their buttons in the "files only" row of editForm().
    CameraDevice::install(nullptr);
    DevicesManager::instance()->setScannerDriver(QString());
}

// The input has to be set before the process starts, as the first form already shows its caption.
// A refused start gives null.
DialogWidget* TestInputImageProcess::start(const QVariantMap& input)
{
    m_process->setInputData(input);
    return m_process->start() ? top() : nullptr;
}

// The answer must be in place before the press, because the press is what opens the dialog. The
// result tells only that the button was pressed: copyFailureAddsNoPage() gets true here although
// no page was added. A test passes seen to look at the dialog, for instance at its name filters.
bool TestInputImageProcess::pick(const QString& path, std::function<void(const QFileDialog&)> seen)
{
    answerNextFileDialog(path, seen);
    return press(top(), "pushButtonMain");
}

QStringList TestInputImageProcess::documents() const
{
    // Folders are left out, and so are hidden files, as QDir::Hidden is not asked for. Comparing
    // with a one-name list therefore proves that no other visible file is left.
    return QDir(m_fixture->documents()).entryList(QDir::Files, QDir::Name);
}

QString TestInputImageProcess::outside(const QString& name) const
{
    return QDir(m_fixture->home()).filePath(QStringLiteral("picked/") + name);
}

void TestInputImageProcess::editForm_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("scanner");

    // With all four combinations, a button tied to the wrong device fails in a row where just one
    // of the two is present.
    QTest::newRow("files only") << false << false;
    QTest::newRow("camera") << true << false;
    QTest::newRow("scanner") << false << true;
    QTest::newRow("camera and scanner") << true << true;
}

void TestInputImageProcess::editForm()
{
    QFETCH(bool, camera);
    QFETCH(bool, scanner);

    // Devices have to be in place before start(): the buttons are checked straight after it, with
    // no event in between that could add one later.
    if (camera)
        m_camera = StandInCamera::installNew();
    if (scanner)
        DevicesManager::instance()->setScannerDriver(QStringLiteral("fakescanner"));
    DialogWidget* edit = start();
    QVERIFY(edit);
    // Laid over the parent's form, never in its place.
    QVERIFY(m_host->shown.isEmpty());
    QCOMPARE(m_host->pushed.size(), 1);
    QCOMPARE(edit->title(), QStringLiteral("Passport scan"));
    QCOMPARE(edit->text(), QStringLiteral("Select\nPassport scan"));
    QCOMPARE(edit->buttonText(), QStringLiteral("Select scan image file"));
    // There is no page yet, so "Back" has nothing to show.
    QVERIFY(!edit->leftButtonIsVisible());
    QVERIFY(edit->closeButtonIsVisible());
    // The right button stands for the scanner and the second for the camera. Their texts are
    // expected even while the buttons are hidden, so those checks need no condition.
    QCOMPARE(edit->rightButtonIsVisible(), scanner);
    QCOMPARE(edit->rightButtonText(), QStringLiteral("From scanner"));
    QCOMPARE(edit->secondButtonIsVisible(), camera);
    QCOMPARE(edit->secondButtonText(), QStringLiteral("Make camera snapshot"));
}

void TestInputImageProcess::filePagesMergedOnSave()
{
    const QString first = outside(QStringLiteral("page1.png"));
    const QString second = outside(QStringLiteral("page2.jpg"));
    QVERIFY(writeImage(first, Qt::red));
    QVERIFY(writeImage(second, Qt::green));
    DialogWidget* edit = start();
    QStringList filters;
    // The lambda runs while the dialog is open and writes into the local list, which is why the
    // filters can be compared after pick() returns. PDF is among them because the run has no page
    // yet.
    QVERIFY(pick(first, [&filters](const QFileDialog& dialog) { filters = dialog.nameFilters(); }));
    QCOMPARE(filters, QStringList{QStringLiteral("Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)")});

    DialogWidget* confirm = top();
    QCOMPARE(confirm->title(), QStringLiteral("Image result"));
    QVERIFY(qobject_cast<CustomScrollArea*>(confirm->contentWidget()));
    QCOMPARE(confirm->buttonText(), QStringLiteral("Save"));
    QCOMPARE(confirm->leftButtonText(), QStringLiteral("Back"));
    QVERIFY(!confirm->closeButtonIsVisible());
    // The confirm form lies above the edit form and does not replace it, so two forms are pushed.
    QCOMPARE(m_host->pushed.size(), 2);

    // The right button keeps the page and uncovers the same edit form object for the next one. The
    // pointer in edit stays good, and its left button now has a page to go back to.
    QVERIFY(press(confirm, "pushButtonRight"));
    QCOMPARE(top(), edit);
    QVERIFY(edit->leftButtonIsVisible());
    QVERIFY(pick(second));
    QVERIFY(press(top(), "pushButtonMain"));

    // Saving finishes within the press: the forms are gone and the signal is counted without
    // waiting for events.
    QVERIFY(m_host->pushed.isEmpty());
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), true);
    QVariantMap output = m_process->getOutputData().toMap();
    // Taking imageFile out lets the rest be compared with the input as a whole, so a lost, changed
    // or extra key fails too.
    const QString image = output.take(QStringLiteral("imageFile")).toString();
    QCOMPARE(output, fieldInput());
    QCOMPARE(QFileInfo(image).absolutePath(), QDir(m_fixture->documents()).absolutePath());
    QCOMPARE(pdfPageCount(image), 2);
    // The copies of the pages are gone, the operator's files stay.
    QCOMPARE(documents(), QStringList{QFileInfo(image).fileName()});
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(second));
}

void TestInputImageProcess::backDropsTheLastPage()
{
    const QString page = outside(QStringLiteral("page.png"));
    QVERIFY(writeImage(page, Qt::red));
    DialogWidget* edit = start();
    QVERIFY(pick(page));
    // The copy is made when the file is picked, not when the image is saved.
    QCOMPARE(documents().size(), 1);
    // The left button of the confirm form deletes the copy and returns to the edit form, whose own
    // "Back" hides again because that was the only page.
    QVERIFY(press(top(), "pushButtonLeft"));
    QCOMPARE(top(), edit);
    QVERIFY(documents().isEmpty());
    QVERIFY(!edit->leftButtonIsVisible());
    QVERIFY(QFile::exists(page));

    // "Back" on the edit form shows the last page again.
    QVERIFY(pick(page));
    // Keeping the page, then going back to it and saving must not count it twice: one pick gives
    // one page in the PDF.
    QVERIFY(press(top(), "pushButtonRight"));
    QVERIFY(press(edit, "pushButtonLeft"));
    QCOMPARE(top()->title(), QStringLiteral("Image result"));
    QVERIFY(press(top(), "pushButtonMain"));
    QCOMPARE(pdfPageCount(m_process->getOutputData().toMap().value(QStringLiteral("imageFile")).toString()), 1);
}

void TestInputImageProcess::scannedPage_data()
{
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<int>("pages");

    // Each row starts with one page from a file. A good scan makes it 2, and a failed scan leaves
    // the file's page alone, so 1.
    QTest::newRow("scan adds the page") << true << 2;
    QTest::newRow("failed scan drops it") << false << 1;
}

void TestInputImageProcess::scannedPage()
{
    QFETCH(bool, scanned);
    QFETCH(int, pages);

    DevicesManager::instance()->setScannerDriver(QStringLiteral("fakescanner"));
    TestSupport::fakeScannerDriver()->setProperty("scanResult", scanned);
    const QString page = outside(QStringLiteral("page.png"));
    QVERIFY(writeImage(page, Qt::red));
    DialogWidget* edit = start();
    QVERIFY(pick(page));
    QVERIFY(press(top(), "pushButtonRight"));
    QCOMPARE(top(), edit);
    QVERIFY(edit->rightButtonIsVisible());

    // The spy is connected before the press, but wait() succeeds only on a signal that arrives
    // while it is waiting. The scan therefore has to report through the event loop after press()
    // has returned.
    QSignalSpy complete(DevicesManager::instance(), &DevicesManager::scanComplete);
    QVERIFY(press(edit, "pushButtonRight"));
    QVERIFY(complete.wait(TestSupport::untilTheTestTimesOut));
    if (scanned) {
        QCOMPARE(top()->title(), QStringLiteral("Image result"));
    } else {
        // No confirm form opens after a failed scan, so "Back" brings up the one of the file's
        // page. From there both rows save with the same press.
        QCOMPARE(top(), edit);
        QVERIFY(press(edit, "pushButtonLeft"));
    }
    QVERIFY(press(top(), "pushButtonMain"));
    const QString image = m_process->getOutputData().toMap().value(QStringLiteral("imageFile")).toString();
    QCOMPARE(pdfPageCount(image), pages);
    // Besides the page counts, this shows that neither the pages nor a failed scan leaves a file
    // behind.
    QCOMPARE(documents(), QStringList{QFileInfo(image).fileName()});
}

void TestInputImageProcess::pdfPageIsTheWholeImage()
{
    const QString contract = outside(QStringLiteral("contract.pdf"));
    QVERIFY(writePdf(contract, QStringLiteral("Contract")));
    start();
    QVERIFY(pick(contract));
    DialogWidget* confirm = top();
    // A PDF is taken as a finished document, so the confirm form does not offer to add another
    // page.
    QVERIFY(!confirm->rightButtonIsVisible());
    QVERIFY(confirm->text().startsWith(QStringLiteral("img_")));
    QVERIFY(press(confirm, "pushButtonMain"));

    const QString image = m_process->getOutputData().toMap().value(QStringLiteral("imageFile")).toString();
    QVERIFY(image != contract);
    // The result is the very copy the form named, not a second file made by merging. baseName()
    // stops at the first dot: for img_20260305_235950.pdf the form would show img_20260305_235950.
    QCOMPARE(QFileInfo(image).baseName(), confirm->text());
    QCOMPARE(documents(), QStringList{QFileInfo(image).fileName()});
    QCOMPARE(pdfPageCount(image), 1);
    QVERIFY(QFile::exists(contract));
}

void TestInputImageProcess::closeHandsBackTheInput()
{
    const QString page = outside(QStringLiteral("page.png"));
    QVERIFY(writeImage(page, Qt::red));
    DialogWidget* edit = start();
    QVERIFY(pick(page));
    QVERIFY(press(top(), "pushButtonRight"));
    // Once there are pages, a PDF is no longer offered.
    QStringList filters;
    QVERIFY(pick(page, [&filters](const QFileDialog& dialog) { filters = dialog.nameFilters(); }));
    QCOMPARE(filters, QStringList{QStringLiteral("Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)")});
    QVERIFY(press(top(), "pushButtonRight"));
    // The same source was picked twice and gave two copies, so a page is not recognised by the
    // file it came from.
    QCOMPARE(documents().size(), 2);

    // Closing the edit form gives up the whole run: both copies are deleted, processFinished
    // carries false, and the output is the input without an imageFile.
    QVERIFY(press(edit, "pushButtonClose"));
    QVERIFY(m_host->pushed.isEmpty());
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
    QCOMPARE(m_process->getOutputData().toMap(), fieldInput());
    QVERIFY(documents().isEmpty());
    QVERIFY(QFile::exists(page));
}

void TestInputImageProcess::stoppedRunKeepsNoPages()
{
    const QString page = outside(QStringLiteral("page.png"));
    QVERIFY(writeImage(page, Qt::red));
    start();
    QVERIFY(pick(page));
    QVERIFY(press(top(), "pushButtonRight"));
    QVERIFY(pick(page));
    // One page is already kept and the other still waits on the confirm form. The stop has to
    // remove both.
    QCOMPARE(documents().size(), 2);

    // The payment that asked for the image is stopped.
    QVERIFY(m_process->stopWithSubProcesses());
    QVERIFY(documents().isEmpty());
    QVERIFY(QFile::exists(page));
    // A stop from outside is not reported as a finish, neither as success nor as failure.
    QVERIFY(m_finished->isEmpty());

    // A saved image is the caller's: a later stop leaves it.
    start();
    QVERIFY(pick(page));
    QVERIFY(press(top(), "pushButtonMain"));
    const QString image = m_process->getOutputData().toMap().value(QStringLiteral("imageFile")).toString();
    QVERIFY(m_process->stopWithSubProcesses());
    QCOMPARE(documents(), QStringList{QFileInfo(image).fileName()});
}

void TestInputImageProcess::cameraSnapshot()
{
    m_camera = StandInCamera::installNew();
    DialogWidget* edit = start();
    QVERIFY(press(edit, "pushButtonSecond"));
    DialogWidget* camera = top();
    QCOMPARE(camera->title(), QStringLiteral("Direct Web-Camera"));
    QCOMPARE(qobject_cast<CameraForm*>(camera->contentWidget())->size(), QSize(530, 400));
    QVERIFY(!camera->closeButtonIsVisible());
    QVERIFY(!camera->rightButtonIsVisible());
    QVERIFY(m_camera->running);
    // Leaving the camera form by its left button must stop the camera as well as the form, and
    // takes no picture.
    QVERIFY(press(camera, "pushButtonLeft"));
    QVERIFY(!m_camera->running);
    QCOMPARE(top(), edit);

    QVERIFY(press(edit, "pushButtonSecond"));
    camera = top();
    QCOMPARE(camera->buttonText(), QStringLiteral("Make Snapshot"));
    QVERIFY(press(camera, "pushButtonMain"));
    QVERIFY(!m_camera->running);
    // The confirm form takes the place of the camera form: edit and confirm make 2, where a form
    // laid over the camera would make 3.
    QCOMPARE(m_host->pushed.size(), 2);
    QCOMPARE(top()->title(), QStringLiteral("Image result"));
    QVERIFY(press(top(), "pushButtonMain"));
    QCOMPARE(pdfPageCount(m_process->getOutputData().toMap().value(QStringLiteral("imageFile")).toString()), 1);
}

void TestInputImageProcess::snapshotNotSavedAddsNoPage()
{
    m_camera = StandInCamera::installNew();
    // A null picture cannot be written to a file, which makes saving the snapshot fail.
    m_camera->picture = QImage();
    QVERIFY(press(start(), "pushButtonSecond"));
    DialogWidget* camera = top();
    QVERIFY(press(camera, "pushButtonMain"));
    QCOMPARE(top(), camera);
    QCOMPARE(camera->text(), QStringLiteral("The snapshot could not be saved"));
    // The form stays up with its camera running, so another snapshot can be tried at once.
    QVERIFY(m_camera->running);
    QVERIFY(documents().isEmpty());
}

void TestInputImageProcess::copyFailureAddsNoPage()
{
    const QString page = outside(QStringLiteral("page.png"));
    QVERIFY(writeImage(page, Qt::red));
    const QString folder = m_fixture->documents();
    // A plain file put in the folder's place makes each copy into it fail, whatever the user's
    // permissions, because nothing can be created below a file.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeText(folder, "in the way"));

    DialogWidget* edit = start();
    QVERIFY(pick(page));
    QCOMPARE(top(), edit);
    QCOMPARE(edit->text(), QStringLiteral("The file could not be copied"));
    // The hidden "Back" button shows that the failed copy was not counted as a page.
    QVERIFY(!edit->leftButtonIsVisible());
    QVERIFY(QFile::exists(page));
}

void TestInputImageProcess::mergeFailureKeepsThePages()
{
    const QString broken = outside(QStringLiteral("broken.png"));
    // The content does not matter to the copy, so this file gets as far as the confirm form. It is
    // the merge that finds out it is no image.
    QVERIFY(writeText(broken, "not an image"));
    DialogWidget* edit = start();
    QVERIFY(pick(broken));
    DialogWidget* confirm = top();
    QVERIFY(press(confirm, "pushButtonMain"));
    QCOMPARE(top(), confirm);
    QCOMPARE(confirm->text(), QStringLiteral("The pages could not be merged into one file"));
    // A failed merge does not end the run. The form stays, the copy is kept, and the operator can
    // still drop the page.
    QVERIFY(m_finished->isEmpty());
    QCOMPARE(documents().size(), 1);

    // The page is still there to be dropped.
    QVERIFY(press(confirm, "pushButtonLeft"));
    QCOMPARE(top(), edit);
    QVERIFY(documents().isEmpty());
    QVERIFY(QFile::exists(broken));
}

void TestInputImageProcess::pageNamesNeverCollide()
{
    // Files of earlier runs under every name the next seconds would give,
    // from a moment the program's clock is stopped at.
    const QDateTime now(QDate(2026, 3, 5), QTime(23, 59, 50));
    TestClock::set(now);
    // A failing QVERIFY returns from the test at once. The guard releases the clock on that way
    // out too, so that later tests do not run at a stopped time.
    const auto release = qScopeGuard([] { TestClock::release(); });
    QStringList earlier;
    // The twenty names run across midnight, from img_20260305_235950 to img_20260306_000009, so
    // moving on by some seconds, even into the next day, still meets a taken name.
    for (int second = 0; second < 20; ++second) {
        const QString base = QStringLiteral("img_") + now.addSecs(second).toString(QStringLiteral("yyyyMMdd_hhmmss"));
        // The run writes a copy of a .png page and then a PDF, so both kinds of name are taken
        // beforehand.
        for (const char* suffix : {".png", ".pdf"}) {
            earlier << base + QLatin1String(suffix);
            QVERIFY(writeText(QDir(m_fixture->documents()).filePath(earlier.last()), "earlier"));
        }
    }
    const QString page = outside(QStringLiteral("page.png"));
    QVERIFY(writeImage(page, Qt::red));

    start();
    // The same file twice, in the same second: two pages.
    QVERIFY(pick(page));
    QVERIFY(press(top(), "pushButtonRight"));
    QVERIFY(pick(page));
    QVERIFY(press(top(), "pushButtonMain"));

    const QString image = m_process->getOutputData().toMap().value(QStringLiteral("imageFile")).toString();
    QCOMPARE(pdfPageCount(image), 2);
    QVERIFY(!earlier.contains(QFileInfo(image).fileName()));
    for (const QString& name : qAsConst(earlier)) {
        QFile file(QDir(m_fixture->documents()).filePath(name));
        // The content is compared because an overwritten file would still exist under its old
        // name.
        QVERIFY2(file.open(QIODevice::ReadOnly) && file.readAll() == "earlier", qPrintable(name));
    }
}

void TestInputImageProcess::captionIsShownAsSent()
{
    // The caption is the catalogue's: markup in it is shown, not rendered.
    QVariantMap input = fieldInput();
    input.insert(QStringLiteral("imageCaption"), QStringLiteral("<b>Passport</b> & <i>visa</i>"));
    DialogWidget* edit = start(input);
    QVERIFY(edit);
    auto* title = edit->findChild<QLabel*>(QStringLiteral("titleLabel"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("<b>Passport</b> & <i>visa</i>"));
    // text() returns the raw string even when a QLabel renders it as rich text, so the format has
    // to be checked as well.
    QCOMPARE(title->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestInputImageProcess)

#include "tst_inputimageprocess.moc"
