/*
 * Fetches the camera plug-in by its fixed name from the manager and hands the result to
 * CameraDevice as the camera in use.
 */
#include "workstationcamera.h"

#include "defaultlog.h"

#include <camera/cameradevice.h>
#include <plugincore/pluginsmanager.h>

const char* const WorkstationCamera::PluginName = "systemcamera";

QSharedPointer<CameraDevice> WorkstationCamera::install(PluginsSystem::PluginsManager* plugins)
{
    const QString name = QLatin1String(PluginName);
    const QSharedPointer<CameraDevice> camera = plugins->plugin(name).dynamicCast<CameraDevice>();
    if (!camera)
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The camera plug-in \"%1\" is not loaded: no camera is used")
                                          .arg(name));
    // Also runs with null, when the plug-in is missing or no CameraDevice.
    CameraDevice::install(camera);
    return camera;
}
