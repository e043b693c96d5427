#pragma once

#include <QString>
#include <QStringList>

// Which cameras the workstation has, written to the program's log once at
// start, so support can tell why "Make camera snapshot" is offered or not.
class CameraReport
{
public:
    // The log line for the cameras found, or that none is connected.
    static QString logText(const QStringList& cameras);
    // Lists the installed camera's cameras on a thread of their own and logs
    // them: starting the multimedia back-end takes a while. Nothing when no
    // camera is installed.
    static void logInBackground();
};
