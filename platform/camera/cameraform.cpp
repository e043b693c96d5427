/*
 * Shows the installed camera's frames in a VideoWidget filling a view of fixed size. startCamera()
 * takes the camera and connects its frames to onFrameReady(), and stopCamera() undoes both.
 * m_device is set only while the camera runs for this view, so it also serves as the started flag.
 */
#include "cameraform.h"

#include "cameradevice.h"
#include "videowidget.h"

#include <QVBoxLayout>

CameraForm::CameraForm(QWidget* parent, QSize size, bool personCamera)
    : QWidget(parent)
    , m_video(new VideoWidget(this))
{
    setObjectName(QStringLiteral("CameraForm"));
    setFixedSize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_video);
    m_video->setMirrored(personCamera);
}

CameraForm::~CameraForm()
{
    stopCamera();
}

bool CameraForm::haveCamera()
{
    return CameraDevice::available();
}

bool CameraForm::startCamera()
{
    if (m_device)
        return true;
    const QSharedPointer<CameraDevice> device = CameraDevice::installed();
    if (!device || !device->isPresent())
        return false;
    // Connected before start() so that a frame delivered during the start is not lost; a failed
    // start takes the connection back.
    connect(device.data(), &CameraDevice::frameReady, this, &CameraForm::onFrameReady);
    if (!device->start()) {
        disconnect(device.data(), nullptr, this, nullptr);
        return false;
    }
    m_device = device;
    m_video->setFrame(device->currentFrame());
    return true;
}

void CameraForm::stopCamera()
{
    if (!m_device)
        return;
    // Disconnected first, so stopping cannot bring another frame to this view.
    disconnect(m_device.data(), nullptr, this, nullptr);
    m_device->stop();
    m_device.reset();
}

bool CameraForm::isCameraStarted() const
{
    return !m_device.isNull();
}

QPixmap CameraForm::makeSnapshot()
{
    return m_device ? QPixmap::fromImage(m_device->snapshot()) : QPixmap();
}

VideoWidget* CameraForm::videoWidget() const
{
    return m_video;
}

void CameraForm::onFrameReady(const QImage& frame)
{
    m_video->setFrame(frame);
}
