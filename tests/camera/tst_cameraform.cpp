#include <support/standincamera.h>

#include <camera/cameraform.h>
#include <camera/systemcamera/cameraframesurface.h>
#include <camera/systemcamera/systemcamera.h>
#include <camera/videowidget.h>

#include <QCameraInfo>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <QScopedPointer>
#include <QtTest>

namespace {

// A camera that takes still images of its own, unlike its live frames.
class StillCamera : public StandInCamera
{
public:
    // A null image while stopped, so a still can come only from a started camera.
    QImage snapshot() override { return running ? still : QImage(); }

    QImage still;
};

QImage filled(Qt::GlobalColor color)
{
    // Already in the format the comparisons convert to: QImage equality fails on different formats
    // even when the pixels look alike.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

// The camera view of the forms over whatever camera is installed: the
// workstation's own through Qt Multimedia (none on this one), a stand-in in
// the tests.
class TestCameraForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void haveCamera_data();
    void haveCamera();
    void startShowsThePicture_data();
    void startShowsThePicture();
    void noCameraNoPicture();
    void stoppedCameraGivesNoSnapshot();
    void viewStopsTheCameraWhenItGoes();
    void snapshotIsTheCamerasStill();
    void workstationWithoutCamera();
    void viewfinderFramesBecomeImages();
};

void TestCameraForm::cleanup()
{
    CameraDevice::install(nullptr);
}

void TestCameraForm::haveCamera_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("have");

    QTest::newRow("no camera") << false << false << false;
    QTest::newRow("camera unplugged") << true << false << false;
    QTest::newRow("camera attached") << true << true << true;
}

void TestCameraForm::haveCamera()
{
    QFETCH(bool, installed);
    QFETCH(bool, present);
    QFETCH(bool, have);

    // Without an installed camera the "present" column has no part; cleanup() has left none from
    // the test before.
    if (installed)
        StandInCamera::installNew()->present = present;
    QCOMPARE(CameraForm::haveCamera(), have);
    QCOMPARE(VideoWidget::haveCamera(), have);
}

void TestCameraForm::startShowsThePicture_data()
{
    QTest::addColumn<bool>("personCamera");
    QTest::addColumn<QSize>("size");

    QTest::newRow("person camera") << true << QSize(400, 300);
    QTest::newRow("document camera") << false << QSize(530, 400);
}

void TestCameraForm::startShowsThePicture()
{
    QFETCH(bool, personCamera);
    QFETCH(QSize, size);

    const QSharedPointer<StandInCamera> camera = StandInCamera::installNew();
    CameraForm view(nullptr, size, personCamera);
    QCOMPARE(view.size(), size);
    QCOMPARE(view.minimumSize(), size);
    QCOMPARE(view.maximumSize(), size);

    QVERIFY(view.startCamera());
    QVERIFY(camera->running);
    QVERIFY(view.isCameraStarted());
    // The client looks at the person camera as into a mirror; the snapshot
    // is the picture as the camera sees it.
    const QImage seen = camera->picture.convertToFormat(QImage::Format_RGB32);
    // Flips left and right only; top and bottom stay.
    const QImage mirrored = seen.mirrored(true, false);
    QCOMPARE(view.videoWidget()->shownFrame().convertToFormat(QImage::Format_RGB32), personCamera ? mirrored : seen);
    QCOMPARE(view.makeSnapshot().toImage().convertToFormat(QImage::Format_RGB32), seen);

    // A new frame shows at once.
    QImage next(64, 48, QImage::Format_RGB32);
    // One colour all over, so the mirrored view and the plain one give the same pixel and one
    // pixel is enough to compare.
    next.fill(Qt::green);
    camera->picture = next;
    emit camera->frameReady(next);
    QCOMPARE(view.videoWidget()->shownFrame().convertToFormat(QImage::Format_RGB32).pixel(0, 0), QColor(Qt::green).rgb());

    // Starting twice starts the camera once.
    QVERIFY(view.startCamera());
    QCOMPARE(camera->starts, 1);
}

void TestCameraForm::noCameraNoPicture()
{
    CameraForm withoutCamera(nullptr, QSize(400, 300), true);
    QVERIFY(!withoutCamera.startCamera());
    QVERIFY(withoutCamera.makeSnapshot().isNull());

    const QSharedPointer<StandInCamera> camera = StandInCamera::installNew();
    camera->present = false;
    CameraForm unplugged(nullptr, QSize(400, 300), true);
    QVERIFY(!unplugged.startCamera());
    QVERIFY(!unplugged.isCameraStarted());
    QVERIFY(unplugged.makeSnapshot().isNull());
    // The refused start must leave the camera's count of starts at zero.
    QCOMPARE(camera->starts, 0);
}

void TestCameraForm::stoppedCameraGivesNoSnapshot()
{
    const QSharedPointer<StandInCamera> camera = StandInCamera::installNew();
    CameraForm view(nullptr, QSize(530, 400), false);
    QVERIFY(view.startCamera());
    view.stopCamera();
    QVERIFY(!camera->running);
    QVERIFY(!view.isCameraStarted());
    QVERIFY(view.makeSnapshot().isNull());

    // Frames of a stopped camera no longer reach the view.
    const QImage before = view.videoWidget()->shownFrame();
    QImage next(64, 48, QImage::Format_RGB32);
    next.fill(Qt::green);
    emit camera->frameReady(next);
    QCOMPARE(view.videoWidget()->shownFrame(), before);
}

void TestCameraForm::viewStopsTheCameraWhenItGoes()
{
    const QSharedPointer<StandInCamera> camera = StandInCamera::installNew();
    QScopedPointer<QWidget> form(new QWidget);
    // The parent owns the view and deletes it in reset(), so the raw pointer must not be used
    // after that.
    auto* view = new CameraForm(form.data(), QSize(400, 300), true);
    QVERIFY(view->startCamera());
    form.reset();
    // The test's own shared pointer keeps the camera alive to be asked once the view is gone.
    QVERIFY(!camera->running);
}

void TestCameraForm::snapshotIsTheCamerasStill()
{
    QSharedPointer<StillCamera> camera(new StillCamera);
    camera->still = filled(Qt::yellow);
    CameraDevice::install(camera);
    CameraForm view(nullptr, QSize(400, 300), true);
    QVERIFY(view.startCamera());
    QCOMPARE(view.makeSnapshot().toImage().convertToFormat(QImage::Format_RGB32), camera->still);
}

void TestCameraForm::workstationWithoutCamera()
{
    // The rest expects no device at all, so a workstation with a camera skips the test instead of
    // failing it.
    if (!QCameraInfo::availableCameras().isEmpty())
        QSKIP("This workstation has a camera");
    QSharedPointer<SystemCamera> camera(new SystemCamera);
    CameraDevice::install(camera);
    QVERIFY(!camera->isPresent());
    QVERIFY(camera->connectedCameras().isEmpty());
    QVERIFY(!CameraForm::haveCamera());
    QVERIFY(!VideoWidget::haveCamera());
    QVERIFY(!camera->start());
    QVERIFY(camera->currentFrame().isNull());
    QVERIFY(camera->snapshot().isNull());
    CameraForm view(nullptr, QSize(530, 400), false);
    QVERIFY(!view.startCamera());
    QVERIFY(view.makeSnapshot().isNull());
}

void TestCameraForm::viewfinderFramesBecomeImages()
{
    QList<QImage> delivered;
    // The surface calls back into "delivered" by reference, so the list is declared first and
    // outlives it.
    CameraFrameSurface surface([&delivered](const QImage& frame) { delivered << frame; });
    QVERIFY(surface.supportedPixelFormats().contains(QVideoFrame::Format_RGB32));
    QVERIFY(surface.supportedPixelFormats().contains(QVideoFrame::Format_YUYV));
    QVERIFY(surface.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle).isEmpty());

    const QImage picture = StandInCamera::defaultPicture();
    // The surface is started with the size and pixel format before it is given a frame, as
    // QAbstractVideoSurface expects.
    QVERIFY(surface.start(QVideoSurfaceFormat(picture.size(), QVideoFrame::Format_RGB32)));
    QVERIFY(surface.present(QVideoFrame(picture)));
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first(), picture.convertToFormat(QImage::Format_RGB32));

    // A frame without a picture delivers nothing.
    QVERIFY(!surface.present(QVideoFrame()));
    QCOMPARE(delivered.size(), 1);
}

QTEST_MAIN(TestCameraForm)

#include "tst_cameraform.moc"
