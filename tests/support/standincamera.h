#pragma once

#include <camera/cameradevice.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSharedPointer>

// Stands for the workstation's camera: attached or not as a test says, and
// always seeing the same picture, which a started camera delivers as its
// one frame. Installed for the life of the object.
class StandInCamera : public CameraDevice
{
public:
    StandInCamera() : picture(defaultPicture()) {}

    QStringList connectedCameras() const override
    {
        return present ? QStringList{QStringLiteral("Stand-in camera")} : QStringList();
    }
    bool isPresent() const override { return present; }
    bool start() override
    {
        if (!present)
            return false;
        running = true;
        ++starts;
        emit frameReady(picture);
        return true;
    }
    void stop() override { running = false; }
    QImage currentFrame() const override { return running ? picture : QImage(); }

    // Installs a new stand-in as the workstation's camera and gives it.
    static QSharedPointer<StandInCamera> installNew()
    {
        QSharedPointer<StandInCamera> camera(new StandInCamera);
        CameraDevice::install(camera);
        return camera;
    }

    // Left half red, right half blue: a mirrored picture is told apart.
    static QImage defaultPicture()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter painter(&image);
        painter.fillRect(0, 0, 32, 48, Qt::red);
        return image;
    }

    bool present = true;
    // What the camera sees; a null picture stands for a camera that
    // delivers no frame.
    QImage picture;
    bool running = false;
    int starts = 0;
};
