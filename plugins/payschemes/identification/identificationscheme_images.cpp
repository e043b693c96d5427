// The photo step and the document step of the identification: pages from
// the camera, the scanner or picked files, confirmed one by one and merged
// into one PDF per step.
#include "identificationscheme.h"

#include <imagepages/imagefiles.h>
#include <imagepages/pageview.h>

#include <camera/cameraform.h>
#include <camera/videowidget.h>
#include <devicecore/devicesmanager.h>
#include <forms/dialogwidget.h>
#include <operationflow/flowlog.h>

#include <QFileInfo>
#include <QPixmap>

using DeviceCore::DevicesManager;

namespace {

const int helpId = 100;

const QString photoField = QStringLiteral("photo");
const QString documentField = QStringLiteral("docImage");

} // namespace

// The optional buttons start hidden, so a step turns on just those it connects. The close button
// gives up the whole run, not only the step.
DialogWidget* IdentificationScheme::createStepForm(const QString& title)
{
    auto* form = new DialogWidget;
    form->setTitle(title);
    form->setHelpId(helpId);
    form->setLeftButtonVisible(false);
    form->setRightButtonVisible(false);
    form->setSecondButtonVisible(false);
    form->setCloseButtonVisible(true);
    connect(form, &DialogWidget::closeButtonClicked, this, &IdentificationScheme::onClose);
    return form;
}

// The camera is looked for at each call, so going back to the photo step can lead to another form
// than before.
void IdentificationScheme::showPhotoCaptureForm()
{
    if (VideoWidget::haveCamera())
        showCameraForm();
    else
        showOpenImageForm();
}

// Each way out of this form stops the camera: the snapshot handler once the picture is saved, Back
// and Skip before the next form is shown, and the close button through stop().
void IdentificationScheme::showCameraForm()
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = createStepForm(tr("Direct Web-Camera on person"));
    auto* camera = new CameraForm(form, QSize(400, 300), true);
    form->setContentWidget(camera, false);
    form->setButtonText(tr("Make Snapshot"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onPrepareImageComplete);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, [this] {
        stopCamera();
        showInputForm();
    });
    if (!isRequired(photoField)) {
        form->setRightButtonVisible(true);
        form->setRightButtonText(tr("Skip"));
        connect(form, &DialogWidget::rightButtonClicked, this, &IdentificationScheme::onSkipCamera);
    }
    // onPrepareImageComplete() works through these two pointers. The document snapshot form sets
    // the same ones, so one handler serves both cameras.
    photoForm = form;
    cameraForm = camera;
    camera->startCamera();
    show(form);
}

void IdentificationScheme::showOpenImageForm()
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = createStepForm(tr("Photo"));
    form->setIcon(QPixmap(QStringLiteral(":/flip.png")));
    form->setText(tr("Select client photo file"));
    form->setButtonText(tr("Open photo"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onOpenImageComplete);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, &IdentificationScheme::showInputForm);
    if (!isRequired(photoField)) {
        form->setRightButtonVisible(true);
        form->setRightButtonText(tr("Skip"));
        // No camera runs behind this form, so Skip goes to the document step directly and not
        // through onSkipCamera().
        connect(form, &DialogWidget::rightButtonClicked, this, &IdentificationScheme::showScannerForm);
    }
    photoForm = form;
    show(form);
}

// Needs at least one page, as last() must not be called on an empty list; both callers append one
// just before.
void IdentificationScheme::showConfirmImageForm()
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = createStepForm(tr("Photo"));
    ImageFiles::showPage(form, pages.last(), pages.last());
    form->setButtonText(tr("Next"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onSaveScan);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, &IdentificationScheme::onPhotoBack);
    confirmImageForm = form;
    show(form);
}

// Both the entry to the document step and its loop for further pages: "Add page" comes back here
// with pages kept, so the next page is appended to them.
void IdentificationScheme::showScannerForm()
{
    flowLog.info(Q_FUNC_INFO);
    // From here on the shared handlers fill the document field. onTakePhotoStep() and
    // onInputComplete() switch back to the photo.
    photoStep = false;
    DialogWidget* form = createStepForm(tr("Document scan"));
    form->setIcon(QPixmap(QStringLiteral(":/scan.png")));
    form->setText(tr("Select document scan file"));
    form->setButtonText(tr("Open scan"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onOpenImageComplete);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, &IdentificationScheme::onTakePhotoStep);
    if (!isRequired(documentField)) {
        form->setRightButtonVisible(true);
        form->setRightButtonText(tr("Skip"));
        connect(form, &DialogWidget::rightButtonClicked, this, &IdentificationScheme::requestServer);
    }
    // There is a single second button, so a scanner takes precedence and the camera is offered
    // only without one.
    if (scannerFound) {
        form->setSecondButtonVisible(true);
        form->setSecondButtonText(tr("From scanner"));
        connect(form, &DialogWidget::secondButtonClicked, this, &IdentificationScheme::onUseScanner);
    } else if (VideoWidget::haveCamera()) {
        form->setSecondButtonVisible(true);
        form->setSecondButtonText(tr("Make camera snapshot"));
        connect(form, &DialogWidget::secondButtonClicked, this, &IdentificationScheme::showDocSnapshotForm);
    }
    scannerForm = form;
    show(form);
}

void IdentificationScheme::showDocSnapshotForm()
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = createStepForm(tr("Direct Web-Camera on document"));
    auto* camera = new CameraForm(form, QSize(530, 400), false);
    form->setContentWidget(camera, false);
    form->setButtonText(tr("Make Snapshot"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onPrepareImageComplete);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    // Back leads to the document form and not to the photo step; the pages gathered so far are
    // kept.
    connect(form, &DialogWidget::leftButtonClicked, this, &IdentificationScheme::onBackCameraForm);
    photoForm = form;
    cameraForm = camera;
    camera->startCamera();
    show(form);
}

// Shows the last page only, while Next saves them all. After pages A and B the form shows B; Next
// merges A and B into one PDF, and Back gives up B alone.
void IdentificationScheme::showConfirmScanForm()
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = createStepForm(tr("Document scan"));
    ImageFiles::showPage(form, pages.last(), pages.last());
    form->setButtonText(tr("Next"));
    connect(form, &DialogWidget::buttonClicked, this, &IdentificationScheme::onSaveScan);
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, &IdentificationScheme::onBackScan);
    // A PDF is the whole document: no page can be merged with it.
    if (!ImageFiles::isPdf(pages.last())) {
        form->setRightButtonVisible(true);
        form->setRightButtonText(tr("Add page"));
        connect(form, &DialogWidget::rightButtonClicked, this, &IdentificationScheme::showScannerForm);
    }
    confirmScanForm = form;
    show(form);
}

void IdentificationScheme::stopCamera()
{
    // The pointer turns null by itself when the form is destroyed, so this may be called when no
    // camera form is left, as stop() does.
    if (cameraForm)
        cameraForm->stopCamera();
}

void IdentificationScheme::onSkipCamera()
{
    flowLog.info(Q_FUNC_INFO);
    stopCamera();
    showScannerForm();
}

void IdentificationScheme::onBackCameraForm()
{
    flowLog.info(Q_FUNC_INFO);
    stopCamera();
    showScannerForm();
}

// Going back from the document step gives up both images: the files made by the run are deleted
// and both fields emptied, so the photo is chosen anew.
void IdentificationScheme::onTakePhotoStep()
{
    flowLog.info(Q_FUNC_INFO);
    removeAllProcessFiles();
    photoStep = true;
    showPhotoCaptureForm();
}

void IdentificationScheme::onPrepareImageComplete()
{
    flowLog.info(Q_FUNC_INFO);
    const QString path = generateFileName(QStringLiteral(".jpg"));
    // On failure the form stays up with its camera still running, so the operator can try again;
    // no page has been added by then.
    if (!cameraForm || !ImageFiles::saveSnapshot(cameraForm->makeSnapshot(), path)) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Snapshot not saved to %1").arg(path));
        if (photoForm)
            photoForm->setText(tr("The snapshot could not be saved"));
        return;
    }
    // Marks the page as made by this run, which lets Back delete it. The path is recorded only now
    // that the file has been written.
    lastImageFile = path;
    createdFiles.remember(path);
    stopCamera();
    pages << path;
    if (photoStep)
        showConfirmImageForm();
    else
        showConfirmScanForm();
}

// A picked file is the operator's own, so it goes into pages but not into createdFiles. An empty
// path, from a cancelled dialog or a refused PDF, leaves the current form as it is.
void IdentificationScheme::onOpenImageComplete()
{
    flowLog.info(Q_FUNC_INFO);
    const QString path = openImageFile();
    if (path.isEmpty())
        return;
    pages << path;
    if (photoStep)
        showConfirmImageForm();
    else
        showConfirmScanForm();
}

QString IdentificationScheme::openImageFile()
{
    // A PDF is offered only as the first page: it cannot be merged with others.
    const QString filter = pages.isEmpty() ? tr("Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)")
                                           : tr("Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)");
    const QString path = ImageFiles::pickFile(currentWidget(), tr("Select file"), filter);
    // The filter only limits what the dialog lists; a typed name can still be a PDF, so the result
    // is checked as well.
    if (!pages.isEmpty() && ImageFiles::isPdf(path))
        return QString();
    return path;
}

// The scan reports its end through onScanComplete(), which reads the path from lastImageFile. It
// is therefore set before the scan starts, but remembered for deletion only once the file is
// there.
void IdentificationScheme::onUseScanner()
{
    flowLog.info(Q_FUNC_INFO);
    DevicesManager* devices = DevicesManager::instance();
    lastImageFile = generateFileName(QStringLiteral(".png"));
    connect(devices, &DevicesManager::scanComplete, this, &IdentificationScheme::onScanComplete,
            Qt::UniqueConnection);
    // The device manager is shared by the whole program. If the scan did not start, a connection
    // left behind would take the end of somebody else's scan for this one.
    if (!devices->scanToFile(lastImageFile))
        devices->disconnect(this);
}

void IdentificationScheme::onScanComplete(bool ok)
{
    flowLog.info(Q_FUNC_INFO, ok ? QStringLiteral("true") : QStringLiteral("false"));
    // One connection serves one scan; onUseScanner() connects again for the next page.
    DevicesManager::instance()->disconnect(this);
    // A scanner that reports success without the file adds no page either.
    if (!ok || !QFileInfo(lastImageFile).isFile())
        return;
    createdFiles.remember(lastImageFile);
    pages << lastImageFile;
    showConfirmScanForm();
}

// Also the way on after the photo field has refused a finished PDF. The pages are cleared by then,
// so nothing is removed and only the capture form opens again.
void IdentificationScheme::onPhotoBack()
{
    flowLog.info(Q_FUNC_INFO);
    removeOldImageFile();
    showPhotoCaptureForm();
}

void IdentificationScheme::onBackScan()
{
    flowLog.info(Q_FUNC_INFO);
    removeOldImageFile();
    showScannerForm();
}

// Drops the last page, but deletes its file only if it is the latest snapshot or scan. With pages
// a.png and b.png and b.png just scanned, b.png is deleted and a.png stays; had b.png been picked
// from disk, it would only leave the list.
void IdentificationScheme::removeOldImageFile()
{
    if (pages.isEmpty())
        return;
    const QString last = pages.takeLast();
    if (last == lastImageFile)
        createdFiles.removeFile(last);
}

// Turns the confirmed pages into one PDF, has the field check it and moves on to the next step. If
// copying or merging fails, the pages and the confirmation form stay as they are, so Next can be
// pressed again.
void IdentificationScheme::onSaveScan()
{
    flowLog.info(Q_FUNC_INFO);
    if (pages.isEmpty())
        return;
    DialogWidget* confirmation = photoStep ? confirmImageForm.data() : confirmScanForm.data();
    QString result = generateFileName(QStringLiteral(".pdf"));
    const QString first = pages.first();
    // Looking at the first page is enough: openImageFile() refuses a PDF once there are pages, and
    // the confirmation offers no further page after one.
    if (ImageFiles::isPdf(first)) {
        // A PDF in the documents folder is used as it is; one from elsewhere
        // is copied there, as the gateway takes files from there only.
        if (ImageFiles::isInDocuments(first)) {
            // Not remembered in createdFiles: the run did not make this file and must not delete
            // it.
            result = first;
        } else if (ImageFiles::copyFile(first, result)) {
            createdFiles.remember(result);
        } else {
            tellSaveFailed(confirmation, tr("The file could not be copied"));
            return;
        }
    } else if (ImageFiles::mergeToPdf(pages, result)) {
        createdFiles.remember(result);
        // The single pages are needed no more once the merged file exists. Picked ones are not in
        // createdFiles and stay on the disk.
        for (const QString& page : qAsConst(pages))
            createdFiles.removeFile(page);
    } else {
        tellSaveFailed(confirmation, tr("The pages could not be merged into one file"));
        return;
    }
    // The next step must start without pages, or the photo would be merged into the document.
    pages.clear();

    const QString target = photoStep ? photoField : documentField;
    Field field;
    fields.getFieldByName(target, field);
    // The path is tried on a copy of the field first, so a refused file leaves the value in fields
    // as it was.
    field.value = result;
    QString error;
    if (!field.check(error)) {
        showErrorForm(error);
        if (photoStep)
            connect(errorForm, &DialogWidget::buttonClicked, this, &IdentificationScheme::onPhotoBack);
        else
            connect(errorForm, &DialogWidget::buttonClicked, this, &IdentificationScheme::showScannerForm);
        return;
    }
    if (!fields.haveField(target)) {
        // The gateway asks for no such image: nothing keeps the file.
        createdFiles.removeFile(result);
    } else {
        const QString previous = fields.fieldValue(target);
        // A PDF made earlier in this run can be picked again from the documents folder. Then both
        // paths are equal, and deleting the previous file would remove the one just accepted.
        if (previous != result)
            createdFiles.removeFile(previous);
        fields.setFieldValue(target, result);
    }
    if (photoStep)
        showScannerForm();
    else
        requestServer();
}

// The form may be gone already; the failure is then only logged.
void IdentificationScheme::tellSaveFailed(DialogWidget* form, const QString& text)
{
    flowLog.error(Q_FUNC_INFO, text);
    if (form)
        form->setText(text);
}

void IdentificationScheme::removeAllProcessFiles()
{
    // Also what no page or field names any more (a merge the field refused).
    createdFiles.removeAll();
    pages.clear();
    // checkLastCommand() and onTakePhotoStep() go on with the same fields after this call, so
    // these must not keep naming deleted files. A picked PDF that stays on the disk is given up
    // here too.
    for (const QString& name : {photoField, documentField}) {
        if (!fields.fieldValue(name).isEmpty())
            fields.setFieldValue(name, QStringLiteral(""));
    }
}

// The new path is not in createdFiles yet: each caller remembers it once its file has been
// written.
QString IdentificationScheme::generateFileName(const QString& suffix) const
{
    return ImageFiles::newFilePath(suffix);
}
