/*
 * Switches a provider search between a lone button and a text field with a close button, and
 * passes what the user does on as signals. All three controls are built once and then only shown
 * or hidden, so the text typed survives a close. openSearch() and closeSearch() flip m_opened,
 * which the event filter reads to tell a real loss of focus from one caused by closing.
 */
#include "seachwidget.h"

#include "frontpanelstyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

SeachWidget::SeachWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("SeachWidget"));

    const QIcon searchIcon(QStringLiteral(":/frontpanel/search.png"));
    m_openButton = new QToolButton(this);
    m_openButton->setObjectName(QStringLiteral("openSearchButton"));
    m_openButton->setIcon(searchIcon);
    m_openButton->setIconSize(QSize(20, 20));
    m_openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_openButton->setCursor(Qt::PointingHandCursor);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("searchEdit"));
    m_edit->addAction(searchIcon, QLineEdit::LeadingPosition);
    // The filter sees the field's focus changes and its Escape key, so QLineEdit needs no
    // subclass.
    m_edit->installEventFilter(this);
    m_edit->hide();

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeSearchButton"));
    m_closeButton->setText(QString(QChar(0x2715)));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_openButton);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_closeButton);
    layout->addStretch(0);

    connect(m_openButton, &QToolButton::clicked, this, &SeachWidget::openSearch);
    connect(m_closeButton, &QToolButton::clicked, this, &SeachWidget::closeSearch);
    connect(m_edit, &QLineEdit::textChanged, this, &SeachWidget::searchTextChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &SeachWidget::accepted);

    FrontPanelStyle::apply(this);
    // Needs the three controls to exist, so it comes after they are made.
    retranslate();
}

SeachWidget::~SeachWidget() = default;

void SeachWidget::setSearchText(const QString &text)
{
    // QLineEdit emits textChanged for a text set by code too, so searchTextChanged() follows here
    // whenever the text differs from the old one.
    m_edit->setText(text);
}

QString SeachWidget::searchText() const
{
    return m_edit->text();
}

void SeachWidget::retranslate()
{
    m_openButton->setText(tr("Search"));
    m_openButton->setToolTip(tr("Find a provider by name"));
    m_edit->setPlaceholderText(tr("Provider name"));
    m_closeButton->setToolTip(tr("Close the search"));
}

bool SeachWidget::isOpened() const
{
    return m_opened;
}

void SeachWidget::openSearch()
{
    if (m_opened)
        return;
    m_opened = true;
    m_openButton->hide();
    m_edit->show();
    m_closeButton->show();
    // In an active window the field gets its focus event at once, so focused(true) goes out before
    // opened().
    m_edit->setFocus(Qt::OtherFocusReason);
    emit opened();
}

void SeachWidget::closeSearch()
{
    if (!m_opened)
        return;
    // Cleared before the field is hidden: if hiding does deliver a focus-out event, eventFilter()
    // ignores it and focused(false) is emitted once, below.
    m_opened = false;
    // Must be read before hide(), which takes the focus away.
    const bool hadFocus = m_edit->hasFocus();
    m_edit->hide();
    m_closeButton->hide();
    m_openButton->show();
    // A hidden field may not get its focus-out event delivered.
    if (hadFocus)
        emit focused(false);
    emit closed();
}

bool SeachWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            emit focused(true);
            break;
        case QEvent::FocusOut:
            if (m_opened)
                emit focused(false);
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                closeSearch();
                // Escape is consumed here, so it closes the search without also reaching a parent
                // widget.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
