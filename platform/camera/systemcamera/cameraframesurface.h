#pragma once

#include <QAbstractVideoSurface>
#include <QImage>

#include <functional>

// Where the camera's viewfinder delivers its frames: each one is handed on
// as an image. Takes the formats Qt converts to images itself.
class CameraFrameSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    using Delivery = std::function<void(const QImage&)>;

    explicit CameraFrameSurface(Delivery deliver, QObject* parent = nullptr);
    ~CameraFrameSurface() override;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type = QAbstractVideoBuffer::NoHandle) const override;
    // False for a frame that cannot be read as an image; nothing is delivered then.
    bool present(const QVideoFrame& frame) override;

private:
    Delivery m_deliver;
};
