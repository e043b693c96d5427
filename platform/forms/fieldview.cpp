/*
 * Stacks the parts of a form row in one vertical layout: caption, input, description, message.
 * Labels start hidden and take no room until they have something to show. Caption and description
 * follow their texts by themselves, while the message label is handed to subclasses, which set
 * both its text and its visibility. The input is put in later by the subclass.
 */
#include "fieldview.h"

#include <QLabel>
#include <QVBoxLayout>

FieldView::FieldView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("FieldView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);

    // Captions, descriptions and messages come from the provider catalogue and
    // the gateway: they are shown as they are, never read as rich text.
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, QColor(90, 90, 90));
    m_caption->setPalette(captionPalette);
    m_caption->hide();

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    // One font at nine tenths of the label's size, 9 points for 10, serves both the description
    // and the message.
    QFont small = m_description->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_description->setFont(small);
    QPalette descriptionPalette = m_description->palette();
    descriptionPalette.setColor(QPalette::WindowText, QColor(120, 120, 120));
    m_description->setPalette(descriptionPalette);
    m_description->hide();

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(small);
    QPalette messagePalette = m_message->palette();
    messagePalette.setColor(QPalette::WindowText, QColor(200, 30, 30));
    m_message->setPalette(messagePalette);
    m_message->hide();

    // setInputWidget() relies on the caption being the first item here.
    m_layout->addWidget(m_caption);
    m_layout->addWidget(m_description);
    m_layout->addWidget(m_message);
}

FieldView::~FieldView() = default;

void FieldView::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

QString FieldView::caption() const { return m_caption->text(); }

void FieldView::setDescription(const QString& text, const QString& toolTip)
{
    m_description->setText(text);
    m_description->setToolTip(toolTip);
    m_description->setVisible(!text.isEmpty());
}

QString FieldView::description() const { return m_description->text(); }

QWidget* FieldView::inputWidget() const { return m_input; }

void FieldView::setInputWidget(QWidget* input)
{
    // The former input is deleted only when control is back in the event loop, so it may be
    // replaced from within one of its own signals.
    if (m_input)
        m_input->deleteLater();
    m_input = input;
    // Null just removes the input; the labels stay and inputWidget() answers null.
    if (!input)
        return;
    input->setObjectName(QStringLiteral("input"));
    // Index 1 is right after the caption, even a hidden one, as hidden widgets keep their place in
    // the layout. Inserting also makes the row the input's parent, so the input is deleted with
    // it.
    m_layout->insertWidget(1, input);
}

QLabel* FieldView::messageLabel() const { return m_message; }
