/*
 * Passes the plug-in's help calls on to a viewer that is replaced whole on open() and close().
 * There is a viewer from construction on, so the calls need no null check.
 */
#include "helpviewerplugin.h"

#include <helpviewer/helpviewer.h>

HelpViewerPlugin::HelpViewerPlugin(QObject* parent)
    : QObject(parent)
    , m_viewer(std::make_unique<HelpViewer>(QString()))
{
}

HelpViewerPlugin::~HelpViewerPlugin() = default;

void HelpViewerPlugin::open(const QString& collectionFile)
{
    m_viewer = std::make_unique<HelpViewer>(collectionFile);
}

bool HelpViewerPlugin::haveWindow() const
{
    return m_viewer->haveWindow();
}

QWidget* HelpViewerPlugin::createWindow()
{
    return m_viewer->createWindow();
}

void HelpViewerPlugin::openHelpPage(int helpId)
{
    m_viewer->openHelpPage(helpId);
}

void HelpViewerPlugin::close()
{
    // Dropping the old viewer releases its engine; the new one knows no window, so haveWindow()
    // turns false.
    m_viewer = std::make_unique<HelpViewer>(QString());
}

QString HelpViewerPlugin::pluginName() const
{
    return QStringLiteral("helpviewer");
}

int HelpViewerPlugin::typeCode() const
{
    return 40;
}
