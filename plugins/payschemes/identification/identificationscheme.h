#pragma once

#include <imagepages/createdimagefiles.h>

#include <common/command.h>
#include <common/fieldlist.h>
#include <operationflow/operationflow.h>

#include <QPointer>
#include <QString>
#include <QStringList>

class CameraForm;
class DialogWidget;
class PaymentFieldListView;
class Response;

// Identifies a client with the payment gateway. The first run asks the
// gateway which personal data it needs (an identification command with no
// fields); the answer is kept for the life of the object. The operator
// enters the data, takes the client's photo and the document pages (camera,
// scanner or files, each step ending in one PDF in the documents folder),
// and a second identification command sends it all. Only a person id in the
// answer is success: the output then holds "phone", "fname", "lname",
// "mname", "PersonId" and every other field entered but the images, by its
// name. Input data (field name to value) prefills the
// fields; the fields named in its entry "readOnlyFields" (a list of names)
// keep the input's values and cannot be edited on the form.
//
// Replies come through the handler's getResponse; only the one for the last
// command sent is taken (and deleted). Files the run made are deleted as
// soon as they are not needed; nothing else is ever deleted.
class IdentificationScheme : public OperationFlow
{
    Q_OBJECT

public:
    explicit IdentificationScheme(QObject* parent = nullptr);
    ~IdentificationScheme() override;

    // A new identification; whatever the last run left is dropped.
    bool start() override;
    // Ends the run: its input, the values entered and the files it made are
    // dropped.
    bool stop() override;

protected:
    // Sends the identification command with the current fields.
    void requestServer();
    void showInitForm();
    void showInputForm();
    void showResultForm();
    void showCameraForm();
    void showOpenImageForm();
    void showConfirmImageForm();
    void showScannerForm();
    void showConfirmScanForm();
    void showDocSnapshotForm();
    void onBackCameraForm();
    void onBackScan();
    void onSkipCamera();
    void onTakePhotoStep();
    void onProviderFieldChanged(QString name, QString value);
    void onClose();
    void onInputComplete();
    void onPrepareImageComplete();
    void onOpenImageComplete();
    void onResultComplete();
    // The error form; the caller connects its button.
    void showErrorForm(const QString& text);
    void checkLastCommand(QString commandId, Response* response);
    void onWaitTimeout();
    void onPhotoBack();
    void onSaveScan();
    void onUseScanner();
    void onScanComplete(bool ok);

private:
    void checkFields();
    // The error form; its button ends the run.
    void showFatalError(const QString& text);
    // fields anew from the gateway's list, with the input data applied.
    void resetFields();
    // The fields the caller fixed with the input data.
    QStringList readOnlyFields() const;
    bool isRequired(const QString& fieldName) const;
    // The capture form of the photo step: the camera when there is one.
    void showPhotoCaptureForm();
    // A form of the photo and document steps: help page, close button.
    DialogWidget* createStepForm(const QString& title);
    // Shows the form in place of the current one; a wait form it replaces
    // stops waiting.
    void show(DialogWidget* form);
    void stopCamera();
    // The confirmation form of the current step, told why the page could
    // not be kept.
    void tellSaveFailed(DialogWidget* form, const QString& text);

    QString generateFileName(const QString& suffix) const;
    QString openImageFile();
    void removeAllProcessFiles();
    void removeOldImageFile();

    // The forms belong to the view manager once shown: these only follow them.
    QPointer<DialogWidget> initForm;
    QPointer<DialogWidget> inputForm;
    QPointer<PaymentFieldListView> fieldListView;
    QPointer<DialogWidget> photoForm;
    QPointer<DialogWidget> confirmImageForm;
    QPointer<CameraForm> cameraForm;
    QPointer<DialogWidget> scannerForm;
    QPointer<DialogWidget> confirmScanForm;
    QPointer<DialogWidget> resultForm;
    QPointer<DialogWidget> errorForm;

    // The gateway's field descriptors; asked for until a list comes.
    FieldList fieldDescriptions;
    // The working copy with the entered values.
    FieldList fields;
    // The command last sent; its id is emptied once its reply is taken.
    Command lastCommand;
    // The pages of the image being built; the confirmation shows the last.
    QStringList pages;
    // The latest snapshot or scan: the only page "Back" deletes.
    QString lastImageFile;
    bool photoStep = true;
    bool scannerFound = false;
    QString personId;
    // The only files this run may delete.
    CreatedImageFiles createdFiles;
};
