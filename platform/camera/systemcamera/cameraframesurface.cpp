/*
 * Receives the viewfinder's frames, turns each into a QImage and gives it to the delivery function
 * from the constructor. The camera chooses among the listed pixel formats.
 */
#include "cameraframesurface.h"

#include <QVideoFrame>

CameraFrameSurface::CameraFrameSurface(Delivery deliver, QObject* parent)
    : QAbstractVideoSurface(parent)
    , m_deliver(std::move(deliver))
{
}

CameraFrameSurface::~CameraFrameSurface() = default;

QList<QVideoFrame::PixelFormat> CameraFrameSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    // Frames in the camera's own memory only: no textures to read back.
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_RGB24,
            QVideoFrame::Format_YUYV,  QVideoFrame::Format_UYVY,   QVideoFrame::Format_YUV420P,
            QVideoFrame::Format_NV12,  QVideoFrame::Format_Jpeg};
}

bool CameraFrameSurface::present(const QVideoFrame& frame)
{
    const QImage image = frame.image();
    if (image.isNull())
        return false;
    // Whatever format the camera chose, the receiver gets RGB32. The delivery runs inside
    // present(), so a slow receiver holds up the caller.
    m_deliver(image.convertToFormat(QImage::Format_RGB32));
    return true;
}
