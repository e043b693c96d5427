/*
 * Builds the frame that forms sit in (header, content, busy bar, buttons) and runs its keyboard,
 * focus, waiting and closing. Clicks and keys meet in a few places: the frame's buttons become
 * signals, while Escape and Enter press buttons or move to the next empty editor. setWaitState()
 * turns the form busy and back, and its flag m_wait steers the key handlers, the focus and the
 * state of the four foot buttons. Those states are computed by isEnabledNow() from the caller's
 * wish, the wait and acceptsInput(), so a change of one of these has to be followed by
 * updateButtonStates(). Focus moves and the Tab order both rest on focusOrder(), which reads the
 * widgets off the layouts.
 */
#include "basewidget.h"

#include "closequestion.h"
#include "customscrollarea.h"
#include "framedbutton.h"
#include "helprequestevent.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Milliseconds in one second of a wait, shared by all forms: a wait of 5 runs 5000 ms, or 50 ms
// after setWaitSecondLength(10).
int s_waitSecondLength = 1000;

// Declared ahead because the two overloads call each other, widget to layout and back.
void collectFocusable(QLayout* layout, QList<QWidget*>& widgets);

// A widget that takes the focus is one stop (its inner widgets are its own
// business); other widgets are walked through their layout.
void collectFocusable(QWidget* widget, QList<QWidget*>& widgets)
{
    // Tested before the focus policy: a scroll area takes Tab focus itself by default and would
    // count as one stop, hiding the editors inside it.
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        if (area->widget())
            collectFocusable(area->widget(), widgets);
        return;
    }
    // The tabs, then each page: the pages not shown are passed over by Tab.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        collectFocusable(tabs->tabBar(), widgets);
        for (int i = 0; i < tabs->count(); ++i)
            collectFocusable(tabs->widget(i), widgets);
        return;
    }
    // A widget with NoFocus or ClickFocus is no stop itself, but its layout is still searched.
    // Hidden and disabled widgets are collected too; callers that move the focus filter them out.
    if (widget->focusPolicy() & Qt::TabFocus) {
        widgets.append(widget);
        return;
    }
    if (widget->layout())
        collectFocusable(widget->layout(), widgets);
}

void collectFocusable(QLayout* layout, QList<QWidget*>& widgets)
{
    // An item that is neither a widget nor a layout, such as a stretch, is passed over.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collectFocusable(widget, widgets);
        else if (QLayout* inner = item->layout())
            collectFocusable(inner, widgets);
    }
}

// Only the kind of widget and its read-only flag count here. A disabled or hidden editor still
// passes, so callers test that themselves.
bool isEditor(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* spinBox = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spinBox->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) != nullptr;
}

bool isEmptyEditor(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        if (edit->inputMask().isEmpty())
            return edit->text().isEmpty();
        // A masked editor's text holds the mask's literals even when nothing was typed.
        QLineEdit untouched;
        // With the mask 99/99 an untouched editor reads "/", and one with a 1 typed reads "1/".
        // Comparing with a fresh editor of the same mask tells them apart.
        untouched.setInputMask(edit->inputMask());
        return edit->text() == untouched.text();
    }
    // The text includes prefix and suffix, so a spin box that shows either does not count as
    // empty.
    if (auto* spinBox = qobject_cast<const QAbstractSpinBox*>(widget))
        return spinBox->text().isEmpty();
    // No entry chosen is index -1. Text typed into an editable box is not looked at.
    if (auto* comboBox = qobject_cast<const QComboBox*>(widget))
        return comboBox->currentIndex() < 0;
    return false;
}

} // namespace

// Rows are added to the root layout from top to bottom, and that order is also the one
// focusOrder() walks, so moving a row moves its place under Tab.
BaseWidget::BaseWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("BaseWidget"));
    setFrameShape(QFrame::StyledPanel);
    // Without this the white Window colour set below would not be painted, and what lies under the
    // form would show through.
    setAutoFillBackground(true);
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, Qt::white);
    setPalette(framePalette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 20);
    root->setSpacing(16);

    // Header: title area, extra widgets, help and close buttons.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_headerStart = new QHBoxLayout;
    m_headerStart->setSpacing(12);
    m_headerExtra = new QHBoxLayout;
    m_headerExtra->setSpacing(8);
    m_helpButton = new QPushButton(QStringLiteral("?"), this);
    m_helpButton->setObjectName(QStringLiteral("pushButtonHelp"));
    m_helpButton->setFlat(true);
    m_helpButton->setFixedSize(32, 32);
    // Without a focus policy the button stays out of focusOrder(), and a click on it leaves the
    // keyboard in the editor. F1 does the same from the keyboard.
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    m_helpButton->hide();
    m_closeButton = new FramedButton(QString(QChar(0x2715)), this);
    m_closeButton->setObjectName(QStringLiteral("pushButtonClose"));
    m_closeButton->setFlat(true);
    m_closeButton->setFixedSize(32, 32);
    // Reached by Tab after the buttons, never by a click.
    m_closeButton->setFocusPolicy(Qt::TabFocus);
    header->addLayout(m_headerStart, 1);
    header->addLayout(m_headerExtra);
    header->addWidget(m_helpButton, 0, Qt::AlignTop);
    header->addWidget(m_closeButton, 0, Qt::AlignTop);
    root->addLayout(header);

    // Body: subclass rows, then the content.
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    // This is the part setWaitState() disables. Rows put into bodyLayout() directly stay usable
    // during a wait, those in lockedAreaLayout() do not.
    m_lockedArea = new QWidget(this);
    m_lockedArea->setObjectName(QStringLiteral("lockedArea"));
    auto* lockedLayout = new QVBoxLayout(m_lockedArea);
    lockedLayout->setContentsMargins(0, 0, 0, 0);
    lockedLayout->setSpacing(16);
    // The content has a holder of its own, so setContentWidget() can swap it without disturbing
    // rows that share the locked area.
    m_contentHolder = new QWidget(m_lockedArea);
    m_contentHolder->setObjectName(QStringLiteral("contentHolder"));
    auto* holderLayout = new QVBoxLayout(m_contentHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    lockedLayout->addWidget(m_contentHolder, 1);
    m_body->addWidget(m_lockedArea, 1);
    root->addLayout(m_body, 1);

    // Busy bar, shown while waiting.
    m_busyBar = new QWidget(this);
    m_busyBar->setObjectName(QStringLiteral("busyBar"));
    auto* busyLayout = new QHBoxLayout(m_busyBar);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    m_busyLabel = new QLabel(m_busyBar);
    auto* busyProgress = new QProgressBar(m_busyBar);
    // An empty range makes the bar run without end, as the length of a wait is not known.
    busyProgress->setRange(0, 0);
    busyProgress->setTextVisible(false);
    busyProgress->setMaximumHeight(8);
    busyLayout->addWidget(m_busyLabel);
    busyLayout->addWidget(busyProgress, 1);
    m_busyBar->hide();
    root->addWidget(m_busyBar);

    // Buttons: left ... right, second, main.
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(12);
    m_left.button = createButton(QStringLiteral("pushButtonLeft"), tr("Back"));
    m_right.button = createButton(QStringLiteral("pushButtonRight"), tr("Next"));
    m_second.button = createButton(QStringLiteral("pushButtonSecond"), tr("Cancel"));
    m_main.button = createButton(QStringLiteral("pushButtonMain"), tr("OK"));
    m_main.button->setDefault(true);
    paintButton(m_left.button, QColor(78, 78, 78), Qt::white);
    paintButton(m_right.button, QColor(78, 78, 78), Qt::white);
    paintButton(m_second.button, QColor(236, 237, 238), QColor(40, 40, 40));
    paintButton(m_main.button, QColor(0, 120, 200), Qt::white);
    m_second.button->hide();
    m_buttons->addWidget(m_left.button);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_right.button);
    m_buttons->addWidget(m_second.button);
    m_buttons->addWidget(m_main.button);
    root->addLayout(m_buttons);

    m_waitTimer = new QTimer(this);
    // One start gives at most one waitTimeout(); the form stays busy after it until
    // setWaitState(false).
    m_waitTimer->setSingleShot(true);

    connect(m_main.button, &QPushButton::clicked, this, &BaseWidget::buttonClicked);
    connect(m_second.button, &QPushButton::clicked, this, &BaseWidget::secondButtonClicked);
    connect(m_left.button, &QPushButton::clicked, this, &BaseWidget::leftButtonClicked);
    connect(m_right.button, &QPushButton::clicked, this, &BaseWidget::rightButtonClicked);
    // Close goes through requestClose() and not straight to the signal, as it may have to ask
    // first.
    connect(m_closeButton, &QPushButton::clicked, this, &BaseWidget::requestClose);
    connect(m_helpButton, &QPushButton::clicked, this, &BaseWidget::requestHelp);
    connect(m_waitTimer, &QTimer::timeout, this, &BaseWidget::waitTimeout);
    retranslateFrame();
}

BaseWidget::~BaseWidget() = default;

FramedButton* BaseWidget::createButton(const QString& objectName, const QString& text)
{
    auto* button = new FramedButton(text, this);
    button->setObjectName(objectName);
    button->setMinimumSize(140, 44);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() + 2);
    button->setFont(font);
    return button;
}

void BaseWidget::setButtonText(const QString& text) { m_main.button->setText(text); }
QString BaseWidget::buttonText() const { return m_main.button->text(); }
// Only the wish is stored; the button follows isEnabledNow(). Enabled during a wait, it stays
// locked until the wait ends, and isButtonEnable() answers false until then.
void BaseWidget::setButtonEnable(bool enable) { m_main.enabled = enable; updateButtonStates(); }
bool BaseWidget::isButtonEnable() const { return isEnabledNow(m_main); }
void BaseWidget::setButtonVisible(bool visible) { m_main.button->setVisible(visible); }
// Asked relative to the form, so the answer holds even while the form itself is not shown.
bool BaseWidget::buttonIsVisible() const { return m_main.button->isVisibleTo(this); }

void BaseWidget::setSecondButtonText(const QString& text) { m_second.button->setText(text); }
QString BaseWidget::secondButtonText() const { return m_second.button->text(); }
void BaseWidget::setSecondButtonEnable(bool enable) { m_second.enabled = enable; updateButtonStates(); }
bool BaseWidget::isSecondButtonEnable() const { return isEnabledNow(m_second); }
void BaseWidget::setSecondButtonVisible(bool visible) { m_second.button->setVisible(visible); }
bool BaseWidget::secondButtonIsVisible() const { return m_second.button->isVisibleTo(this); }

void BaseWidget::setLeftButtonText(const QString& text) { m_left.button->setText(text); }
QString BaseWidget::leftButtonText() const { return m_left.button->text(); }
void BaseWidget::setLeftButtonEnable(bool enable) { m_left.enabled = enable; updateButtonStates(); }
bool BaseWidget::isLeftButtonEnable() const { return isEnabledNow(m_left); }
void BaseWidget::setLeftButtonVisible(bool visible) { m_left.button->setVisible(visible); }
bool BaseWidget::leftButtonIsVisible() const { return m_left.button->isVisibleTo(this); }
void BaseWidget::setLeftButtonClickOnly(bool clickOnly)
{
    // NoFocus also takes the button out of focusOrder(), so Tab and the search for a button to
    // focus pass it by.
    m_left.button->setFocusPolicy(clickOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void BaseWidget::setRightButtonText(const QString& text) { m_right.button->setText(text); }
QString BaseWidget::rightButtonText() const { return m_right.button->text(); }
void BaseWidget::setRightButtonEnable(bool enable) { m_right.enabled = enable; updateButtonStates(); }
bool BaseWidget::isRightButtonEnable() const { return isEnabledNow(m_right); }
void BaseWidget::setRightButtonVisible(bool visible) { m_right.button->setVisible(visible); }
bool BaseWidget::rightButtonIsVisible() const { return m_right.button->isVisibleTo(this); }

void BaseWidget::setCloseButtonVisible(bool visible) { m_closeButton->setVisible(visible); }
bool BaseWidget::closeButtonIsVisible() const { return m_closeButton->isVisibleTo(this); }

// Used by pressCancel() only while the close button is hidden.
void BaseWidget::setCancelButton(CancelButton button) { m_cancel = button; }

// Holds back closeEvent() only: the close button still emits its signal.
void BaseWidget::setEnableClose(bool enable) { m_closeEnabled = enable; }
bool BaseWidget::isCloseEnabled() const { return m_closeEnabled; }

void BaseWidget::setContentWidget(QWidget* widget, bool scrollable)
{
    // The same widget again changes nothing, not even whether it scrolls.
    if (widget && widget == m_content)
        return;
    if (m_contentWrapper) {
        // Hidden at once because deleteLater() waits for the event loop, and until then the old
        // content would stand beside the new. The delay also lets the old content be replaced from
        // one of its own signals. A scroll area takes the widget inside it along.
        m_contentWrapper->hide();
        m_contentWrapper->deleteLater();
    }
    m_content = widget;
    m_contentWrapper = nullptr;
    if (!widget)
        return;

    QWidget* shown = widget;
    if (scrollable) {
        auto* area = new CustomScrollArea(m_contentHolder);
        area->setWidgetResizable(true);
        area->setWidget(widget);
        shown = area;
    }
    m_contentWrapper = shown;
    m_contentHolder->layout()->addWidget(shown);
    // A widget hidden by an explicit call would stay hidden inside a shown scroll area, so both
    // are shown.
    widget->show();
    shown->show();
}

QWidget* BaseWidget::contentWidget() const { return m_content; }

// Stacks the buttons and lets their captions wrap, so the width no longer has to hold them side by
// side. Nothing here turns the row back.
void BaseWidget::narrowTo(int width)
{
    m_buttons->setDirection(QBoxLayout::TopToBottom);
    for (FramedButton* button : {m_left.button, m_right.button, m_second.button, m_main.button})
        button->setWordWrap(true);
    setFixedWidth(width);
}

// Height of the button row with the margin below it. Wrapped captions grow taller as the form
// narrows, so the row is asked for its height at the width left between the margins: a form 300
// wide leaves 300 - 24 - 24 = 252, and a row 100 high there gives 100 + 20 = 120.
int BaseWidget::footHeight() const
{
    const QMargins margins = layout()->contentsMargins();
    const int width = this->width() - margins.left() - margins.right();
    const int buttons =
        m_buttons->hasHeightForWidth() ? m_buttons->heightForWidth(width) : m_buttons->sizeHint().height();
    return buttons + margins.bottom();
}

void BaseWidget::setHelpId(int helpId)
{
    m_helpId = helpId;
    // A negative id means no help: the button goes, and requestHelp() does nothing, also for F1.
    m_helpButton->setVisible(helpId >= 0);
}

int BaseWidget::helpId() const { return m_helpId; }

void BaseWidget::requestHelp()
{
    // Posted, not sent: it is handled once control is back in the event loop, and the event queue
    // owns the event.
    if (m_helpId >= 0)
        QCoreApplication::postEvent(this, new HelpRequestEvent(m_helpId));
}

// The order of steps matters: remember the focus, switch the flag, move the keyboard, lock, and
// announce last. Called again while busy it keeps the remembered focus and sets the timer anew, so
// a call with 0 seconds ends a running timeout but not the wait.
void BaseWidget::setWaitState(bool wait, int seconds)
{
    const bool wasWaiting = m_wait;
    // Taken only on entering the wait, since later the keyboard is on the form itself. Focus
    // outside the locked area is not remembered, and the end of the wait then looks for an editor.
    if (wait && !wasWaiting) {
        QWidget* focused = focusWidget();
        m_focusBeforeWait = focused && m_lockedArea->isAncestorOf(focused) ? focused : nullptr;
    }
    if (!wait && m_closeQuestion)
        m_closeQuestion->dismiss();
    // Busy, no key reaches the close button, even by Tab.
    m_closeButton->setFocusPolicy(wait ? Qt::NoFocus : Qt::TabFocus);
    // Set before setFocus() below: focusInEvent() calls focusFirstInput(), which keeps the
    // keyboard on the form only when it sees the wait, and would otherwise pass it to an editor
    // about to be locked.
    m_wait = wait;
    // The keyboard goes to the form itself before its buttons lock: left to
    // Qt it would pass on to the close button, which Enter presses.
    QWidget* keyboard = QApplication::focusWidget();
    if (wait && keyboard && keyboard != this && isAncestorOf(keyboard)
        && !(m_closeQuestion && m_closeQuestion->isAncestorOf(keyboard)))
        setFocus(Qt::OtherFocusReason);
    m_busyBar->setVisible(wait);
    // Disabling the parent locks what is inside without touching each widget's own setting, so a
    // field disabled before the wait is still disabled after it.
    m_lockedArea->setEnabled(!wait);
    updateButtonStates();
    // Locking the content took the keyboard out of it: the next step starts
    // where the operator types, not on a button three Tabs away.
    if (!wait && wasWaiting)
        restoreFocusAfterWait();
    if (wait && seconds > 0)
        m_waitTimer->start(seconds * s_waitSecondLength);
    else
        m_waitTimer->stop();
    // Emitted last and only on a real change, so a slot finds focus, buttons and timer settled.
    if (wait != wasWaiting)
        emit waitStateChanged(wait);
}

void BaseWidget::restoreFocusAfterWait()
{
    QWidget* before = m_focusBeforeWait;
    // Good for one wait only, and cleared even when the form is hidden and no focus is moved.
    m_focusBeforeWait = nullptr;
    if (!isVisible())
        return;
    QWidget* focused = QApplication::focusWidget();
    // The operator went elsewhere meanwhile: leave the keyboard there.
    if (focused && focused != this && !isAncestorOf(focused))
        return;
    if (focused && isEditor(focused))
        return;
    // The widget may have been disabled or hidden during the wait; then the first suitable input
    // is taken instead.
    if (before && before->isEnabled() && before->isVisibleTo(this)) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusFirstInput();
}

bool BaseWidget::isWaitState() const { return m_wait; }
bool BaseWidget::isWaitTimeoutPending() const { return m_waitTimer->isActive(); }

void BaseWidget::setCloseGivesUpInput(bool givesUp) { m_closeGivesUpInput = givesUp; }
bool BaseWidget::closeGivesUpInput() const { return m_closeGivesUpInput; }

// At least 1 ms, so a wait with a timeout keeps a real interval. A timer already running keeps its
// old length.
void BaseWidget::setWaitSecondLength(int milliseconds) { s_waitSecondLength = qMax(1, milliseconds); }
int BaseWidget::waitSecondLength() { return s_waitSecondLength; }

// Ends the timeout, not the wait: the form stays busy.
void BaseWidget::cancelWaitTimeout() { m_waitTimer->stop(); }

// The list leaves out the focused editor, and current counts the empty ones before it. With A
// empty, B focused and C empty, the list is A, C and current is 1, so C is next. From a button
// current stays -1 and the search starts at A. With onlyFocus and a main button that can be
// pressed, the focus stays put once no empty editor follows.
void BaseWidget::selectNext(bool onlyFocus)
{
    QList<QWidget*> emptyEditors;
    int current = -1;
    QWidget* focused = focusWidget();
    // Noted before the filter below, so a focused editor that is already filled still marks the
    // place to go on from.
    for (QWidget* widget : focusOrder()) {
        // From an editor Enter goes on; from anywhere else it starts over.
        if (focused && isEditor(widget) && (widget == focused || widget->isAncestorOf(focused)))
            current = emptyEditors.size();
        if (!isEditor(widget) || !widget->isEnabled() || !widget->isVisibleTo(this) || !isEmptyEditor(widget))
            continue;
        if (widget != focused && !widget->isAncestorOf(focused))
            emptyEditors << widget;
    }
    // The next empty editor after the focused one; past the last, the main
    // button, or, while it cannot be pressed, the first empty editor again:
    // Enter never goes back and forth between two optional fields.
    const int next = qMax(current, 0);
    if (next < emptyEditors.size()) {
        emptyEditors.at(next)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The signal is emitted without a click, so visibility and state are checked here.
    const bool canPress = buttonIsVisible() && isButtonEnable();
    if (!onlyFocus && canPress) {
        emit buttonClicked();
        return;
    }
    if (!canPress && !emptyEditors.isEmpty())
        emptyEditors.first()->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> BaseWidget::focusOrder() const
{
    QList<QWidget*> widgets;
    // Hidden and disabled widgets are in the list too. During a wait the close button has no focus
    // policy, is not collected and so is not appended either.
    collectFocusable(layout(), widgets);
    // The close button sits in the header but comes last.
    if (widgets.removeOne(m_closeButton))
        widgets.append(m_closeButton);
    return widgets;
}

// Prefers the first empty editor, then the first filled one, then the main button, then another
// button, passing over what is disabled or hidden.
void BaseWidget::focusFirstInput()
{
    // Busy, the form keeps the keyboard itself, where Enter and Space press
    // nothing; an open question keeps it on its answer to stay.
    if (m_wait) {
        if (isAskingToClose())
            m_closeQuestion->focusStay();
        else if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* first = nullptr;
    for (QWidget* widget : focusOrder()) {
        if (!isEditor(widget) || !widget->isEnabled() || !widget->isVisibleTo(this))
            continue;
        if (isEmptyEditor(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!first)
            first = widget;
    }
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A message without editors: the keyboard goes to its button, so Enter,
    // Space and Escape act on the form and not on what lies under it.
    if (m_main.button->isEnabled() && m_main.button->isVisibleTo(this)) {
        m_main.button->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* widget : focusOrder()) {
        // The close button is left out, or Enter on a plain message would close it.
        if (qobject_cast<QAbstractButton*>(widget) && widget != m_closeButton && widget->isEnabled()
            && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool BaseWidget::event(QEvent* event)
{
    if (event->type() == HelpRequestEvent::HelpRequestType) {
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void BaseWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_wait) {
        keyPressWhileWaiting(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_F1:
        requestHelp();
        event->accept();
        return;
    case Qt::Key_Escape:
        // pressCancel() answers false when there is nothing to press; Escape then goes on to the
        // parent.
        if (pressCancel()) {
            event->accept();
            return;
        }
        QFrame::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on a focused button presses that button, elsewhere it moves on.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        // Enter is used up here even when the focused button is disabled, so it neither moves on
        // nor reaches the parent.
        if (focused && isAncestorOf(focused)) {
            if (focused->isEnabled())
                focused->click();
        } else if (!m_wait) {
            selectNext(false);
        }
        event->accept();
        return;
    }
    default:
        QFrame::keyPressEvent(event);
    }
}

void BaseWidget::keyPressWhileWaiting(QKeyEvent* event)
{
    // Nothing a busy form is sent goes on to what lies under it.
    event->accept();
    // Held since before: its repeats act on nothing.
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_F1:
        requestHelp();
        return;
    case Qt::Key_Escape:
        // Where closing gives up input, the first Escape opens the question through the close
        // button and the next one dismisses it. Without a close button Escape presses nothing, as
        // the other buttons are locked.
        if (isAskingToClose())
            m_closeQuestion->dismiss();
        else
            pressCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter answers the question only, on the button that has the keyboard.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        // focusWidget() may name a child that was focused last but does not hold the keyboard now,
        // hence hasFocus() as well.
        if (focused && focused->hasFocus() && m_closeQuestion && m_closeQuestion->isAncestorOf(focused))
            focused->click();
        return;
    }
    default:
        return;
    }
}

void BaseWidget::keyReleaseEvent(QKeyEvent* event)
{
    // A busy form's releases, of keys pressed before it waited among them,
    // reach nothing under it.
    if (m_wait) {
        event->accept();
        return;
    }
    QFrame::keyReleaseEvent(event);
}

void BaseWidget::showEvent(QShowEvent* event)
{
    // Widgets are created in any order; Tab follows the order shown.
    const QList<QWidget*> widgets = focusOrder();
    // Links neighbours in pairs: A, B, C become A to B, then B to C. Done at each showing, so
    // widgets added while the form was hidden are taken in.
    for (int i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
    QFrame::showEvent(event);
}

void BaseWidget::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The form hands the keyboard on when given it. During a wait focusFirstInput() leaves it
    // here, or on an open question.
    focusFirstInput();
}

void BaseWidget::closeEvent(QCloseEvent* event)
{
    // A refused close leaves the wait timer running.
    if (!m_closeEnabled) {
        event->ignore();
        return;
    }
    // A closed form must not announce a timeout later.
    cancelWaitTimeout();
    QFrame::closeEvent(event);
}

void BaseWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateFrame();
    QFrame::changeEvent(event);
}

// The captions of the foot buttons are left alone, because callers set them and a new translation
// would overwrite their text.
void BaseWidget::retranslateFrame()
{
    m_helpButton->setToolTip(tr("Help"));
    m_closeButton->setToolTip(tr("Close"));
    m_busyLabel->setText(tr("Please wait..."));
}

QHBoxLayout* BaseWidget::headerStartLayout() const { return m_headerStart; }

void BaseWidget::addHeaderWidget(QWidget* widget)
{
    if (widget)
        m_headerExtra->addWidget(widget, 0, Qt::AlignTop);
}

QVBoxLayout* BaseWidget::bodyLayout() const { return m_body; }

QVBoxLayout* BaseWidget::lockedAreaLayout() const
{
    // The cast holds because the constructor gives the locked area a QVBoxLayout; replacing that
    // layout type breaks it.
    return static_cast<QVBoxLayout*>(m_lockedArea->layout());
}

// Has to run after the wait flag, a button's wish or the answer of acceptsInput() changes. The
// close button is not among the four, so it can still be clicked during a wait.
void BaseWidget::updateButtonStates()
{
    for (const Button* b : {&m_main, &m_second, &m_left, &m_right})
        b->button->setEnabled(isEnabledNow(*b));
}

bool BaseWidget::acceptsInput() const
{
    // With this answer the main and second buttons depend only on their wish and the wait.
    return true;
}

// Only asks or emits; closing is left to whoever receives the signal.
void BaseWidget::requestClose()
{
    if (m_wait && m_closeGivesUpInput) {
        closeQuestion()->ask();
        return;
    }
    emit closeButtonClicked();
}

CloseQuestion* BaseWidget::closeQuestion()
{
    if (!m_closeQuestion) {
        m_closeQuestion = new CloseQuestion(this);
        auto* root = static_cast<QVBoxLayout*>(layout());
        // Created at first use and placed right under the busy bar. Its answer goes straight to
        // closeButtonClicked(), as requestClose() would ask again while the form waits.
        root->insertWidget(root->indexOf(m_busyBar) + 1, m_closeQuestion);
        connect(m_closeQuestion, &CloseQuestion::closeChosen, this, &BaseWidget::closeButtonClicked);
    }
    return m_closeQuestion;
}

bool BaseWidget::isAskingToClose() const
{
    return m_closeQuestion && m_closeQuestion->isAsking();
}

// The close button comes before the button chosen by setCancelButton(). True means a button was
// clicked, even if that only opened the question.
bool BaseWidget::pressCancel()
{
    if (closeButtonIsVisible()) {
        m_closeButton->click();
        return true;
    }
    const Button* cancel = nullptr;
    switch (m_cancel) {
    case CancelButton::Main:
        cancel = &m_main;
        break;
    case CancelButton::Second:
        cancel = &m_second;
        break;
    case CancelButton::Left:
        cancel = &m_left;
        break;
    case CancelButton::None:
        return false;
    }
    if (!cancel->button->isVisibleTo(this) || !isEnabledNow(*cancel))
        return false;
    cancel->button->click();
    return true;
}

bool BaseWidget::isEnabledNow(const Button& button) const
{
    // Compares addresses, so the members themselves must be passed, not copies. With input not
    // accepted and no wait, main and second are locked while left and right keep their wish, so
    // the operator can still go back.
    const bool actsOnInput = &button == &m_main || &button == &m_second;
    return button.enabled && !m_wait && (!actsOnInput || acceptsInput());
}
