/*
 * Gives each widget or dialog a window frame of its own. Process widgets go through openFrame(),
 * which records the frame in m_frames, and closeFramesOf() takes them out again by widget. Dialogs
 * take the separate static path through exec(), which blocks until the dialog ends and leaves
 * m_frames untouched, so closeViews() does not end them. The dialog helpers find the frame again
 * through the dialog's window().
 */
#include "popupwindowmanager.h"

#include "windowframe.h"

#include <forms/dialogwidget.h>

PopupWindowManager::PopupWindowManager() = default;

PopupWindowManager::~PopupWindowManager()
{
    // Open frames must not call back into a manager that is gone.
    for (const QPointer<WindowFrame>& frame : qAsConst(m_frames)) {
        if (frame)
            QObject::disconnect(frame, &WindowFrame::closeRequired, nullptr, nullptr);
    }
}

void PopupWindowManager::showView(QWidget* widget, Qt::Alignment alignment)
{
    // The widget gets a whole window, so the alignment has no use here; frames opened earlier stay
    // open.
    Q_UNUSED(alignment)
    openFrame(widget);
}

void PopupWindowManager::closeViews()
{
    // Each round removes at least the first entry, so the loop ends; starting from the front again
    // keeps it right when one widget takes several frames with it.
    while (!m_frames.isEmpty()) {
        const QPointer<WindowFrame> first = m_frames.first();
        if (first && first->attachedWidget()) {
            closeFramesOf(first->attachedWidget());
            continue;
        }
        m_frames.removeFirst();
        if (first)
            first->closeFrame();
    }
}

void PopupWindowManager::pushView(QWidget* widget, Qt::Alignment alignment)
{
    Q_UNUSED(alignment)
    openFrame(widget);
}

void PopupWindowManager::popView(QWidget* widget)
{
    closeFramesOf(widget);
}

void PopupWindowManager::execPopup(DialogWidget* dialog, bool modal, int* result)
{
    exec(new WindowFrame(modal), dialog, result);
}

void PopupWindowManager::execRaisedOnItsOwn(DialogWidget* dialog, const QString& purpose, QWidget* place,
                                            const std::function<void()>& taken, int* result)
{
    auto* frame = new WindowFrame(false);
    frame->waitForTheOperator(purpose, place);
    // Connected before exec(), which returns only once the dialog has ended; the connection keeps
    // its own copy of taken.
    QObject::connect(frame, &WindowFrame::taken, frame, taken);
    exec(frame, dialog, result);
}

void PopupWindowManager::exec(WindowFrame* frame, DialogWidget* dialog, int* result)
{
    const QPointer<WindowFrame> shown(frame);
    // A dialog speaks to the operator until it is answered.
    frame->keepAbove();
    frame->attachWidget(dialog);
    const int answer = dialog->exec();
    if (result)
        *result = answer;
    // closePopup() may have taken the frame away already.
    if (shown)
        shown->closeFrame();
}

void PopupWindowManager::closePopup(DialogWidget* dialog)
{
    if (!dialog || !dialog->isRunning())
        return;
    // Ended first, with the result set, before its window goes. The cast gives null for a dialog
    // outside a frame, and then only the dialog ends.
    dialog->done(DialogWidget::CloseResult);
    if (auto* frame = qobject_cast<WindowFrame*>(dialog->window()))
        frame->closeFrame();
}

void PopupWindowManager::presentPopup(DialogWidget* dialog)
{
    if (auto* frame = dialog ? qobject_cast<WindowFrame*>(dialog->window()) : nullptr)
        frame->present();
}

void PopupWindowManager::refitPopup(DialogWidget* dialog)
{
    if (auto* frame = dialog ? qobject_cast<WindowFrame*>(dialog->window()) : nullptr)
        frame->fitToWidget();
}

void PopupWindowManager::setPopupInSight(DialogWidget* dialog, bool inSight)
{
    if (auto* frame = dialog ? qobject_cast<WindowFrame*>(dialog->window()) : nullptr)
        frame->setInSight(inSight);
}

void PopupWindowManager::openFrame(QWidget* widget)
{
    if (!widget)
        return;
    auto* frame = new WindowFrame(false);
    frame->attachWidget(widget);
    // The context object ends the connection with the frame.
    QObject::connect(frame, &WindowFrame::closeRequired, frame,
                     [this, frame] { closeFramesOf(frame->attachedWidget()); });
    m_frames.append(frame);
}

void PopupWindowManager::closeFramesOf(QWidget* widget)
{
    if (!widget)
        return;
    // The index moves on only past a frame that stays. With a frame of A, a deleted one and a
    // frame of B, closing A removes index 0 twice, then passes B and ends.
    for (int i = 0; i < m_frames.size();) {
        const QPointer<WindowFrame> frame = m_frames.at(i);
        if (frame && frame->attachedWidget() == widget) {
            // Taken off the list before it closes, so a closeRequired raised meanwhile does not
            // find it again.
            m_frames.removeAt(i);
            frame->closeFrame();
            frame->deleteLater();
        } else if (!frame) {
            m_frames.removeAt(i);
        } else {
            ++i;
        }
    }
}
