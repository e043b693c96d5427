#pragma once

#include <camera/camera_global.h>

#include <QPixmap>
#include <QSharedPointer>
#include <QSize>
#include <QWidget>

class CameraDevice;
class VideoWidget;

// The camera view a form puts in as its content: the live picture of the
// workstation's camera at a fixed size, started and stopped by the form's
// owner, and snapshots of the latest frame. The camera is stopped at the
// latest when the view goes.
class CAMERA_EXPORT CameraForm : public QWidget
{
    Q_OBJECT

public:
    // personCamera: the camera faces the client, who sees the live picture
    // as in a mirror; snapshots are never mirrored.
    CameraForm(QWidget* parent, QSize size, bool personCamera);
    ~CameraForm() override;

    // Whether the workstation has a camera attached now.
    static bool haveCamera();

    // Starts the camera and shows its picture; false without a camera or
    // when it does not start.
    bool startCamera();
    void stopCamera();
    bool isCameraStarted() const;

    // The camera's snapshot (CameraDevice::snapshot()); null when the camera
    // is not started.
    QPixmap makeSnapshot();

    VideoWidget* videoWidget() const;

private:
    void onFrameReady(const QImage& frame);

    VideoWidget* m_video = nullptr;
    QSharedPointer<CameraDevice> m_device;
};
