#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class CameraDevice;

namespace PluginsSystem {
class PluginsManager;
}

// The workstation's own camera, the root object of the plug-in
// "systemcamera", whose multimedia libraries nothing before sign-in needs.
// The cameras found are written to the program's log at every start, so
// support can tell why "Make camera snapshot" is offered or not.
class WorkstationCamera
{
public:
    static const char* const PluginName;

    // Creates the plug-in's camera through the manager and installs it for
    // the camera forms; a plug-in that cannot be loaded leaves the
    // workstation without a camera, and the log says so. Answers the camera
    // installed, null when none. GUI thread only.
    static QSharedPointer<CameraDevice> install(PluginsSystem::PluginsManager* plugins);

    // The log line for the cameras found, or that none is connected.
    static QString logText(const QStringList& cameras);
    // Lists the camera's cameras on a thread of their own and logs them:
    // starting the multimedia back-end takes a while.
    static void logInBackground(const QSharedPointer<CameraDevice>& camera);

    // install() with the program's plug-ins, then logInBackground().
    static void setUp();
};
