#pragma once

#include <QSharedPointer>

class CameraDevice;

namespace PluginsSystem {
class PluginsManager;
}

// The workstation's own camera: the root object of the plug-in
// "systemcamera", whose multimedia libraries nothing before sign-in needs.
class WorkstationCamera
{
public:
    static const char* const PluginName;

    // Creates the plug-in's camera through the manager and installs it for
    // the camera forms; a plug-in that cannot be loaded leaves the
    // workstation without a camera, and the log says so. Answers the camera
    // installed, null when none. GUI thread only.
    static QSharedPointer<CameraDevice> install(PluginsSystem::PluginsManager* plugins);
};
