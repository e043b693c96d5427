#include "camerareport.h"

#include "defaultlog.h"

#include <camera/systemcamera.h>

#include <QtConcurrent>

QString CameraReport::logText(const QStringList& cameras)
{
    if (cameras.isEmpty())
        return QStringLiteral("No camera is connected");
    return QStringLiteral("Cameras found: %1").arg(cameras.join(QStringLiteral("; ")));
}

void CameraReport::logInBackground()
{
    const char* signature = Q_FUNC_INFO;
    QtConcurrent::run([signature] { defaultLog.info(signature, logText(SystemCamera::connectedCameras())); });
}
