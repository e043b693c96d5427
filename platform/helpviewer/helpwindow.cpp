#include "helpwindow.h"

#include <QApplication>
#include <QHelpEngineCore>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Pages and their pictures come from the collection ("qthelp://" addresses);
// nothing is loaded from anywhere else.
class HelpBrowser : public QTextBrowser
{
public:
    HelpBrowser(QHelpEngineCore* engine, QWidget* parent)
        : QTextBrowser(parent)
        , m_engine(engine)
    {
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        Q_UNUSED(type)
        if (m_engine && name.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(name);
        return QVariant();
    }

private:
    // The collection may be let go while the window is still there.
    QPointer<QHelpEngineCore> m_engine;
};

} // namespace

HelpWindow::HelpWindow(QHelpEngineCore* engine, QWidget* parent)
    : DialogWidget(parent)
    , m_returnWindow(QApplication::activeWindow())
{
    if (m_returnWindow)
        m_returnFocus = m_returnWindow->focusWidget();

    m_browser = new HelpBrowser(engine, this);
    m_browser->setObjectName(QStringLiteral("helpPage"));
    m_browser->setMinimumSize(700, 500);
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    setContentWidget(m_browser, false);
    // "Close" is the only way on: no form steps to go back or forward to.
    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setSecondButtonVisible(false);
    setCloseButtonVisible(true);

    connect(this, &BaseWidget::buttonClicked, this, &QWidget::close);
    connect(this, &BaseWidget::closeButtonClicked, this, &QWidget::close);
    retranslate();
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::showPage(const QUrl& page)
{
    m_page = page;
    if (page.isEmpty()) {
        m_browser->clear();
        m_browser->setPlainText(tr("There is no help for this page yet."));
        return;
    }
    m_browser->setSource(page);
}

void HelpWindow::bringToFront()
{
    window()->raise();
    window()->activateWindow();
    m_browser->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    DialogWidget::keyPressEvent(event);
}

void HelpWindow::showEvent(QShowEvent* event)
{
    DialogWidget::showEvent(event);
    bringToFront();
}

void HelpWindow::hideEvent(QHideEvent* event)
{
    DialogWidget::hideEvent(event);
    // Once the help's own window is gone (the next pass of the event loop),
    // the operator goes on where help was asked from.
    QWidget* returnWindow = m_returnWindow;
    if (!returnWindow || returnWindow == window())
        return;
    const QPointer<QWidget> focus = m_returnFocus;
    QTimer::singleShot(0, returnWindow, [returnWindow, focus] {
        if (!returnWindow->isVisible())
            return;
        returnWindow->raise();
        returnWindow->activateWindow();
        if (focus && focus->isVisible())
            focus->setFocus(Qt::OtherFocusReason);
    });
}

void HelpWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DialogWidget::changeEvent(event);
}

void HelpWindow::retranslate()
{
    setTitle(tr("Help"));
    setButtonText(tr("Close"));
    if (m_page.isEmpty())
        showPage(m_page);
}

void HelpWindow::followLink(const QUrl& link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (target.scheme() == QLatin1String("qthelp"))
        showPage(target);
}
