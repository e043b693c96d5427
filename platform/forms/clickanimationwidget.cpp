/*
 * Wraps one widget in a layout whose margins grow and shrink on a click, so that the widget seems
 * to sink and come back, and passes the click on as its own signal. A button reports clicks
 * through its clicked signal; another kind of widget is watched through an event filter for a left
 * release inside it. Both ways lead to onClicked(), which restarts the animation and then emits
 * clicked().
 */
#include "clickanimationwidget.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int RestMargin = 4;
constexpr int PressDepth = 4;
} // namespace

ClickAnimationWidget::ClickAnimationWidget(QWidget* wrapped, QWidget* parent)
    : QWidget(parent)
    , m_wrapped(wrapped)
{
    setObjectName(QStringLiteral("ClickAnimationWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(RestMargin, RestMargin, RestMargin, RestMargin);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(160);
    m_animation->setStartValue(0.0);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [layout](const QVariant& value) {
        // At the midpoint value 1.0 the margin is 4 + 4 = 8 pixels, and at the end it is 4 again.
        const int inset = RestMargin + qRound(value.toDouble() * PressDepth);
        layout->setContentsMargins(inset, inset, inset, inset);
    });

    if (!wrapped)
        return;
    layout->addWidget(wrapped);
    if (auto* button = qobject_cast<QAbstractButton*>(wrapped))
        connect(button, &QAbstractButton::clicked, this, &ClickAnimationWidget::onClicked);
    else
        wrapped->installEventFilter(this);
}

ClickAnimationWidget::~ClickAnimationWidget() = default;

QWidget* ClickAnimationWidget::wrappedWidget() const { return m_wrapped; }

bool ClickAnimationWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wrapped && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_wrapped->rect().contains(mouse->pos()))
            onClicked();
    }
    return QWidget::eventFilter(watched, event);
}

void ClickAnimationWidget::onClicked()
{
    // start() does nothing on a running animation, so a second click within 160 ms needs the
    // stop().
    m_animation->stop();
    m_animation->start();
    emit clicked();
}
