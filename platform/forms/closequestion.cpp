/*
 * Shows a tinted strip with a text and two buttons, and turns the operator's choice into either a
 * plain hide or a hide followed by closeChosen(). It starts hidden; ask() shows it, and both
 * buttons go through dismiss(). Being hidden or not is its only state, which isAsking() reads
 * back.
 */
#include "closequestion.h"

#include "framedbutton.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CloseQuestion::CloseQuestion(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("closeQuestion"));
    setFrameShape(QFrame::StyledPanel);
    // Without auto fill a child widget does not paint its palette's Window colour, and the tint
    // set below would not show.
    setAutoFillBackground(true);
    QPalette tint = palette();
    tint.setColor(QPalette::Window, QColor(255, 244, 214));
    setPalette(tint);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("closeQuestionText"));
    m_text->setWordWrap(true);
    m_stay = new FramedButton(QString(), this);
    m_stay->setObjectName(QStringLiteral("pushButtonKeepWaiting"));
    m_close = new FramedButton(QString(), this);
    m_close->setObjectName(QStringLiteral("pushButtonCloseWithoutWaiting"));
    // Staying looks like the answer it is by default.
    paintButton(m_stay, QColor(0, 120, 200), Qt::white);
    paintButton(m_close, QColor(236, 237, 238), QColor(40, 40, 40));
    for (QPushButton* button : {m_stay, m_close}) {
        button->setMinimumHeight(36);
        button->setCursor(Qt::PointingHandCursor);
    }
    layout->addWidget(m_text, 1);
    layout->addWidget(m_stay);
    layout->addWidget(m_close);
    hide();

    connect(m_stay, &QPushButton::clicked, this, &CloseQuestion::dismiss);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Hidden before the signal goes out, so a slot finds isAsking() false.
        dismiss();
        emit closeChosen();
    });
    retranslate();
}

void CloseQuestion::ask()
{
    show();
    focusStay();
}

bool CloseQuestion::isAsking() const
{
    // isHidden() tells of this widget's own hide(), so the question still counts as asked while
    // the form around it is not on screen.
    return !isHidden();
}

void CloseQuestion::dismiss()
{
    // Left to Qt, the keyboard would pass on to whatever comes next, maybe
    // outside the form.
    const bool hadKeyboard = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadKeyboard && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void CloseQuestion::focusStay()
{
    m_stay->setFocus(Qt::OtherFocusReason);
}

void CloseQuestion::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void CloseQuestion::retranslate()
{
    m_text->setText(tr("Close without waiting for the answer? What was typed is lost and has to be typed again."));
    m_stay->setText(tr("Keep waiting"));
    m_close->setText(tr("Close without waiting"));
}
