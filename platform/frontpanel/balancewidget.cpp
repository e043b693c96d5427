/*
 * Shows the available amount and the cash in the box, or hides both behind dots. New figures, a
 * change of language and folding all end in updateAmounts(), which builds the visible texts from
 * the stored members, so a new state has to be stored before that call. Clicks and keys on the
 * amounts frame come through eventFilter() and leave as balanceClicked(). Unfolding emits
 * balanceOpened().
 */
#include "balancewidget.h"

#include "frontpanelstyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Mouse events pass through the label to the amounts frame beneath. Without this a click on a
    // figure or icon would go to the label, and the event filter on the frame would miss it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

BalanceWidget::BalanceWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("BalanceWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_amounts = new QFrame(this);
    m_amounts->setObjectName(QStringLiteral("balanceAmounts"));
    m_amounts->setCursor(Qt::PointingHandCursor);
    // Tab reaches the figures; Enter or Space opens the cash box as a click does.
    m_amounts->setFocusPolicy(Qt::TabFocus);
    // The frame is a plain QFrame, so its mouse and key events are caught here by eventFilter()
    // rather than by a subclass.
    m_amounts->installEventFilter(this);

    auto *wallet = makeLabel(QStringLiteral("walletIcon"), m_amounts);
    wallet->setPixmap(QPixmap(QStringLiteral(":/frontpanel/wallet.png"))
                          .scaled(26, 26, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_availableCaption = makeLabel(QStringLiteral("availableCaption"), m_amounts);
    m_availableAmount = makeLabel(QStringLiteral("availableAmount"), m_amounts);
    auto *cashIcon = makeLabel(QStringLiteral("cashIcon"), m_amounts);
    cashIcon->setPixmap(QPixmap(QStringLiteral(":/frontpanel/cashbox.png"))
                            .scaled(26, 26, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_cashCaption = makeLabel(QStringLiteral("cashCaption"), m_amounts);
    m_cashAmount = makeLabel(QStringLiteral("cashAmount"), m_amounts);

    auto *amountsLayout = new QHBoxLayout(m_amounts);
    amountsLayout->setContentsMargins(12, 2, 14, 2);
    amountsLayout->setSpacing(8);
    amountsLayout->addWidget(wallet);
    amountsLayout->addWidget(m_availableCaption);
    amountsLayout->addWidget(m_availableAmount);
    amountsLayout->addSpacing(18);
    amountsLayout->addWidget(cashIcon);
    amountsLayout->addWidget(m_cashCaption);
    amountsLayout->addWidget(m_cashAmount);

    m_foldButton = new QToolButton(this);
    m_foldButton->setObjectName(QStringLiteral("foldButton"));
    m_foldButton->setCursor(Qt::PointingHandCursor);
    m_foldButton->setAutoRaise(true);
    m_foldButton->setFixedSize(30, 30);
    connect(m_foldButton, &QToolButton::clicked, this, [this] { setOpened(!m_opened); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_amounts);
    layout->addWidget(m_foldButton);
    layout->addStretch(1);

    FrontPanelStyle::apply(this);
    // Sets the captions and, through updateAmounts(), the figures and the fold button, so it has
    // to come after all of them are created.
    retranslate();
}

BalanceWidget::~BalanceWidget() = default;

void BalanceWidget::setBalance(int currencyId, double available, bool availableRead, double cashInBox,
                               bool cashInBoxRead)
{
    // The figures are stored even while folded; updateAmounts() then keeps showing dots, and the
    // next unfolding shows the latest values.
    m_currencyId = currencyId;
    m_available = available;
    m_availableRead = availableRead;
    m_cashInBox = cashInBox;
    m_cashInBoxRead = cashInBoxRead;
    updateAmounts();
}

void BalanceWidget::retranslate()
{
    m_availableCaption->setText(tr("Available"));
    m_cashCaption->setText(tr("In cash box"));
    m_amounts->setToolTip(tr("Open cash box operations"));
    updateAmounts();
}

bool BalanceWidget::isOpened() const
{
    return m_opened;
}

void BalanceWidget::setOpened(bool opened)
{
    // Setting the state it already has does nothing, so balanceOpened() goes out only on a real
    // change from folded to open.
    if (m_opened == opened)
        return;
    m_opened = opened;
    updateAmounts();
    if (opened)
        emit balanceOpened();
}

bool BalanceWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_amounts && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The release counts only inside the frame: pressing on the amounts and sliding off before
        // letting go cancels the click.
        if (mouse->button() == Qt::LeftButton && m_amounts->rect().contains(mouse->pos())) {
            emit balanceClicked();
            return true;
        }
    }
    if (watched == m_amounts && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        // Key_Return is the main Enter key, Key_Enter the one on the keypad.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit balanceClicked();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void BalanceWidget::updateAmounts()
{
    // The dots are the same four for both figures, so their length tells nothing about the size of
    // the amount.
    const QString hidden = QStringLiteral("\u2022\u2022\u2022\u2022");
    m_availableAmount->setText(m_opened ? FrontPanelStyle::money(m_currencyId, m_available, m_availableRead) : hidden);
    m_cashAmount->setText(m_opened ? FrontPanelStyle::money(m_currencyId, m_cashInBox, m_cashInBoxRead) : hidden);
    // The marks also depend on the folded state, or their look would give away what the dots hide.
    // An available amount of -50 that was read sets "negative" while open and clears it while
    // folded.
    m_availableAmount->setProperty("negative", m_opened && m_availableRead && m_available < 0);
    FrontPanelStyle::markUnread(m_availableAmount, m_opened && !m_availableRead);
    FrontPanelStyle::markUnread(m_cashAmount, m_opened && !m_cashInBoxRead);
    m_foldButton->setText(m_opened ? QStringLiteral("\u25C2") : QStringLiteral("\u25B8"));
    m_foldButton->setToolTip(m_opened ? tr("Hide the amounts") : tr("Show the amounts"));
}
