/*
 * Holds the one camera the whole process shares: install() replaces it, while installed() and
 * available() read it.
 */
#include "cameradevice.h"

namespace {

QSharedPointer<CameraDevice>& installedDevice()
{
    static QSharedPointer<CameraDevice> device;
    return device;
}

} // namespace

CameraDevice::CameraDevice(QObject* parent)
    : QObject(parent)
{
}

CameraDevice::~CameraDevice() = default;

QImage CameraDevice::snapshot()
{
    return currentFrame();
}

QSharedPointer<CameraDevice> CameraDevice::installed()
{
    return installedDevice();
}

void CameraDevice::install(const QSharedPointer<CameraDevice>& device)
{
    // Only the shared pointer is replaced; a form still holding the former camera keeps that
    // object alive.
    installedDevice() = device;
}

bool CameraDevice::available()
{
    const QSharedPointer<CameraDevice> device = installedDevice();
    return device && device->isPresent();
}
