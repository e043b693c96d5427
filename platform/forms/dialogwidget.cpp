/*
 * Runs a question or message as a blocking call: exec() spins a local event loop, and the button
 * signals of BaseWidget reach done(), which stores a result and quits that loop. The pointer to
 * the loop doubles as the running state, so a button pressed outside a run changes nothing. The
 * close button goes through an optional confirmation first. Because code run inside the loop may
 * delete the dialog, exec() and the confirmation check a guard before touching members again.
 */
#include "dialogwidget.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int IconSize = 64;
constexpr int NarrowIconSize = 32;
}

DialogWidget::DialogWidget(QWidget* parent)
    : BaseWidget(parent)
    , m_iconSize(IconSize)
{
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // A title may be a catalogue's caption: shown as sent, never as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(true);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    headerStartLayout()->addWidget(m_titleLabel, 1);

    m_messageRow = new QWidget(this);
    m_messageRow->setObjectName(QStringLiteral("messageRow"));
    auto* rowLayout = new QHBoxLayout(m_messageRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(16);
    m_iconLabel = new QLabel(m_messageRow);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_iconLabel->hide();
    m_textLabel = new QLabel(m_messageRow);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont textFont = m_textLabel->font();
    textFont.setPointSizeF(textFont.pointSizeF() * 1.2);
    m_textLabel->setFont(textFont);
    rowLayout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    rowLayout->addWidget(m_textLabel, 1);
    // Index 0 keeps the message above whatever content is put in the body later.
    bodyLayout()->insertWidget(0, m_messageRow);
    m_messageRow->hide();

    connect(this, &BaseWidget::buttonClicked, this, [this] { done(MainButtonResult); });
    connect(this, &BaseWidget::leftButtonClicked, this, [this] { done(LeftButtonResult); });
    connect(this, &BaseWidget::rightButtonClicked, this, [this] { done(RightButtonResult); });
    connect(this, &BaseWidget::secondButtonClicked, this, [this] { done(SecondButtonResult); });
    connect(this, &BaseWidget::closeButtonClicked, this, &DialogWidget::closeWhenConfirmed);
}

DialogWidget::~DialogWidget()
{
    // Lets an exec() still on the stack return; its guard is null by then, so it answers
    // CloseResult without reading members.
    if (m_loop)
        m_loop->quit();
}

void DialogWidget::setTitle(const QString& title) { m_titleLabel->setText(title); }
QString DialogWidget::title() const { return m_titleLabel->text(); }

void DialogWidget::setText(const QString& text)
{
    m_textLabel->setText(text);
    updateMessageRow();
}

QString DialogWidget::text() const { return m_textLabel->text(); }

void DialogWidget::setIcon(const QPixmap& icon)
{
    m_icon = icon;
    QPixmap shown = icon;
    // Only shrinks, keeping proportions: with a limit of 64, an icon of 128 x 32 is shown as 64 x
    // 16, and one of 40 x 40 stays as it is.
    if (!shown.isNull() && (shown.width() > m_iconSize || shown.height() > m_iconSize))
        shown = shown.scaled(m_iconSize, m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_iconLabel->setPixmap(shown);
    m_iconLabel->setVisible(!icon.isNull());
    updateMessageRow();
}

QPixmap DialogWidget::icon() const { return m_icon; }

QLabel* DialogWidget::getTextLabel() const { return m_textLabel; }

void DialogWidget::addWidgetInHeader(QWidget* widget) { addHeaderWidget(widget); }

void DialogWidget::narrowTo(int width)
{
    // Once the icon leaves the row, updateMessageRow() no longer counts it, so a dialog without
    // text hides the row. The new limit has to be set before setIcon(), which scales again from
    // the full-size pixmap kept in m_icon.
    m_messageRow->layout()->removeWidget(m_iconLabel);
    headerStartLayout()->insertWidget(0, m_iconLabel, 0, Qt::AlignTop);
    m_iconSize = NarrowIconSize;
    setIcon(m_icon);
    BaseWidget::narrowTo(width);
}

int DialogWidget::exec()
{
    // A second exec() during a run does not nest: it answers at once and leaves the first one
    // running.
    if (m_loop)
        return CloseResult;

    QPointer<DialogWidget> guard(this);
    // Clears the answer of an earlier run, so a loop that ends without done() yields CloseResult.
    m_result = CloseResult;
    const bool ownWindow = isWindow();
    // Modality takes effect only when a window is shown, so it is set before show() and not on a
    // window already visible.
    if (ownWindow && !isVisible())
        setWindowModality(Qt::ApplicationModal);
    show();

    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return CloseResult;
    m_loop = nullptr;
    // A dialog embedded in another widget stays visible after the run; hiding it is left to its
    // owner.
    if (ownWindow)
        hide();
    return m_result;
}

bool DialogWidget::isRunning() const { return m_loop != nullptr; }

void DialogWidget::done(int result)
{
    if (!m_loop)
        return;
    // Stored before the loop quits, since exec() reads it once the loop has returned.
    m_result = result;
    m_loop->quit();
}

void DialogWidget::setCloseConfirmation(std::function<bool()> confirmed)
{
    m_closeConfirmation = std::move(confirmed);
}

void DialogWidget::closeWhenConfirmed()
{
    if (!m_closeConfirmation) {
        done(CloseResult);
        return;
    }
    // One question at a time, however often the close is asked for meanwhile.
    if (!m_loop || m_confirmingClose)
        return;
    QPointer<DialogWidget> guard(this);
    m_confirmingClose = true;
    // The callback may run an event loop of its own, in which the dialog can be deleted or closed
    // again; hence the guard and the flag around it.
    const bool confirmed = m_closeConfirmation();
    if (!guard)
        return;
    m_confirmingClose = false;
    if (confirmed)
        done(CloseResult);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    BaseWidget::closeEvent(event);
    // A close event that BaseWidget ignored leaves the run going.
    if (event->isAccepted())
        done(CloseResult);
}

void DialogWidget::updateMessageRow()
{
    // An icon moved to the header does not keep the row open, so only text does then.
    const bool iconInTheRow = m_messageRow->isAncestorOf(m_iconLabel) && !m_icon.isNull();
    m_messageRow->setVisible(!m_textLabel->text().isEmpty() || iconInTheRow);
}
