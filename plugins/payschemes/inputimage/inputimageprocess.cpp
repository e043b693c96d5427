/*
 * Collects image pages from files, scanner or camera and ends with one PDF. The edit form is the
 * hub: each source adds a path to pages and leads to the confirmation form, which can drop the
 * page, return for another or save. pages holds the order and createdFiles the right to delete, so
 * a file must be noted there before the clean-up can remove it. Saving and closing each end the
 * run with processFinished, while stop() itself emits none.
 */
#include "inputimageprocess.h"

#include <imagepages/imagefiles.h>
#include <imagepages/pageview.h>

#include <camera/cameraform.h>
#include <devicecore/devicesmanager.h>
#include <forms/dialogwidget.h>
#include <operationflow/flowlog.h>

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVariantMap>

using DeviceCore::DevicesManager;

InputImageProcess::InputImageProcess(QObject* parent)
    : OperationFlow(parent)
{
}

InputImageProcess::~InputImageProcess() = default;

bool InputImageProcess::start()
{
    flowLog.info(Q_FUNC_INFO);
    // Must come before createdFiles.clear(): the last run's pages can be deleted only while they
    // are still noted.
    stop();
    createdFiles.clear();
    setOutputData(QVariant());
    const QVariantMap input = inputData().toMap();
    const QString caption = input.value(QStringLiteral("imageCaption")).toString();
    // Camera and scanner are looked up once a run; one plugged in later is offered from the next
    // start().
    cameraFound = CameraForm::haveCamera();
    scannerFound = DevicesManager::instance()->haveScanner();
    setActive(true);
    showEditImageForm(caption);
    return true;
}

bool InputImageProcess::stop()
{
    flowLog.info(Q_FUNC_INFO);
    // A scan that completes after this no longer reaches onScanComplete().
    DevicesManager::instance()->disconnect(this);
    if (cameraForm)
        cameraForm->stopCamera();
    // An image that was not saved keeps none of its pages.
    removeAllProcessFiles();
    setActive(false);
    return true;
}

QString InputImageProcess::pluginName() const
{
    return QStringLiteral("input_image");
}

int InputImageProcess::typeCode() const
{
    return 20;
}

void InputImageProcess::showEditImageForm(const QString& caption)
{
    flowLog.info(Q_FUNC_INFO);
    auto* form = new DialogWidget;
    form->setTitle(caption);
    form->getTextLabel()->setTextFormat(Qt::PlainText);
    form->setText(tr("Select") + QLatin1Char('\n') + caption);
    form->setIcon(QPixmap(QStringLiteral(":/scan.png")));
    form->setButtonText(tr("Select scan image file"));
    connect(form, &DialogWidget::buttonClicked, this, &InputImageProcess::onEditImageFormOpenFile);
    form->setLeftButtonText(tr("Back"));
    form->setLeftButtonVisible(false);
    connect(form, &DialogWidget::leftButtonClicked, this, &InputImageProcess::onEditImageFormBack);
    form->setCloseButtonVisible(true);
    connect(form, &DialogWidget::closeButtonClicked, this, &InputImageProcess::onEditImageFormClose);
    form->setRightButtonText(tr("From scanner"));
    form->setRightButtonVisible(scannerFound);
    connect(form, &DialogWidget::rightButtonClicked, this, &InputImageProcess::onEditImageFormUseScanner);
    form->setSecondButtonText(tr("Make camera snapshot"));
    form->setSecondButtonVisible(cameraFound);
    connect(form, &DialogWidget::secondButtonClicked, this, &InputImageProcess::onEditImageFormUseCamera);
    editImageForm = form;
    pushWidget(form);
}

void InputImageProcess::onEditImageFormOpenFile()
{
    flowLog.info(Q_FUNC_INFO);
    // A PDF is offered only as the first page: it cannot be merged with others.
    const QString filter = pages.isEmpty() ? tr("Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)")
                                           : tr("Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)");
    const QString picked = ImageFiles::pickFile(nullptr, tr("Select file"), filter);
    // The filter narrows only what the dialog lists, so a PDF is refused here too once there are
    // pages.
    if (picked.isEmpty() || (!pages.isEmpty() && ImageFiles::isPdf(picked)))
        return;
    // The copy keeps the suffix because isPdf() later judges the page by it: a picked "scan.PDF"
    // gets a new name ending in ".PDF" and still counts as a PDF.
    const QString suffix = QFileInfo(picked).suffix();
    const QString copy = generateFileName(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    if (!ImageFiles::copyFile(picked, copy)) {
        tellEditFailed(tr("The file could not be copied"));
        return;
    }
    createdFiles.remember(copy);
    pages << copy;
    showConfirmImageForm();
}

void InputImageProcess::onEditImageFormUseScanner()
{
    flowLog.info(Q_FUNC_INFO);
    DevicesManager* devices = DevicesManager::instance();
    const QString path = generateFileName(QStringLiteral(".png"));
    // Unique, so that pressing again during a scan does not run the slot twice for one signal.
    connect(devices, &DevicesManager::scanComplete, this, &InputImageProcess::onScanComplete, Qt::UniqueConnection);
    if (devices->scanToFile(path)) {
        scanTarget = path;
        // The page takes its place in the order before its file exists; onScanComplete() notes the
        // file or takes the page out again.
        pages << path;
    } else {
        devices->disconnect(this);
    }
}

void InputImageProcess::onScanComplete(bool ok)
{
    flowLog.info(Q_FUNC_INFO, ok ? QStringLiteral("true") : QStringLiteral("false"));
    DevicesManager::instance()->disconnect(this);
    const QString target = scanTarget;
    scanTarget.clear();
    // The page may have been dropped while the scanner was working; there is then nothing to
    // confirm.
    if (!pages.contains(target))
        return;
    // A scanner that reports success without the file adds no page either.
    if (ok && QFileInfo(target).isFile()) {
        createdFiles.remember(target);
        showConfirmImageForm();
        return;
    }
    pages.removeAll(target);
}

void InputImageProcess::onEditImageFormUseCamera()
{
    flowLog.info(Q_FUNC_INFO);
    auto* form = new DialogWidget;
    auto* camera = new CameraForm(form, QSize(530, 400), false);
    form->setContentWidget(camera, false);
    form->setTitle(tr("Direct Web-Camera"));
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, &InputImageProcess::onCameraContainerFormBack);
    form->setRightButtonVisible(false);
    form->setCloseButtonVisible(false);
    form->setButtonText(tr("Make Snapshot"));
    connect(form, &DialogWidget::buttonClicked, this, &InputImageProcess::onCameraContainerFormSnapshot);
    form->setVisible(false);
    cameraContainerForm = form;
    cameraForm = camera;
    camera->startCamera();
    pushWidget(form);
}

void InputImageProcess::onCameraContainerFormSnapshot()
{
    flowLog.info(Q_FUNC_INFO);
    const QString path = generateFileName(QStringLiteral(".jpg"));
    // On failure the camera keeps running and the form stays, so the operator can try again; the
    // page list is unchanged.
    if (!cameraForm || !ImageFiles::saveSnapshot(cameraForm->makeSnapshot(), path)) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Snapshot not saved to %1").arg(path));
        if (cameraContainerForm)
            cameraContainerForm->setText(tr("The snapshot could not be saved"));
        return;
    }
    createdFiles.remember(path);
    cameraForm->stopCamera();
    pages << path;
    showConfirmImageForm();
    popWidget(cameraContainerForm);
}

void InputImageProcess::onCameraContainerFormBack()
{
    flowLog.info(Q_FUNC_INFO);
    if (cameraForm)
        cameraForm->stopCamera();
    popWidget(cameraContainerForm);
}

void InputImageProcess::showConfirmImageForm()
{
    flowLog.info(Q_FUNC_INFO);
    // last() needs a page: the callers have added one or checked that the list is not empty.
    const QString last = pages.last();
    auto* form = new DialogWidget;
    form->setTitle(tr("Image result"));
    form->setLeftButtonVisible(true);
    form->setLeftButtonText(tr("Back"));
    connect(form, &DialogWidget::leftButtonClicked, this, &InputImageProcess::onConfirmImageFormBack);
    form->setCloseButtonVisible(false);
    form->setButtonText(tr("Save"));
    connect(form, &DialogWidget::buttonClicked, this, &InputImageProcess::onConfirmImageFormSave);
    form->setRightButtonText(tr("Add page"));
    connect(form, &DialogWidget::rightButtonClicked, this, &InputImageProcess::onConfirmImageFormAddPage);
    ImageFiles::showPage(form, last, QFileInfo(last).baseName());
    // A PDF is the whole image: no page can be merged with it.
    form->setRightButtonVisible(!ImageFiles::isPdf(last));
    confirmImageForm = form;
    pushWidget(form);
}

void InputImageProcess::onConfirmImageFormAddPage()
{
    flowLog.info(Q_FUNC_INFO);
    popWidget(confirmImageForm);
    returnToEditImageForm();
}

// Drops the page just shown, file included. With pages A and B, B is deleted and the edit form's
// "Back" then leads to the confirmation of A.
void InputImageProcess::onConfirmImageFormBack()
{
    flowLog.info(Q_FUNC_INFO);
    if (!pages.isEmpty())
        createdFiles.removeFile(pages.takeLast());
    popWidget(confirmImageForm);
    returnToEditImageForm();
}

void InputImageProcess::returnToEditImageForm()
{
    if (!editImageForm)
        return;
    editImageForm->setLeftButtonVisible(!pages.isEmpty());
    editImageForm->setRightButtonVisible(scannerFound);
}

void InputImageProcess::onEditImageFormBack()
{
    flowLog.info(Q_FUNC_INFO);
    if (!pages.isEmpty())
        showConfirmImageForm();
}

// A PDF page becomes the result as it is; images, even just one, are merged into a new file. Three
// snapshots thus give one PDF, after which the three JPEGs are deleted. A failed merge leaves
// pages, files and forms in place for another try.
void InputImageProcess::onConfirmImageFormSave()
{
    flowLog.info(Q_FUNC_INFO);
    if (pages.isEmpty())
        return;
    QString result;
    if (ImageFiles::isPdf(pages.last())) {
        // Taken out of pages so that removeAllProcessFiles() does not delete the result.
        result = pages.takeLast();
    } else {
        result = generateFileName(QStringLiteral(".pdf"));
        if (!ImageFiles::mergeToPdf(pages, result)) {
            flowLog.error(Q_FUNC_INFO, QStringLiteral("Pages not merged into %1").arg(result));
            if (confirmImageForm)
                confirmImageForm->setText(tr("The pages could not be merged into one file"));
            return;
        }
    }
    popWidget(editImageForm);
    // Needs the pages still noted in createdFiles, so it comes before clear().
    removeAllProcessFiles();
    popWidget(confirmImageForm);
    QVariantMap output = inputData().toMap();
    output.insert(QStringLiteral("imageFile"), result);
    setOutputData(output);
    // The image is the caller's now: no longer one of an unfinished run.
    createdFiles.clear();
    setActive(false);
    // Emitted last, when output and state are settled, since a receiver may start the next image
    // from its slot.
    emit processFinished(true);
}

void InputImageProcess::onEditImageFormClose()
{
    flowLog.info(Q_FUNC_INFO);
    // The pages go before the parent hears of the end, and the output carries no new "imageFile".
    stop();
    popWidget(editImageForm);
    setOutputData(inputData());
    emit processFinished(false);
}

void InputImageProcess::tellEditFailed(const QString& text)
{
    flowLog.error(Q_FUNC_INFO, text);
    // The form may be gone already, in which case the log alone keeps the text.
    if (editImageForm)
        editImageForm->setText(text);
}

QString InputImageProcess::generateFileName(const QString& suffix) const
{
    return ImageFiles::newFilePath(suffix);
}

// Deletion goes through createdFiles, which refuses a path it has not noted; the list is emptied
// even when a file could not be deleted.
void InputImageProcess::removeAllProcessFiles()
{
    for (const QString& page : qAsConst(pages))
        createdFiles.removeFile(page);
    pages.clear();
}
