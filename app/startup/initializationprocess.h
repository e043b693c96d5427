#pragma once

#include <operationflow/operationflow.h>

#include <QPointer>
#include <QStringList>

class DialogWidget;

// The last step of the start-up chain. Behind a wait form it has the cash
// handler read the cash-box state, loads the devices of the device settings,
// makes the first printer loaded the default printer and hands the system
// printer and the scanner driver of the settings to the devices manager.
// Finishes with success at once when every device loaded; otherwise it names
// the devices that failed and finishes with success on "Proceed". The close
// button, or no answer of the cash handler within the wait, finishes with
// failure. Registry name "Initialization".
class InitializationProcess : public OperationFlow
{
    Q_OBJECT

public:
    static constexpr int WaitSeconds = 300;

    explicit InitializationProcess(QObject* parent = nullptr);
    ~InitializationProcess() override;

    // Shows the wait form and asks the cash handler; always true.
    bool start() override;
    // Stops listening to the cash handler; always true.
    bool stop() override;

    // The wait form of the current run; null before the first run or once
    // the view manager has deleted it.
    DialogWidget* initWidget() const;

public slots:
    void onInitTimeout();
    void initEncashment();
    void onInitEncashmentComplete(bool isSuccess);
    void initDevices();
    void onInitComplete();

private:
    void showInitWidget();
    void showDeviceLoadError(QStringList names);
    void disconnectCashHandler();

    QPointer<DialogWidget> m_initWidget;
};
