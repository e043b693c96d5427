/*
 * Remembers the top-level window last learned and falls back to the work's window when that one is
 * hidden or destroyed.
 */
#include "typingwindow.h"

#include <QWidget>

TypingWindow::TypingWindow(QWidget* work)
    : m_work(work)
{
}

void TypingWindow::learn(QWidget* window)
{
    if (window)
        m_learned = window->window();
}

QWidget* TypingWindow::window() const
{
    if (m_learned && m_learned->isVisible())
        return m_learned;
    if (m_work && m_work->window()->isVisible())
        return m_work->window();
    return nullptr;
}

QWidget* TypingWindow::field() const
{
    QWidget* typing = window();
    if (!typing)
        return nullptr;
    // A window keeps its focus widget while inactive, so keys can be sent there without activating
    // it.
    return typing->focusWidget() ? typing->focusWidget() : typing;
}

void TypingWindow::giveTheKeyboard() const
{
    if (QWidget* typing = window())
        typing->activateWindow();
}
