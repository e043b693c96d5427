/*
 * Runs the start-up steps one after another behind a wait window. start() shows the window and
 * asks the cash handler for its last ids; the answer leads to loading the devices, and
 * processFinished reports the end. If all devices load, the run ends by itself; otherwise the
 * window stays until the operator proceeds, which still counts as success, or closes it. Each of
 * these endings calls stop() first, so that a late answer of the cash handler no longer reaches
 * this object.
 */
#include "initializationprocess.h"

#include "defaultlog.h"

#include <common/registry.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/printerdevice.h>
#include <forms/dialogwidget.h>
#include <frontpanel/cashhandler.h>

#include <QPixmap>

InitializationProcess::InitializationProcess(QObject* parent)
    : OperationFlow(parent)
{
}

InitializationProcess::~InitializationProcess() = default;

bool InitializationProcess::start()
{
    showInitWidget();
    initEncashment();
    // Says only that the run has begun; its outcome comes later with processFinished.
    return true;
}

bool InitializationProcess::stop()
{
    disconnectCashHandler();
    return true;
}

DialogWidget* InitializationProcess::initWidget() const
{
    return m_initWidget;
}

void InitializationProcess::showInitWidget()
{
    defaultLog.info(Q_FUNC_INFO);
    auto* widget = new DialogWidget;
    m_initWidget = widget;
    widget->setTitle(tr("Initilization"));
    widget->setFixedWidth(800);
    widget->setLeftButtonVisible(false);
    widget->setRightButtonVisible(false);
    widget->setCloseButtonVisible(true);
    widget->setButtonText(tr("Close"));
    widget->setIcon(QPixmap(QStringLiteral(":/wait.png")));
    widget->setText(tr("Program initialization. Please wait"));
    // Closing the window and running out of time end the run alike, with false. Both are connected
    // before the wait begins.
    connect(widget, &BaseWidget::closeButtonClicked, this, &InitializationProcess::onInitTimeout);
    connect(widget, &BaseWidget::waitTimeout, this, &InitializationProcess::onInitTimeout);
    widget->setWaitState(true, WaitSeconds);
    showWidget(widget);
}

void InitializationProcess::initEncashment()
{
    // The cash handler answers after the call has returned.
    CashHandler::instance()->getLastIds();
    // Unique, so that a repeated start() does not have one answer handled twice.
    connect(CashHandler::instance(), &CashHandler::initComplete, this,
            &InitializationProcess::onInitEncashmentComplete, Qt::UniqueConnection);
}

void InitializationProcess::disconnectCashHandler()
{
    disconnect(CashHandler::instance(), &CashHandler::initComplete, this,
               &InitializationProcess::onInitEncashmentComplete);
}

void InitializationProcess::onInitEncashmentComplete(bool isSuccess)
{
    // One answer per run: a later reading of the cash box by the main window
    // must not load the devices again.
    disconnectCashHandler();
    // A failed cash box reading is logged and does not stop the start-up: the devices are loaded
    // either way.
    if (!isSuccess) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("encashment init error"));
    }
    initDevices();
}

void InitializationProcess::initDevices()
{
    DeviceCore::DevicesManager* devices = DeviceCore::DevicesManager::instance();
    QStringList failed;
    devices->loadDevices(failed);

    const auto printers = devices->avaiblePrinters();
    // The first printer available becomes the default; with none, the manager's default is left
    // alone.
    if (!printers.isEmpty())
        devices->setDefaultPrinter(printers.first());

    // The stored printer and scanner settings are applied before the failures are looked at, so
    // they hold even when the operator proceeds without some device.
    devices->setSystemPrinter(Registry::setting(SettingKey::SystemPrinter));
    devices->setScannerDriver(Registry::setting(SettingKey::ScannerDriver));

    if (failed.isEmpty()) {
        // The cash handler is disconnected before the signal, so listeners find the run already
        // stopped.
        stop();
        emit processFinished(true);
        return;
    }
    showDeviceLoadError(failed);
}

void InitializationProcess::showDeviceLoadError(QStringList names)
{
    defaultLog.info(Q_FUNC_INFO);
    if (!m_initWidget)
        return;
    m_initWidget->setText(tr("Device %1 not found\n Open \"Settings\" > \"Printer setup\" > \"Receipt printer\" "
                             "to setup receipt printer")
                              .arg(names.join(QStringLiteral(", "))));
    m_initWidget->setButtonText(tr("Proceed"));
    // Connected only now, so the main button can finish the run only once the failed devices have
    // been named. The unique connection keeps a repeated error from finishing it twice.
    connect(m_initWidget.data(), &BaseWidget::buttonClicked, this, &InitializationProcess::onInitComplete,
            Qt::UniqueConnection);
    // Ends the wait begun in showInitWidget, as the next step is now the operator's.
    m_initWidget->setWaitState(false, 0);
}

void InitializationProcess::onInitComplete()
{
    stop();
    // True although devices failed: the operator chose to go on without them.
    emit processFinished(true);
}

void InitializationProcess::onInitTimeout()
{
    stop();
    emit processFinished(false);
}
