#include "paymentstatuseswidget.h"

#include "frontpanelstyle.h"
#include "noticelabel.h"
#include "noticesarea.h"
#include "paymentrefusal.h"
#include "paymentstateview.h"
#include "paymentstatusrow.h"
#include "reportsummary.h"

#include <common/dueprint.h>
#include <common/utillity.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The notices stand above the list in a third of the column at most: more
// than that scrolls, and the list keeps the rest.
const int noticesShareDivisor = 3;

} // namespace

PaymentStatusesWidget::PaymentStatusesWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PaymentStatusesWidget"));

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("statusesHeader"));
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("statusesTitle"));
    m_settingsButton = new QToolButton(header);
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setIcon(QIcon(QStringLiteral(":/frontpanel/settings.png")));
    m_settingsButton->setIconSize(QSize(22, 22));
    m_settingsButton->setAutoRaise(true);
    m_settingsButton->setCursor(Qt::PointingHandCursor);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 6, 8);
    headerLayout->addWidget(m_title, 1);
    headerLayout->addWidget(m_settingsButton);
    connect(m_settingsButton, &QToolButton::clicked, this, &PaymentStatusesWidget::showSettings);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("statusesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes straight to the rows; the list scrolls to the one it reaches.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("statusesContent"));
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(6, 4, 6, 4);
    m_rowsLayout->setSpacing(4);
    m_placeholder = new QLabel(content);
    m_placeholder->setObjectName(QStringLiteral("statusesPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_rowsLayout->addWidget(m_placeholder);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(content);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("statusesSummary"));
    // Read whole in the narrowest column.
    m_summary->setWordWrap(true);

    m_notices = new NoticesArea(this);
    // How many windows the program opened on its own wait for the operator.
    m_windowsNotice = m_notices->addNotice(QStringLiteral("windowsNotice"), Qt::PlainText);
    // They name operators by their logins: never read as markup.
    m_heldNotices << m_notices->addNotice(QStringLiteral("heldNotice"), Qt::PlainText);
    m_inFlightNotices << m_notices->addNotice(QStringLiteral("inFlightNotice"), Qt::PlainText);
    m_gatewayNotice = m_notices->addNotice(QStringLiteral("gatewayNotice"), Qt::PlainText);
    // The payments the gateway refused, named as links to their details
    // until their money is returned or they are repeated.
    m_refusedNotice = addMatterNotice(QStringLiteral("refusedNotice"));
    m_handOutNotice = addMatterNotice(QStringLiteral("handOutNotice"));
    m_orderNotice = addMatterNotice(QStringLiteral("orderNotice"));
    m_receiptNotice = addMatterNotice(QStringLiteral("receiptNotice"));
    m_returnNotice = addMatterNotice(QStringLiteral("returnNotice"));
    m_printingNotice = addMatterNotice(QStringLiteral("printingNotice"));
    m_fiscalCheckNotice = addMatterNotice(QStringLiteral("fiscalCheckNotice"));
    m_openMattersUnread = m_notices->addNotice(QStringLiteral("openMattersUnread"), Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_notices);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_summary);

    FrontPanelStyle::apply(this);
    retranslate();
}

PaymentStatusesWidget::~PaymentStatusesWidget() = default;

void PaymentStatusesWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_notices->setRoom(event->size().height() / noticesShareDivisor);
}

NoticeLabel *PaymentStatusesWidget::addMatterNotice(const QString &name)
{
    NoticeLabel *notice = m_notices->addNotice(name, Qt::RichText);
    notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(notice, &QLabel::linkActivated, this, &PaymentStatusesWidget::onMatterClicked);
    return notice;
}

void PaymentStatusesWidget::showLines(QList<NoticeLabel *> &notices, const QStringList &lines)
{
    while (notices.size() < lines.size())
        notices << m_notices->addNotice(notices.last()->objectName(), notices.last()->textFormat(), notices.last());
    for (int i = 0; i < notices.size(); ++i) {
        NoticeLabel *notice = notices.at(i);
        notice->setText(lines.value(i));
        notice->setVisible(i < lines.size());
    }
}

void PaymentStatusesWidget::updatePaymentStatusWidgets(const QList<FindedPayment> &payments)
{
    m_paymentsRead = true;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The list is read again whenever a payment moves on: the row that has
    // the keyboard keeps it.
    const PaymentStatusRow *focused = nullptr;
    for (const PaymentStatusRow *row : qAsConst(m_rows)) {
        if (row->hasFocus())
            focused = row;
    }
    const qlonglong focusedId = focused ? focused->paymentId() : 0;
    const int focusedUser = focused ? focused->userId() : 0;
    // A row may be in the middle of its own click when the list is refreshed.
    for (PaymentStatusRow *row : qAsConst(m_rows)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();

    m_payments = payments;
    markDueDocuments(m_payments);
    int at = 0;
    for (const FindedPayment &payment : qAsConst(m_payments)) {
        auto *row = new PaymentStatusRow(payment, m_scroll->widget());
        connect(row, &PaymentStatusRow::clicked, this, &PaymentStatusesWidget::showPaymentInfo);
        m_rowsLayout->insertWidget(at++, row);
        m_rows << row;
        if (focused && payment.ptId == focusedId && payment.userId == focusedUser) {
            // The layout would show it later, too late to take the keyboard.
            row->show();
            row->setFocus(Qt::OtherFocusReason);
        }
    }
    m_scroll->verticalScrollBar()->setValue(scrolled);
    updatePlaceholder();
}

void PaymentStatusesWidget::setPaymentsUnread()
{
    updatePaymentStatusWidgets({});
    m_paymentsRead = false;
    updatePlaceholder();
}

void PaymentStatusesWidget::setStatusesLoaded()
{
    m_loaded = true;
    updatePlaceholder();
}

void PaymentStatusesWidget::setGatewayUnreachable(bool unreachable, const QList<WaitingPayments> &waiting,
                                                  int httpStatus)
{
    m_gatewayUnreachable = unreachable;
    m_waitingPayments = waiting;
    m_unreachedHttpStatus = unreachable ? httpStatus : 0;
    updateGatewayNotice();
    m_notices->noticesChanged();
}

void PaymentStatusesWidget::setHeldOperators(const QList<HeldOperator> &operators)
{
    m_heldOperators = operators;
    updateHeldNotice();
    m_notices->noticesChanged();
}

void PaymentStatusesWidget::setWindowsAwaitingTheOperator(int count, const QString &takeKey)
{
    m_windowsAwaitingTheOperator = count;
    m_takeKey = takeKey;
    updateWindowsNotice();
    m_notices->noticesChanged();
}

void PaymentStatusesWidget::setPaymentsInFlight(const QList<PaymentsInFlight> &inFlight)
{
    m_paymentsInFlight = inFlight;
    updateInFlightNotice();
    m_notices->noticesChanged();
}

void PaymentStatusesWidget::setOpenMatters(const OpenMatters &matters)
{
    m_openMatters = matters;
    m_openMattersSet = true;
    updateOpenMatters();
    m_notices->noticesChanged();
    // A row says whether its document is due as the matters now tell.
    if (markDueDocuments(m_payments))
        updatePaymentStatusWidgets(m_payments);
}

bool PaymentStatusesWidget::markDueDocuments(QList<FindedPayment> &payments) const
{
    const auto listed = [](const FindedPaymentList &due, const FindedPayment &payment) {
        return std::any_of(due.cbegin(), due.cend(), [&payment](const FindedPayment &each) {
            return each.ptId == payment.ptId && each.userId == payment.userId;
        });
    };
    bool changed = false;
    for (FindedPayment &payment : payments) {
        const bool receipt = listed(m_openMatters.receiptNotPrinted, payment);
        const bool returnCheck = listed(m_openMatters.returnNotPrinted, payment);
        changed = changed || receipt != payment.receiptNotPrinted || returnCheck != payment.returnNotPrinted;
        payment.receiptNotPrinted = receipt;
        payment.returnNotPrinted = returnCheck;
    }
    return changed;
}

void PaymentStatusesWidget::retranslate()
{
    m_title->setText(tr("Today's payments"));
    m_settingsButton->setToolTip(tr("Settings"));
    updateGatewayNotice();
    updateWindowsNotice();
    updateHeldNotice();
    updateInFlightNotice();
    updateOpenMatters();
    m_notices->noticesChanged();
    // The rows name the payments' states in words of the language too.
    if (!m_rows.isEmpty())
        updatePaymentStatusWidgets(m_payments);
    else
        updatePlaceholder();
}

QList<PaymentStatusRow *> PaymentStatusesWidget::rows() const
{
    return m_rows;
}

void PaymentStatusesWidget::updatePlaceholder()
{
    m_placeholder->setVisible(m_rows.isEmpty());
    m_placeholder->setText(!m_paymentsRead ? tr("Today's payments could not be read from the database")
                           : m_loaded      ? tr("No payments today yet")
                                           : tr("Loading payments..."));

    // Pay-outs hand cash out: they are counted apart from the payments taken,
    // and as paid out only once their cash has left the box. A payment or
    // pay-out that failed counts as failed alike.
    const QList<ReportItem> totals = ReportSummary::paymentTotals(m_payments);
    const ReportItem &paid = totals.at(PaymentStateView::Completed);
    const ReportItem paidOut = ReportSummary::payOutTotal(m_payments);
    const int failed = totals.at(PaymentStateView::Failed).count + totals.at(PaymentStateView::Failed).unread;
    QString summary = tr("In the list: %1 paid for %2").arg(paid.count).arg(Utillity::toAmountText(paid.amount))
                      + ReportSummary::unreadNote(paid.unread);
    if (paidOut.count + paidOut.unread > 0)
        summary += QLatin1Char('\n')
                   + tr("Paid out: %1 for %2").arg(paidOut.count).arg(Utillity::toAmountText(paidOut.amount))
                   + ReportSummary::unreadNote(paidOut.unread);
    if (failed > 0)
        summary += QLatin1Char('\n') + tr("Failed: %1").arg(failed);
    m_summary->setVisible(!m_payments.isEmpty());
    m_summary->setText(summary);
}

void PaymentStatusesWidget::updateOpenMatters()
{
    const bool read = m_openMatters.isRead();
    m_openMattersUnread->setVisible(m_openMattersSet && !read);
    m_openMattersUnread->setText(tr("Whether cash is owed to pay-outs, a cash-out order or a receipt is not printed, "
                                    "a fiscal check is not settled or money is owed to the customer of a refused "
                                    "payment could not be read from the database."));

    updateRefusedNotice();

    showMatters(m_handOutNotice,
                tr("Cash not handed out for pay-outs paid by the gateway: %1. Open a pay-out and hand out its cash."),
                links(m_openMatters.cashNotHandedOut));
    // Each stays due until it came out; the notice names the details' button.
    showMatters(m_orderNotice,
                tr("Cash-out order not printed: %1. It stays due: open the pay-out and press \"%2\".")
                    .arg(QStringLiteral("%1"), DuePrint::buttonCaption(DuePrint::Document::CashOutOrder)),
                links(m_openMatters.orderNotPrinted));
    showMatters(m_receiptNotice,
                tr("Receipt not printed: %1. It stays due: open the payment and press \"%2\".")
                    .arg(QStringLiteral("%1"), DuePrint::buttonCaption(DuePrint::Document::Receipt)),
                links(m_openMatters.receiptNotPrinted));
    showMatters(m_returnNotice,
                tr("Return check not printed: %1. It stays due: open the payment and press \"%2\".")
                    .arg(QStringLiteral("%1"), DuePrint::buttonCaption(DuePrint::Document::ReturnCheck)),
                links(m_openMatters.returnNotPrinted));
    updatePrintingNotice();
    showMatters(m_fiscalCheckNotice,
                tr("Fiscal check not settled: %1. Open the payment: its details say what to look for on the fiscal "
                   "register."),
                links(m_openMatters.fiscalChecks));
}

void PaymentStatusesWidget::updatePrintingNotice()
{
    QStringList onRegister;
    QStringList onPrinter;
    for (const PrintingDocument &document : qAsConst(m_openMatters.printing))
        (document.onFiscalRegister ? onRegister : onPrinter)
            << link(document.ptId, document.userId, m_openMatters.name(document));
    const QString separator = QStringLiteral(", ");
    QStringList lines;
    if (!onRegister.isEmpty())
        lines << tr("Being printed on the fiscal register: %1.").toHtmlEscaped().arg(onRegister.join(separator));
    if (!onPrinter.isEmpty())
        lines << tr("Being printed on the receipt printer: %1.").toHtmlEscaped().arg(onPrinter.join(separator));
    m_printingNotice->setVisible(!lines.isEmpty());
    m_printingNotice->setText(lines.join(QStringLiteral("<br>")));
}

void PaymentStatusesWidget::updateRefusedNotice()
{
    QStringList named;
    for (const FindedPayment &payment : qAsConst(m_openMatters.refusedCashOwed)) {
        const PaymentRefusal refusal = PaymentRefusal::owed(payment, m_openMatters);
        QString item = link(refusal.ptId(), refusal.userId(), refusal.name());
        if (!refusal.gatewayText().isEmpty())
            item += tr(", the gateway's answer: %1").arg(refusal.gatewayText()).toHtmlEscaped();
        named << item;
    }
    m_refusedNotice->setVisible(!named.isEmpty());
    m_refusedNotice->setText(tr("Refused by the gateway: %1. Open a payment to return its money to the customer or "
                                "to repeat it.")
                                 .toHtmlEscaped()
                                 .arg(named.join(QStringLiteral("; "))));
}

void PaymentStatusesWidget::showMatters(NoticeLabel *notice, const QString &text, const QStringList &links)
{
    notice->setVisible(!links.isEmpty());
    notice->setText(text.toHtmlEscaped().arg(links.join(QStringLiteral(", "))));
}

QStringList PaymentStatusesWidget::links(const FindedPaymentList &payments) const
{
    QStringList named;
    for (const FindedPayment &payment : payments)
        named << link(payment.ptId, payment.userId, m_openMatters.name(payment.ptId, payment.userId));
    return named;
}

QStringList PaymentStatusesWidget::links(const QList<FiscalCheckOutcome> &checks) const
{
    QStringList named;
    for (const FiscalCheckOutcome &check : checks)
        named << link(check.ptId, check.userId, m_openMatters.name(check));
    return named;
}

QString PaymentStatusesWidget::link(qlonglong ptId, qint32 userId, const QString &name)
{
    return QStringLiteral("<a href=\"%1/%2\">%3</a>").arg(ptId).arg(userId).arg(name.toHtmlEscaped());
}

void PaymentStatusesWidget::onMatterClicked(const QString &link)
{
    const QStringList parts = link.split(QLatin1Char('/'));
    bool isPayment = parts.size() == 2;
    const qlonglong ptId = isPayment ? parts.at(0).toLongLong(&isPayment) : 0;
    bool isOperator = isPayment;
    const int userId = isOperator ? parts.at(1).toInt(&isOperator) : 0;
    if (isPayment && isOperator)
        emit showPaymentInfo(ptId, userId);
}

void PaymentStatusesWidget::updateGatewayNotice()
{
    // The total, then whose: the list shows only the signed-in operator's.
    int total = 0;
    QStringList whose;
    for (const WaitingPayments &waiting : qAsConst(m_waitingPayments)) {
        total += waiting.count;
        whose << QStringLiteral("%1: %2").arg(PaymentNames::operatorName(waiting.userId, waiting.login)).arg(waiting.count);
    }
    QString count = QString::number(total);
    if (!whose.isEmpty())
        count += QStringLiteral(" (%1)").arg(whose.join(QStringLiteral(", ")));
    // What answered in the gateway's place, when a server did: a wrong
    // address must not read as an outage.
    QString text;
    if (m_unreachedHttpStatus == 404)
        text = tr("No connection to the gateway: the server at its address answered HTTP 404 (no such page); the "
                  "gateway's address may be wrong. Payments waiting to be sent: %1. They go as soon as the gateway "
                  "answers.")
                   .arg(count);
    else if (m_unreachedHttpStatus != 0)
        text = tr("No connection to the gateway: a server answered HTTP %1 in its place. Payments waiting to be "
                  "sent: %2. They go as soon as the gateway answers.")
                   .arg(QString::number(m_unreachedHttpStatus), count);
    else
        text = tr("No connection to the gateway. Payments waiting to be sent: %1. They go as soon as the gateway "
                  "answers.")
                   .arg(count);
    m_gatewayNotice->setVisible(m_gatewayUnreachable);
    m_gatewayNotice->setText(text);
}

void PaymentStatusesWidget::updateWindowsNotice()
{
    m_windowsNotice->setVisible(m_windowsAwaitingTheOperator > 0);
    m_windowsNotice->setText(tr("Windows the program opened on its own wait for the operator: %1. To turn to the "
                                "window, press %2 or click it.")
                                 .arg(m_windowsAwaitingTheOperator)
                                 .arg(m_takeKey));
}

void PaymentStatusesWidget::updateHeldNotice()
{
    QStringList lines;
    for (const HeldOperator &held : qAsConst(m_heldOperators)) {
        lines << tr("Payments of operator %1 are held back: the gateway refused the operator (%2, code %3). "
                    "Waiting to be sent: %4. %5")
                     .arg(PaymentNames::operatorName(held.userId, held.login),
                          RequestResultCode::getCodeDescription(held.refusal),
                          QString::number(int(held.refusal)), QString::number(held.waitingPayments),
                          held.outlook());
    }
    showLines(m_heldNotices, lines);
}

void PaymentStatusesWidget::updateInFlightNotice()
{
    QStringList lines;
    for (const PaymentsInFlight &inFlight : qAsConst(m_paymentsInFlight)) {
        const QString name = PaymentNames::operatorName(inFlight.userId, inFlight.login);
        // Whether the run that took them up sent their request is not known:
        // the program sends them itself if no answer comes.
        if (inFlight.count > 0)
            lines << tr("Payments of operator %1 wait for the gateway's answer: %2. If none has come by %3, the "
                        "program sends them itself.")
                         .arg(name, QString::number(inFlight.count),
                              PaymentStateView::momentText(inFlight.sentAgainAt));
        // Not sent at all until the password is given: no moment to tell.
        if (inFlight.held > 0)
            lines << tr("Payments of operator %1 wait for the one-time password: %2. They go once it is entered.")
                         .arg(name, QString::number(inFlight.held));
        if (inFlight.heldByEndedRun > 0)
            lines << tr("Payments of operator %1 waited for the one-time password in an earlier run and were not "
                        "sent: %2. They go with the program's next sending.")
                         .arg(name, QString::number(inFlight.heldByEndedRun));
    }
    showLines(m_inFlightNotices, lines);
}
