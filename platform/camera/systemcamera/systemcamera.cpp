/*
 * Runs the system's default camera through Qt Multimedia. start() builds a QCamera with m_surface
 * as its viewfinder; the surface passes each readable frame to onFrame(), which stores it in
 * m_frame and emits frameReady(). snapshot() tries takeStill() first and falls back to the stored
 * frame. m_camera doubles as the running flag: without it, the frame and snapshot calls give a
 * null image.
 */
#include "systemcamera.h"

#include "cameraframesurface.h"

#include <QCamera>
#include <QCameraImageCapture>
#include <QCameraInfo>
#include <QEventLoop>
#include <QTimer>
#include <QVideoFrame>

namespace {

// How long a snapshot waits for the camera's still image.
const int stillWaitMs = 3000;

} // namespace

SystemCamera::SystemCamera(QObject* parent)
    : CameraDevice(parent)
    , m_surface(new CameraFrameSurface([this](const QImage& frame) { onFrame(frame); }, this))
{
}

SystemCamera::~SystemCamera()
{
    // The surface is an older child than the camera, and Qt deletes children in order of creation.
    // Stopping here removes the camera while its surface still exists.
    stop();
}

QStringList SystemCamera::connectedCameras() const
{
    QStringList cameras;
    // arg() with two texts fills both places in one pass, so a "%2" inside a description stays as
    // it is.
    for (const QCameraInfo& camera : QCameraInfo::availableCameras())
        cameras << QStringLiteral("%1 (%2)").arg(camera.description(), camera.deviceName());
    return cameras;
}

bool SystemCamera::isPresent() const
{
    return !QCameraInfo::availableCameras().isEmpty();
}

bool SystemCamera::start()
{
    if (m_camera)
        return true;
    const QCameraInfo info = QCameraInfo::defaultCamera();
    if (info.isNull())
        return false;
    m_camera = new QCamera(info, this);
    m_camera->setViewfinder(m_surface);
    m_camera->setCaptureMode(QCamera::CaptureStillImage);
    // A child of the camera: deleting m_camera takes it along, so stop() only has to clear
    // m_capture.
    m_capture = new QCameraImageCapture(m_camera, m_camera);
    if (m_capture->isCaptureDestinationSupported(QCameraImageCapture::CaptureToBuffer))
        m_capture->setCaptureDestination(QCameraImageCapture::CaptureToBuffer);
    m_camera->start();
    // QCamera::start() returns nothing, so a failure is read from the camera's state. stop() then
    // deletes the camera, and a later start() begins afresh.
    if (m_camera->error() != QCamera::NoError || m_camera->status() == QCamera::UnavailableStatus) {
        stop();
        return false;
    }
    return true;
}

void SystemCamera::stop()
{
    if (!m_camera)
        return;
    m_camera->stop();
    m_camera->unload();
    delete m_camera;
    m_camera = nullptr;
    m_capture = nullptr;
    m_frame = QImage();
}

QImage SystemCamera::currentFrame() const
{
    return m_camera ? m_frame : QImage();
}

QImage SystemCamera::snapshot()
{
    if (!m_camera)
        return QImage();
    const QImage still = takeStill();
    return still.isNull() ? m_frame : still;
}

void SystemCamera::onFrame(const QImage& frame)
{
    // A frame arriving after stop() is dropped, so m_frame stays null while stopped.
    if (!m_camera)
        return;
    m_frame = frame;
    emit frameReady(frame);
}

QImage SystemCamera::takeStill()
{
    if (!m_capture || !m_capture->isReadyForCapture()
        || m_capture->captureDestination() != QCameraImageCapture::CaptureToBuffer)
        return QImage();
    QImage still;
    QEventLoop wait;
    // wait is the context object of these connections, so they end when it goes out of scope, and
    // the lambda cannot touch still or wait afterwards.
    connect(m_capture, &QCameraImageCapture::imageAvailable, &wait, [&](int, const QVideoFrame& frame) {
        still = frame.image();
        wait.quit();
    });
    connect(m_capture, QOverload<int, QCameraImageCapture::Error, const QString&>::of(&QCameraImageCapture::error),
            &wait, &QEventLoop::quit);
    // On a timeout still stays null, and snapshot() then uses the latest frame.
    QTimer::singleShot(stillWaitMs, &wait, &QEventLoop::quit);
    if (m_capture->capture() < 0)
        return QImage();
    // The operator waits for the picture: clicks meanwhile are not taken.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    return still.convertToFormat(QImage::Format_RGB32);
}

QString SystemCamera::pluginName() const
{
    return QStringLiteral("systemcamera");
}

int SystemCamera::typeCode() const
{
    return 30;
}
