#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal delivered on the thread that
// created this object, so that the program ends in order (handler stopped,
// databases closed) when the system or the user asks it to end. One object
// per process; its destructor gives the signals their default action back.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private slots:
    void onSignalArrived();

private:
    QSocketNotifier* m_notifier = nullptr;
};
