#include "workstationcamera.h"

#include "defaultlog.h"

#include <camera/cameradevice.h>
#include <plugincore/pluginsmanager.h>

#include <QtConcurrent>

const char* const WorkstationCamera::PluginName = "systemcamera";

QSharedPointer<CameraDevice> WorkstationCamera::install(PluginsSystem::PluginsManager* plugins)
{
    const QString name = QLatin1String(PluginName);
    const QSharedPointer<CameraDevice> camera = plugins->plugin(name).dynamicCast<CameraDevice>();
    if (!camera)
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The camera plug-in \"%1\" is not loaded: no camera is used")
                                          .arg(name));
    CameraDevice::install(camera);
    return camera;
}

QString WorkstationCamera::logText(const QStringList& cameras)
{
    if (cameras.isEmpty())
        return QStringLiteral("No camera is connected");
    return QStringLiteral("Cameras found: %1").arg(cameras.join(QStringLiteral("; ")));
}

void WorkstationCamera::logInBackground(const QSharedPointer<CameraDevice>& camera)
{
    const char* signature = Q_FUNC_INFO;
    QtConcurrent::run([signature, camera] { defaultLog.info(signature, logText(camera->connectedCameras())); });
}

void WorkstationCamera::setUp()
{
    if (const QSharedPointer<CameraDevice> camera = install(PluginsSystem::PluginsManager::instance()))
        logInBackground(camera);
}
