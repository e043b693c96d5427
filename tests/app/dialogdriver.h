#pragma once

#include <forms/dialogwidget.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Answers dialogs that run exec() inside the code under test: once a dialog
// of the wanted kind runs, the action is called with it (on the event loop
// of that dialog).
namespace DialogDriver {

// A dialog whose window was taken away while its run unwinds is not there
// to answer any more.
template <class Dialog = DialogWidget>
Dialog* runningDialog()
{
    Dialog* found = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<Dialog*>(widget);
        if (dialog && dialog->isRunning() && dialog->isVisible())
            found = dialog;
    }
    return found;
}

// Owns the polls still waiting for their dialog.
inline QObject& pendingPolls()
{
    static QObject holder;
    return holder;
}

// Drops the polls whose dialog never came; call between test cases.
inline void cancelAll()
{
    qDeleteAll(pendingPolls().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
}

template <class Dialog = DialogWidget, class Action>
void whenRunning(Action action)
{
    auto* poll = new QTimer(&pendingPolls());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (Dialog* dialog = runningDialog<Dialog>()) {
            poll->stop();
            poll->deleteLater();
            action(dialog);
        }
    });
    poll->start();
}

// As whenRunning(), for a dialog other than one that runs already (a
// question it asks, say).
template <class Action>
void whenAnotherRuns(const DialogWidget* running, Action action)
{
    auto* poll = new QTimer(&pendingPolls());
    poll->setInterval(10);
    const QPointer<const DialogWidget> first(running);
    QObject::connect(poll, &QTimer::timeout, [poll, first, action] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<DialogWidget*>(widget);
            if (dialog && dialog != first && dialog->isRunning() && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    poll->start();
}

inline void click(QWidget* form, const char* buttonName)
{
    if (auto* button = form->findChild<QPushButton*>(QLatin1String(buttonName)))
        button->click();
}

// The note of a window the program raised on its own, which says how to take
// it; empty once it is taken.
inline QString untakenNote(const QWidget* dialog)
{
    const QWidget* window = dialog->window();
    const auto* note = window->findChild<QLabel*>(QStringLiteral("untakenNote"));
    return note && note->isVisibleTo(window) ? note->text() : QString();
}

// The operator's click on the window, as on a window raised on its own,
// which takes it and does nothing else.
inline void clickOn(QWidget* dialog)
{
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(dialog->width() / 2, 8));
}

} // namespace DialogDriver
