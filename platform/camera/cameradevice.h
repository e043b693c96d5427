#pragma once

#include <camera/camera_global.h>

#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

// The workstation's camera as the camera forms use it. A driver derives
// from it and installs its object (the program installs the camera of its
// plug-in "systemcamera"); with none installed the workstation has no
// camera. Used on the GUI thread only, but for connectedCameras().
class CAMERA_EXPORT CameraDevice : public QObject
{
    Q_OBJECT

public:
    explicit CameraDevice(QObject* parent = nullptr);
    ~CameraDevice() override;

    // The cameras attached now, one text each that tells them apart. Safe on
    // any thread: listing may take a while.
    virtual QStringList connectedCameras() const = 0;
    // Whether the camera is attached now.
    virtual bool isPresent() const = 0;
    // Starts delivering frames; false when the camera cannot start.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The latest frame; null while stopped.
    virtual QImage currentFrame() const = 0;
    // The picture of a snapshot: the latest frame, unless the camera takes
    // still images of its own. Null while stopped.
    virtual QImage snapshot();

    // The installed camera; null when there is none.
    static QSharedPointer<CameraDevice> installed();
    // Installs the camera the forms use from now on; null removes it.
    static void install(const QSharedPointer<CameraDevice>& device);
    // An installed camera that is attached.
    static bool available();

signals:
    // A new frame has arrived; currentFrame() returns it from now on.
    void frameReady(const QImage& frame);
};
