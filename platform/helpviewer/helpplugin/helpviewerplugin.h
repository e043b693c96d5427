/*
 * Declares the plug-in object through which Qt's plug-in loader reaches the help viewer, by way of
 * two interfaces.
 */
#pragma once

#include <helpviewer/helpbook.h>
#include <plugincore/iplugin.h>

#include <QObject>

#include <memory>

// A forward declaration is enough for the unique_ptr member, as long as constructor and destructor
// are defined where the class is complete.
class HelpViewer;

// The root object of the plug-in "helpviewer": the help viewer of one
// collection.
class HelpViewerPlugin : public QObject, public PluginsSystem::IPlugin, public HelpBook
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "helpviewer.json")
    Q_INTERFACES(PluginsSystem::IPlugin HelpBook)

public:
    explicit HelpViewerPlugin(QObject* parent = nullptr);
    // Defaulted in the .cpp: here HelpViewer is still incomplete and could not be deleted.
    ~HelpViewerPlugin() override;

    void open(const QString& collectionFile) override;
    bool haveWindow() const override;
    QWidget* createWindow() override;
    void openHelpPage(int helpId) override;
    void close() override;

    QString pluginName() const override;
    int typeCode() const override;

private:
    std::unique_ptr<HelpViewer> m_viewer;
};
