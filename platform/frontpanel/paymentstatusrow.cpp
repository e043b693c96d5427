#include "paymentstatusrow.h"

#include "database_p.h"
#include "elidedlabel.h"
#include "frontpanelstyle.h"

#include "paymentstateview.h"

#include <common/utillity.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

QLabel *makeLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The provider and the account give way to the other columns in a narrow
// column: elided, whole in the tool tip.
ElidedLabel *makeElidedLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(objectName);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

PaymentStatusRow::PaymentStatusRow(const FindedPayment &payment, QWidget *parent)
    : QFrame(parent)
    , m_paymentId(payment.ptId)
    , m_userId(payment.userId)
{
    setObjectName(QStringLiteral("paymentStatusRow"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the row; Enter or Space opens it as a click does.
    setFocusPolicy(Qt::StrongFocus);
    // A pay-out whose cash, or whose cash-out order, waits for the operator
    // is not done yet, nor is a payment whose document the customer has not
    // had.
    const bool handOut = payment.awaitsCashHandOut() || payment.cashOutOrderMissing();
    const bool documentDue = payment.receiptNotPrinted || payment.returnNotPrinted;
    const QString stateGroup =
        handOut || documentDue ? QStringLiteral("progress") : PaymentStateView::groupKey(payment.stateId);
    setProperty("stateGroup", stateGroup);

    const QString provider = frontPanelProviderName(payment);
    // Notices name payments by their numbers: the row shows its own.
    m_number = makeLabel(QStringLiteral("statusNumber"), tr("No. %1").arg(payment.ptId), this);
    auto *time = makeLabel(QStringLiteral("statusTime"), payment.postDate.toString(QStringLiteral("HH:mm")), this);
    m_provider = makeElidedLabel(QStringLiteral("statusProvider"), provider, this);
    m_account = makeElidedLabel(QStringLiteral("statusAccount"), payment.getMainField().value, this);
    // The labels let the pointer through to the row: the row shows what they may elide.
    setToolTip(m_account->text().isEmpty() ? provider : provider + QLatin1Char('\n') + m_account->text());
    m_amount = makeLabel(QStringLiteral("statusAmount"), PaymentStateView::amountText(payment), this);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FrontPanelStyle::markUnread(m_amount, !payment.amountRead);

    const bool onItsWay = PaymentStateView::group(payment.stateId) == PaymentStateView::InProgress;
    // The handler gave up on a payment on its way: the operator has to send it again.
    const bool stopped = onItsWay && payment.isSendingStopped();
    // Nothing is sent while the gateway refuses its operator.
    const bool held = onItsWay && !stopped && payment.heldBack;
    // Its request waits for the one-time password, or a run that ended left
    // it held so or unanswered: when it goes.
    const QString request = onItsWay ? PaymentStateView::requestText(payment) : QString();
    // Its last attempt did not reach the gateway: it goes once the gateway answers.
    const bool waiting = onItsWay && !stopped && !held && request.isEmpty()
                         && payment.payResultCode == PaymentResultCode::GatewayUnreachable;
    QString state = PaymentStateView::text(payment);
    if (stopped)
        state = tr("Not sent: %1 failed attempts").arg(FindedPayment::MaxFailedAttempts);
    else if (held)
        state = tr("Held back: the gateway refused the operator");
    else if (!request.isEmpty())
        state = request;
    else if (waiting)
        state = tr("Waiting for the connection to the gateway");
    m_state = makeLabel(QStringLiteral("statusState"), state, this);
    m_state->setProperty("stateGroup", stopped ? QStringLiteral("failed") : stateGroup);
    if (!payment.errorMsg.isEmpty())
        m_state->setToolTip(payment.errorMsg);
    // A state may be a sentence: on a line of its own, wrapped, so that the
    // provider, account and amount keep their room in a narrow column.
    m_state->setWordWrap(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_number, 0, 0);
    layout->addWidget(m_provider, 0, 1);
    layout->addWidget(time, 1, 0);
    layout->addWidget(m_account, 1, 1, 1, 2);
    int line = 2;
    if (payment.amountRead) {
        layout->addWidget(m_amount, 0, 2);
    } else {
        // Words, not a figure: on a line of their own, so that the provider
        // keeps its room.
        m_amount->setText(tr("Amount could not be read from the database"));
        m_amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_amount->setWordWrap(true);
        layout->addWidget(m_amount, line++, 1, 1, 2);
    }
    layout->addWidget(m_state, line++, 1, 1, 2);
    // Its document: being printed now, whichever road prints it, due to the
    // customer, or what the operator has to know before a second fiscal
    // check.
    const QString document = PaymentStateView::documentText(payment);
    if (!document.isEmpty()) {
        m_document = makeLabel(QStringLiteral("statusFiscalCheck"), document, this);
        m_document->setProperty("stateGroup", PaymentStateView::documentGroupKey(payment));
        m_document->setWordWrap(true);
        layout->addWidget(m_document, line, 1, 1, 2);
    }
    layout->setColumnStretch(1, 1);
}

PaymentStatusRow::~PaymentStatusRow() = default;

qlonglong PaymentStatusRow::paymentId() const
{
    return m_paymentId;
}

int PaymentStatusRow::userId() const
{
    return m_userId;
}

QString PaymentStatusRow::providerText() const
{
    return m_provider->text();
}

QString PaymentStatusRow::accountText() const
{
    return m_account->text();
}

QString PaymentStatusRow::amountText() const
{
    return m_amount->text();
}

QString PaymentStatusRow::stateText() const
{
    return m_state->text();
}

QString PaymentStatusRow::numberText() const
{
    return m_number->text();
}

QString PaymentStatusRow::fiscalCheckText() const
{
    return m_document ? m_document->text() : QString();
}

void PaymentStatusRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        emit clicked(m_paymentId, m_userId);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void PaymentStatusRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked(m_paymentId, m_userId);
    QFrame::mouseReleaseEvent(event);
}
