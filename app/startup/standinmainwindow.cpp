/*
 * Shows the signed-in user's details above a stack of process widgets. Views come in through
 * pushView(), which showView() calls after emptying the stack, and leave through removeView(),
 * shared by closeViews() and popView().
 */
#include "standinmainwindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

StandInMainWindow::StandInMainWindow(Edition edition, const UserInfo& user, QWidget* parent)
    : QWidget(parent)
    , m_edition(edition)
{
    setObjectName(QStringLiteral("StandInMainWindow"));
    setWindowTitle(QStringLiteral("Tellary"));

    // Names come from the gateway: shown as plain text only.
    m_signedIn = new QLabel(this);
    m_signedIn->setTextFormat(Qt::PlainText);
    m_signedIn->setWordWrap(true);
    m_signedIn->setText(tr("Signed in: %1 (%2)\nPoint: %3\nDealer: %4\nEdition: %5")
                            .arg(user.userName, user.login, user.pointName, user.dealerName,
                                 EditionChoice::name(edition)));

    m_views = new QStackedWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_signedIn);
    layout->addWidget(m_views, 1);
    setMinimumSize(640, 480);
}

StandInMainWindow::~StandInMainWindow() = default;

Edition StandInMainWindow::edition() const
{
    return m_edition;
}

QString StandInMainWindow::signedInText() const
{
    return m_signedIn->text();
}

int StandInMainWindow::viewCount() const
{
    return m_views->count();
}

void StandInMainWindow::showView(QWidget* widget, Qt::Alignment alignment)
{
    closeViews();
    pushView(widget, alignment);
}

void StandInMainWindow::closeViews()
{
    // removeView() takes the widget off the stack at once, although its deletion waits, so the
    // count falls with each turn and the loop ends.
    while (m_views->count() > 0)
        removeView(m_views->widget(0));
}

void StandInMainWindow::pushView(QWidget* widget, Qt::Alignment alignment)
{
    Q_UNUSED(alignment)
    if (!widget)
        return;
    m_views->addWidget(widget);
    m_views->setCurrentWidget(widget);
    widget->show();
}

void StandInMainWindow::popView(QWidget* widget)
{
    // A widget that is not on this stack is left alone, neither hidden nor deleted.
    if (widget && m_views->indexOf(widget) >= 0)
        removeView(widget);
}

void StandInMainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closeWindow();
}

void StandInMainWindow::removeView(QWidget* widget)
{
    // The stack does not delete what it removes. Deletion waits for the event loop, so a view may
    // have itself removed from within its own slot.
    m_views->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}
