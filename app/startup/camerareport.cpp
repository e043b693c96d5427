/*
 * Words the list of connected cameras as one log line and, for the installed camera, writes it
 * from a thread-pool thread.
 */
#include "camerareport.h"

#include "defaultlog.h"

#include <camera/cameradevice.h>

#include <QtConcurrent>

QString CameraReport::logText(const QStringList& cameras)
{
    if (cameras.isEmpty())
        return QStringLiteral("No camera is connected");
    return QStringLiteral("Cameras found: %1").arg(cameras.join(QStringLiteral("; ")));
}

void CameraReport::logInBackground()
{
    // Taken outside the lambda, where Q_FUNC_INFO would name the lambda instead of this method.
    const char* signature = Q_FUNC_INFO;
    const QSharedPointer<CameraDevice> camera = CameraDevice::installed();
    if (!camera)
        return;
    QtConcurrent::run([signature, camera] { defaultLog.info(signature, logText(camera->connectedCameras())); });
}
