/*
 * Fills a panel with caption and value rows and action buttons for one payment, or with the
 * printable report of an encashment or a cash-in. The three set functions first call prepare,
 * which builds a fresh content widget; addRow, addAction and showMessage then write into it, so
 * none of them may run before it. A payment comes in ready-made and the database adds captions and
 * names, while an encashment or a cash-in is read from the database by its number. An action
 * button emits its signal with the stored payment and user ids and locks its neighbours through
 * m_actionTaken. The main button belongs to prints and emits whatever setPrint stored last.
 */
#include "paymenttooltip.h"

#include "cashdocuments.h"
#include "database_p.h"
#include "frontpanelstyle.h"
#include "paymentstateview.h"
#include "voucherdetails.h"

#include <common/dueprint.h>
#include <common/field.h>
#include <common/fieldlist.h>
#include <common/moneyfields.h>
#include <common/paymentnames.h>
#include <common/provider.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A stored value as the details show it: money as money is shown, any other
// value as it was stored.
QString shownFieldValue(Field described, const QString &value)
{
    if (!described.money)
        return value;
    // The field came in by value, so writing to it leaves the caller's copy as it was.
    described.value = value;
    return described.shownValue();
}

} // namespace

PaymentTooltip::PaymentTooltip(QWidget *parent)
    : BaseWidget(parent)
{
    setFixedWidth(620);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("tooltipTitle"));
    m_title->setTextFormat(Qt::PlainText);
    headerStartLayout()->addWidget(m_title, 1);

    // The base widget's four buttons start hidden; setPrint brings back the main one when there is
    // something to print.
    setButtonVisible(false);
    setSecondButtonVisible(false);
    setLeftButtonVisible(false);
    setRightButtonVisible(false);

    // Closing is passed on as a signal: the panel does not hide or delete itself here.
    connect(this, &BaseWidget::closeButtonClicked, this, &PaymentTooltip::closeTooltip);
    // m_print is read at the moment of the click, so one connection serves whatever setPrint
    // stores later.
    connect(this, &BaseWidget::buttonClicked, this, [this] { emit printText(m_print); });
    FrontPanelStyle::apply(this);
}

PaymentTooltip::~PaymentTooltip() = default;

// Rows appear in the order they are added here, and the actions come last, so each early return
// keeps the rows written so far and leaves out the buttons.
void PaymentTooltip::setPayment(FindedPayment payment)
{
    // Read again while an action of it runs, it offers no second one.
    m_actionTaken = m_actionTaken && payment.ptId == m_paymentId && payment.userId == m_userId;
    // The ids are replaced after the comparison above, which needs the previous ones. With an
    // action taken on payment 15 of user 2, handing over 15 of user 2 again keeps the lock, while
    // 15 of user 3 releases it.
    m_paymentId = payment.ptId;
    m_userId = payment.userId;
    prepare(tr("Payment No. %1").arg(payment.ptId));
    // An encashment or cash-in shown earlier may have left the print button visible; a payment has
    // no use for it.
    setButtonVisible(false);

    // Id 0 stands for a payment that was not found: the message is then the whole content, without
    // rows or actions.
    if (payment.ptId == 0) {
        showMessage(tr("The payment was not found"));
        return;
    }

    const QString provider = frontPanelProviderName(payment);
    // The group decides twice: which explanation rows appear here, and which buttons are offered
    // at the end.
    const PaymentStateView::Group group = PaymentStateView::group(payment.stateId);
    addRow(tr("Provider"), provider);
    addRow(tr("Date"), payment.postDate.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    addRow(tr("State"), PaymentStateView::text(payment));
    if (!payment.errorMsg.isEmpty() && group == PaymentStateView::Failed)
        addRow(tr("Reason"), payment.errorMsg);
    // A payment on its way tells why it is still on its way.
    if (group == PaymentStateView::InProgress) {
        if (!payment.errorMsg.isEmpty())
            addRow(tr("Last attempt"), payment.errorMsg);
        // At most one "Sending" row is written, and the order of the tests ranks the reasons:
        // details of a request come first, then sending that has stopped, then a refusal of the
        // operator, then an unreachable gateway.
        const QString request = PaymentStateView::requestDetails(payment);
        if (!request.isEmpty())
            addRow(tr("Sending"), request);
        else if (payment.isSendingStopped())
            addRow(tr("Sending"), tr("Stopped after %1 failed attempts. \"Refresh state\" sends the payment again.")
                                      .arg(FindedPayment::MaxFailedAttempts));
        else if (payment.heldBack)
            addRow(tr("Sending"), tr("Held back: the gateway refused the operator. It goes once the gateway accepts "
                                     "the operator again; the notice above today's list tells when."));
        else if (payment.payResultCode == PaymentResultCode::GatewayUnreachable)
            addRow(tr("Sending"), tr("Waits for the connection to the gateway; it goes as soon as the gateway "
                                     "answers."));
    }
    // Stored fields carry no caption: the catalogue has it, and the schemes
    // the provider is paid with say which of them are money.
    const QSharedPointer<AbstractDb> db = Registry::database();
    // The notices above today's list open other operators' payments too;
    // what is left to do with them is theirs, and refused to anybody else.
    const bool othersPayment = db && payment.userId != db->getActiveUserId();
    // Without a database an empty provider is used, so the captions below come from the stored
    // fields themselves or fall back to the field names.
    Provider catalogueProvider = db ? db->getProvider(payment.providerId, -1) : Provider();
    // The marking has to come before the loop, which looks up its field descriptions, money flag
    // included, in this provider.
    MoneyFields::mark(catalogueProvider);
    for (const FieldShortInfo &field : qAsConst(payment.fields)) {
        if (field.value.isEmpty())
            continue;
        // A new description for each field, so a name the catalogue does not know cannot inherit
        // the caption or money flag of the field before it.
        Field described;
        described.name = field.name;
        catalogueProvider.fields.getFieldByName(field.name, described);
        // The stored caption wins over the catalogue's, and the bare field name is the last
        // resort: a field "account" with neither caption is listed as "account".
        const QString caption = field.caption.isEmpty() ? described.caption : field.caption;
        addRow(caption.isEmpty() ? field.name : caption, shownFieldValue(described, field.value));
    }
    // Voucher attributes are skipped here because VoucherDetails::rows writes them below;
    // otherwise they would be listed twice.
    for (const Attribute &attribute : qAsConst(payment.attributes)) {
        if (attribute.needShow() && !attribute.value.isEmpty() && !VoucherDetails::isVoucher(attribute))
            addRow(attribute.displayName(), attribute.value);
    }
    for (const auto &row : VoucherDetails::rows(payment))
        addRow(row.first, row.second);
    const int currency = frontPanelCurrency(db);
    // A pay-out is described by payOutAmount and what happens to its cash, without a commission
    // row; other payments show dealerToPay and the commission. The flags passed along tell whether
    // the amounts could be read.
    if (payment.payOut) {
        addPayOutCash(payment, FrontPanelStyle::money(currency, payment.payOutAmount, payment.amountRead),
                      !othersPayment);
    } else {
        addRow(tr("Amount"), FrontPanelStyle::money(currency, payment.dealerToPay, payment.amountRead));
        addRow(tr("Commission"), FrontPanelStyle::money(currency, payment.dealerCommission, payment.commissionRead));
    }
    // A document printing now is told so, whichever road prints it; a check
    // not issued of a document still due is that document's to print.
    if (payment.printing.isOf(payment.ptId, payment.userId, true))
        addPrinting(true, payment.printing.onFiscalRegister);
    else if (payment.receiptNotPrinted)
        addRow(tr("Receipt"), tr("Never printed: press \"%1\" and give it to the customer.")
                                  .arg(DuePrint::buttonCaption(DuePrint::Document::Receipt)));
    else
        addFiscalCheck(payment.fiscalCheck);
    // The return check goes through the same choice as the receipt above: being printed now, still
    // due, or else what is recorded of it. The last argument, false here and true above, picks the
    // return instead of the sale.
    if (payment.printing.isOf(payment.ptId, payment.userId, false))
        addPrinting(false, payment.printing.onFiscalRegister);
    else if (payment.returnNotPrinted)
        addRow(tr("Return check"), tr("Never printed: the cash was handed back without it. Press \"%1\" and give it "
                                      "to the customer.")
                                       .arg(DuePrint::buttonCaption(DuePrint::Document::ReturnCheck)));
    else
        addFiscalCheck(payment.returnCheck);
    if (payment.serverPtId > 0)
        addRow(tr("Gateway number"), QString::number(payment.serverPtId));
    if (payment.parentPtId > 0)
        addRow(tr("Repeat of payment"), QString::number(payment.parentPtId));
    // Leaving here, before the first addAction, is what keeps another operator's payment without
    // buttons. The flag can be true only when there is a database, so db needs no further check
    // inside.
    if (othersPayment) {
        PaymentNames names = PaymentNames::read(db.data());
        names.learn(db.data(), payment.userId);
        addRow(tr("Operator"), tr("%1. What is left to do with this payment is done by that operator, once signed in.")
                                   .arg(names.operatorName(payment.userId)));
        return;
    }

    // A pay-out is neither repeated nor copied: what is left to do once the
    // gateway paid it is handing out its cash, once; its cash-out order may
    // be printed again whenever the recipient's signed one is missing. On an
    // amount not read, neither. A request held or on its way is never
    // doubled: nothing to send again.
    const bool sendable = !payment.request.isInRequest();
    // This branch returns in every case, so a pay-out does not reach the switch below with its
    // repeat and refund buttons.
    if (payment.payOut) {
        // Refreshing is tested before the amount, so a pay-out still on its way can be refreshed
        // even when its amount was not read. Past that point an unread amount ends the choice,
        // since both remaining actions deal with that amount.
        if (group == PaymentStateView::InProgress && sendable)
            addAction(QStringLiteral("refreshStateButton"), tr("Refresh state"), &PaymentTooltip::updatePaymentState);
        else if (!payment.amountRead)
            return;
        else if (payment.awaitsCashHandOut())
            addAction(QStringLiteral("handOutButton"), tr("Hand out the cash"), &PaymentTooltip::handOutPayOut);
        else if (payment.cashHandedOut)
            addAction(QStringLiteral("printOrderButton"), DuePrint::buttonCaption(DuePrint::Document::CashOutOrder),
                      &PaymentTooltip::printCashOutOrder);
        return;
    }
    switch (group) {
    case PaymentStateView::InProgress:
        // While a request is under way there is no button at all, and the action bar stays hidden.
        if (sendable)
            addAction(QStringLiteral("refreshStateButton"), tr("Refresh state"), &PaymentTooltip::updatePaymentState);
        break;
    case PaymentStateView::Failed:
        addAction(QStringLiteral("retryButton"), tr("Repeat"), &PaymentTooltip::retryPayment);
        addAction(QStringLiteral("duplicateButton"), tr("New payment with these details"),
                  &PaymentTooltip::duplicatePayment);
        // The cash of a payment that failed after it was sent is handed back;
        // a paid one is the provider's.
        if (payment.isRefundable())
            addAction(QStringLiteral("returnButton"), tr("Refund"), &PaymentTooltip::returnPayment);
        break;
    case PaymentStateView::Completed:
        // The customer has had no receipt: the receipt is printed, not a
        // copy of it; nothing is printed while it is, nor while the printer
        // takes another document, which it would refuse.
        if (printerTakesAnother(payment)) {
            // The busy printer is tested first, so neither the due receipt nor a copy is offered
            // while another document occupies it; the row tells the operator why the button is
            // absent.
            addPrinterBusy(payment.busyPrinter);
        } else if (payment.receiptNotPrinted) {
            addAction(QStringLiteral("printReceiptButton"), DuePrint::buttonCaption(DuePrint::Document::Receipt),
                      &PaymentTooltip::printDueReceipt);
        } else if (!payment.printing.isSet() && payment.fiscalCheck.state != FiscalCheckOutcome::UnderWay) {
            addAction(QStringLiteral("copyButton"), tr("Receipt copy"), &PaymentTooltip::makeCheckCopy);
        }
        // Outside the chain above on purpose of order: starting a new payment does not depend on
        // the printer, so the button appears in each of those cases.
        addAction(QStringLiteral("duplicateButton"), tr("New payment with these details"),
                  &PaymentTooltip::duplicatePayment);
        break;
    case PaymentStateView::Returned:
        // A due return check asks through the same signal as a due receipt. The signal carries
        // just the two ids, so the receiver has to find out from the payment which document is
        // meant.
        if (payment.returnNotPrinted && printerTakesAnother(payment))
            addPrinterBusy(payment.busyPrinter);
        else if (payment.returnNotPrinted)
            addAction(QStringLiteral("printReturnButton"), DuePrint::buttonCaption(DuePrint::Document::ReturnCheck),
                      &PaymentTooltip::printDueReceipt);
        // The same object name and signal as the refund of a failed payment; only the caption
        // differs.
        addAction(QStringLiteral("returnButton"), tr("Refund documents"), &PaymentTooltip::returnPayment);
        break;
    case PaymentStateView::Other:
        break;
    }
}

// The tests run from the furthest stage back: cash handed out, cash due, gateway not done yet, and
// finally a transfer that was not paid. withToDo is false for another operator's pay-out and drops
// the instructions.
void PaymentTooltip::addPayOutCash(const FindedPayment &payment, const QString &amount, bool withToDo)
{
    // The cash is said to be handed out only once its cash-out is recorded:
    // before that it is still in the box, and the customer must not leave
    // without it.
    if (payment.cashHandedOut) {
        addRow(tr("Paid out in cash"), amount);
        if (payment.amountRead)
            addCashOutOrder(payment.cashOutOrder, withToDo);
        else
            addRow(tr("Cash-out order"), tr("Cannot be printed: the pay-out's amount could not be read from the "
                                            "database. Call support."));
    } else if (payment.awaitsCashHandOut()) {
        // The warning about an unread amount is tested before withToDo, so it also appears to an
        // operator who may not act on the pay-out.
        addRow(tr("To hand out in cash"), amount);
        if (!payment.amountRead)
            addRow(tr("To do"), tr("Hand out no cash: the amount could not be read from the database. Call "
                                   "support."));
        else if (withToDo)
            addRow(tr("To do"), tr("Press \"Hand out the cash\", then give the recipient the cash and the "
                                   "cash-out order it prints."));
    } else if (PaymentStateView::group(payment.stateId) == PaymentStateView::InProgress) {
        // Nothing is due to the recipient until the gateway has paid.
        addRow(tr("Transfer amount"), amount);
        addRow(tr("Cash"), tr("Awaits the gateway's confirmation: hand out nothing yet. The cash is handed out "
                              "once the gateway has paid the transfer."));
    } else {
        addRow(tr("Transfer amount"), amount);
        addRow(tr("Cash"), tr("Nothing is handed out: the gateway did not pay the transfer."));
    }
}

void PaymentTooltip::addCashOutOrder(FindedPayment::CashOutOrder order, bool withToDo)
{
    switch (order) {
    case FindedPayment::CashOutOrder::Printed:
        addRow(tr("Cash-out order"), tr("Printed"));
        break;
    // The arg call belongs to the first text alone; the second one, for another operator's
    // pay-out, has no placeholder to fill.
    case FindedPayment::CashOutOrder::NotPrinted:
        addRow(tr("Cash-out order"), withToDo ? tr("Never printed: press \"%1\" and have the recipient sign it.")
                                                    .arg(DuePrint::buttonCaption(DuePrint::Document::CashOutOrder))
                                              : tr("Never printed: printing it and having the recipient sign it "
                                                   "is left to the pay-out's operator."));
        break;
    // Nothing is known about the order, so no row is added rather than a guess.
    case FindedPayment::CashOutOrder::NotRecorded:
        break;
    }
}

// The caption and the wording follow isSale, the choice of row follows the state; a check without
// a record adds no row.
void PaymentTooltip::addFiscalCheck(const FiscalCheckOutcome &check)
{
    const bool sale = check.isSale;
    const QString caption = sale ? tr("Fiscal check") : tr("Return check");
    switch (check.state) {
    case FiscalCheckOutcome::NoRecord:
        return;
    case FiscalCheckOutcome::UnderWay:
        // The same row as for a document known to be printing, with the register fixed as the
        // printer, since this is a fiscal check.
        addPrinting(sale, true);
        return;
    case FiscalCheckOutcome::Unknown:
        addRow(caption,
               sale ? tr("May have been issued: the fiscal register did not confirm it. The register is asked again "
                         "before its next document and when the program starts; until then no fiscal copy is "
                         "offered. Look at the register's last document: if it is this payment's check, give it to "
                         "the customer.")
                    : tr("May have been issued: the fiscal register did not confirm it. The register is asked again "
                         "before its next document and when the program starts. Look at the register's last "
                         "document: if it is this payment's return check, give it to the customer."));
        return;
    case FiscalCheckOutcome::Unsettled:
        // A register that cannot tell its counter showed none.
        if (check.seenSession < 0 || check.seenReceipt < 0) {
            // %1 and %2 occur twice in the text. Each arg call replaces every occurrence of the
            // lowest number left, so two calls fill four places, and their order must match the
            // numbering in both texts.
            addRow(caption,
                   (sale ? tr("Not known: the register's receipt counter stood at %1 in session %2 before the close, "
                              "and the register cannot tell it now. Look at the register's receipts after No. %1 of "
                              "session %2 for this payment's amount; no fiscal copy is offered.")
                         : tr("Not known: the register's receipt counter stood at %1 in session %2 before the close, "
                              "and the register cannot tell it now. Look at the register's receipts after No. %1 of "
                              "session %2 for this payment's return."))
                       .arg(check.lastReceipt)
                       .arg(check.sessionNumber));
            return;
        }
        // With a counter of 41 in session 7 before the close and 43 in session 7 afterwards, the
        // text names both readings and sends the operator to the receipts after No. 41 of session
        // 7. The two readings alone do not tell whose receipts came in between.
        addRow(caption,
               (sale ? tr("Not known: the register's receipt counter stood at %1 in session %2 before the close and "
                          "at %3 in session %4 when the register answered again. Look at the register's receipts "
                          "after No. %1 of session %2 for this payment's amount; no fiscal copy is offered.")
                     : tr("Not known: the register's receipt counter stood at %1 in session %2 before the close and "
                          "at %3 in session %4 when the register answered again. Look at the register's receipts "
                          "after No. %1 of session %2 for this payment's return."))
                   .arg(check.lastReceipt)
                   .arg(check.sessionNumber)
                   .arg(check.seenReceipt)
                   .arg(check.seenSession));
        return;
    case FiscalCheckOutcome::NotIssued:
        addRow(caption, sale ? tr("Not issued, can be printed again: \"Receipt copy\" prints a fiscal copy.")
                             : tr("Not issued: the return is not registered on the fiscal register."));
        return;
    case FiscalCheckOutcome::Issued:
        // Here the seen values name the check itself: 43 and 7 give "receipt No. 43 of session 7".
        addRow(caption, tr("Issued: receipt No. %1 of session %2.").arg(check.seenReceipt).arg(check.seenSession));
        return;
    }
}

void PaymentTooltip::addPrinting(bool isSale, bool onFiscalRegister)
{
    // A return is captioned the same on either printer; a sale is a fiscal check on the register
    // and a plain receipt elsewhere.
    const QString caption = !isSale ? tr("Return check") : onFiscalRegister ? tr("Fiscal check") : tr("Receipt");
    addRow(caption, onFiscalRegister ? tr("Being printed now: the fiscal register has not finished it yet.")
                                     : tr("Being printed now: the receipt printer has not finished it yet."));
}

bool PaymentTooltip::printerTakesAnother(const FindedPayment &payment)
{
    // When the payment has a document of its own printing, the busy printer is put down to that
    // document and not counted as taken by another.
    return payment.busyPrinter != BusyPrinter::None && !payment.printing.isSet();
}

void PaymentTooltip::addPrinterBusy(BusyPrinter printer)
{
    // Any value but FiscalRegister is worded as the receipt printer, None included, so callers ask
    // printerTakesAnother first.
    addRow(tr("Printing"), printer == BusyPrinter::FiscalRegister
                               ? tr("The fiscal register is printing another document: printing is offered again "
                                    "once it is done.")
                               : tr("The receipt printer is printing another document: printing is offered again "
                                    "once it is done."));
}

void PaymentTooltip::setEncashment(qlonglong encashmentId)
{
    // With the ids at 0, paymentId() reports that no payment is shown, and a payment handed over
    // afterwards does not match them, so its buttons start unlocked.
    m_paymentId = 0;
    m_userId = 0;
    prepare(tr("Encashment No. %1").arg(encashmentId));
    const QSharedPointer<AbstractDb> db = Registry::database();
    Encashment encashment;
    // A failed read and an encashment that does not exist get different messages, so the operator
    // does not take a database error for a missing record. Both hide the print button, which may
    // still be visible with the previous print behind it.
    if (db && !db->readEncashmentInfo(int(encashmentId), true, encashment)) {
        showMessage(tr("The encashment's report could not be read from the database"));
        setButtonVisible(false);
        return;
    }
    if (encashment.ecId <= 0) {
        showMessage(tr("The encashment was not found"));
        setButtonVisible(false);
        return;
    }
    const int currency = frontPanelCurrency(db);
    auto *report = new QLabel(CashDocuments::encashmentText(encashment, currency), m_content);
    report->setObjectName(QStringLiteral("reportText"));
    report->setTextFormat(Qt::PlainText);
    report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The report goes below the still empty rows and the hidden action bar, which prepare has
    // already placed in this layout.
    m_content->layout()->addWidget(report);
    // The print is built from the same encashment and currency as the text on screen, so the two
    // agree.
    setPrint(CashDocuments::encashmentReport(encashment, currency));
}

void PaymentTooltip::setCashRefill(qlonglong cashRefillId)
{
    // Cleared for the same reason as in setEncashment: the number shown is not a payment's.
    m_paymentId = 0;
    m_userId = 0;
    prepare(tr("Cash-in No. %1").arg(cashRefillId));
    const QSharedPointer<AbstractDb> db = Registry::database();
    CashRefillInfo cashIn;
    // The two failures are kept apart as for an encashment, and the print button is offered only
    // after both tests have passed.
    if (db && !db->readCashRefillInfo(int(cashRefillId), cashIn)) {
        showMessage(tr("The cash-in could not be read from the database"));
        setButtonVisible(false);
        return;
    }
    if (cashIn.id <= 0) {
        showMessage(tr("The cash-in was not found"));
        setButtonVisible(false);
        return;
    }
    const int currency = frontPanelCurrency(db);
    addRow(tr("Date"), cashIn.postDate.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    addRow(tr("Brought by"), cashIn.inspector);
    addRow(tr("Operator"), PaymentNames::operatorName(db.data(), cashIn.userId));
    addRow(tr("Amount"), FrontPanelStyle::money(currency, cashIn.amount));
    setPrint(CashDocuments::cashInSlip(cashIn, currency));
}

// Locked buttons are listed too, in the order they were added. A failed payment that cannot be
// refunded gives retryButton, then duplicateButton.
QStringList PaymentTooltip::availableActions() const
{
    QStringList names;
    for (QPushButton *button : m_actionButtons)
        names << button->objectName();
    return names;
}

void PaymentTooltip::prepare(const QString &title)
{
    m_title->setText(title);
    // The list may hold only buttons of the new content, because availableActions and the locking
    // in addAction walk through it. m_actionTaken is left alone here: setPayment has already
    // decided on it.
    m_actionButtons.clear();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("tooltipContent"));
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // These rows must stay the first item of the content layout, since addRow fetches them by
    // position 0.
    auto *rows = new QFormLayout;
    rows->setLabelAlignment(Qt::AlignRight);
    rows->setHorizontalSpacing(16);
    rows->setVerticalSpacing(6);
    layout->addLayout(rows);
    m_actions = new QWidget(m_content);
    m_actions->setObjectName(QStringLiteral("tooltipActions"));
    auto *actionsLayout = new QHBoxLayout(m_actions);
    actionsLayout->setContentsMargins(0, 8, 0, 0);
    actionsLayout->setSpacing(8);
    actionsLayout->addStretch(1);
    // Hidden until addAction adds the first button, so content without actions shows no empty bar.
    m_actions->hide();
    layout->addWidget(m_actions);
    setContentWidget(m_content, false);
}

void PaymentTooltip::addRow(const QString &caption, const QString &value)
{
    // The cast is unchecked and relies on prepare having put the form layout first; another item
    // at position 0 would break every row.
    auto *rows = static_cast<QFormLayout *>(m_content->layout()->itemAt(0)->layout());
    auto *captionLabel = new QLabel(caption, m_content);
    captionLabel->setObjectName(QStringLiteral("detailCaption"));
    // QLabel guesses the format by default, so a stored value such as "<b>1</b>" would be rendered
    // as markup. Plain text shows it as it is, which matters for the value label below as well.
    captionLabel->setTextFormat(Qt::PlainText);
    auto *valueLabel = new QLabel(value, m_content);
    valueLabel->setObjectName(QStringLiteral("detailValue"));
    valueLabel->setTextFormat(Qt::PlainText);
    // The panel has a fixed width, so the longer explanations need to wrap.
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(captionLabel, valueLabel);
}

// The object name is what availableActions returns, and action is a pointer to the signal that a
// click emits.
void PaymentTooltip::addAction(const QString &objectName, const QString &text, Action action)
{
    auto *button = new QPushButton(text, m_actions);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    m_actions->layout()->addWidget(button);
    m_actions->show();
    m_actionButtons << button;
    // While an action taken earlier still runs on this payment, the button is created locked.
    button->setEnabled(!m_actionTaken);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The lock is set before the signal goes out: a directly connected owner may call
        // setPayment inside the emit, and that call reads the flag to decide whether the new
        // buttons start locked.
        m_actionTaken = true;
        for (QPushButton *each : qAsConst(m_actionButtons))
            each->setEnabled(false);
        // A call through the member pointer, with the ids as they are at the time of the click.
        emit(this->*action)(m_paymentId, m_userId);
    });
}

qlonglong PaymentTooltip::paymentId() const
{
    return m_paymentId;
}

int PaymentTooltip::userId() const
{
    return m_userId;
}

// The text is appended to the content below the rows, not as a row, so it is centred over the full
// width.
void PaymentTooltip::showMessage(const QString &text)
{
    auto *message = new QLabel(text, m_content);
    message->setObjectName(QStringLiteral("tooltipMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    m_content->layout()->addWidget(message);
}

void PaymentTooltip::setPrint(const PrintablePaymentReceipt &receipt)
{
    // Stored before the button is shown, so a click finds the new document and not the previous
    // one.
    m_print = receipt;
    setButtonText(tr("Print"));
    setButtonEnable(true);
    setButtonVisible(true);
}
