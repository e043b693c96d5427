#pragma once

#include <camera/cameradevice.h>
#include <plugincore/iplugin.h>

#include <QImage>
#include <QStringList>

class CameraFrameSurface;
class QCamera;
class QCameraImageCapture;

// The workstation's own camera through Qt Multimedia, the root object of the
// plug-in "systemcamera": the system's default camera, its viewfinder frames
// as the live picture and a still image of it for a snapshot. A workstation
// without a camera, or without the multimedia back-end, has none:
// isPresent() is false and start() fails.
class SystemCamera : public CameraDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "systemcamera.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit SystemCamera(QObject* parent = nullptr);
    ~SystemCamera() override;

    // "<description> (<device>)" of each camera the system lists.
    QStringList connectedCameras() const override;

    bool isPresent() const override;
    bool start() override;
    void stop() override;
    QImage currentFrame() const override;
    // A still image taken by the camera; the latest frame when the camera
    // takes none within a few seconds.
    QImage snapshot() override;

    QString pluginName() const override;
    int typeCode() const override;

private:
    void onFrame(const QImage& frame);
    QImage takeStill();

    CameraFrameSurface* m_surface = nullptr;
    // Made on start, gone on stop: a stopped camera leaves the device free.
    QCamera* m_camera = nullptr;
    QCameraImageCapture* m_capture = nullptr;
    QImage m_frame;
};
