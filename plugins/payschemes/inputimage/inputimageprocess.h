#pragma once

#include <imagepages/createdimagefiles.h>

#include <operationflow/operationflow.h>
#include <plugincore/iplugin.h>

#include <QPointer>
#include <QString>
#include <QStringList>

class CameraForm;
class DialogWidget;

// The image input of a payment field: the operator builds one image from
// pages taken with the camera, the scanner or from files (always copied
// into the documents folder), confirms each page, and the pages are merged
// into one PDF there. Its forms lie over the parent's form, which is on top
// again when it ends. Input data: "imageCaption" (the title) and any
// entries of the parent's, all handed back; "Save" adds "imageFile", the
// PDF's path. Closing hands the input back unchanged.
//
// The root object of the "input_image" plug-in, one object for every image
// of the program run.
class InputImageProcess : public OperationFlow, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "input_image.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit InputImageProcess(QObject* parent = nullptr);
    ~InputImageProcess() override;

    // A new image; the pages of a run its parent left unfinished are dropped.
    bool start() override;
    bool stop() override;

    QString pluginName() const override;
    int typeCode() const override;

protected:
    void onEditImageFormClose();
    void onEditImageFormBack();
    void onEditImageFormUseCamera();
    void onEditImageFormUseScanner();
    void onScanComplete(bool ok);
    void onEditImageFormOpenFile();
    void onConfirmImageFormBack();
    void onConfirmImageFormAddPage();
    void onConfirmImageFormSave();
    void onCameraContainerFormBack();
    void onCameraContainerFormSnapshot();

private:
    void showEditImageForm(const QString& caption);
    void showConfirmImageForm();
    // The edit form again after a confirmation: "Back" while there are pages.
    void returnToEditImageForm();
    // Tells the operator on the edit form why no page was added.
    void tellEditFailed(const QString& text);
    QString generateFileName(const QString& suffix) const;
    void removeAllProcessFiles();

    // The forms belong to the view manager once pushed: these only follow them.
    QPointer<DialogWidget> editImageForm;
    QPointer<DialogWidget> confirmImageForm;
    QPointer<DialogWidget> cameraContainerForm;
    QPointer<CameraForm> cameraForm;
    // Page files of the image, in order; all made by this run.
    QStringList pages;
    bool cameraFound = false;
    bool scannerFound = false;
    // The page a running scan writes.
    QString scanTarget;
    CreatedImageFiles createdFiles;
};
