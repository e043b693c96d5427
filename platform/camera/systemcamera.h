#pragma once

#include <camera/cameradevice.h>

#include <QImage>
#include <QStringList>

class CameraFrameSurface;
class QCamera;
class QCameraImageCapture;

// The workstation's own camera through Qt Multimedia: the system's default
// camera, its viewfinder frames as the live picture and a still image of it
// for a snapshot. A workstation without a camera, or without the multimedia
// back-end, has none: isPresent() is false and start() fails.
class CAMERA_EXPORT SystemCamera : public CameraDevice
{
    Q_OBJECT

public:
    explicit SystemCamera(QObject* parent = nullptr);
    ~SystemCamera() override;

    // The cameras attached now, by the system's description of each.
    static QStringList connectedCameras();

    bool isPresent() const override;
    bool start() override;
    void stop() override;
    QImage currentFrame() const override;
    // A still image taken by the camera; the latest frame when the camera
    // takes none within a few seconds.
    QImage snapshot() override;

private:
    void onFrame(const QImage& frame);
    QImage takeStill();

    CameraFrameSurface* m_surface = nullptr;
    // Made on start, gone on stop: a stopped camera leaves the device free.
    QCamera* m_camera = nullptr;
    QCameraImageCapture* m_capture = nullptr;
    QImage m_frame;
};
