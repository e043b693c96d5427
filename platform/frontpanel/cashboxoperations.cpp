/*
 * Builds the cash-box form and carries out its operations through CashHandler, with figures read
 * from the database. refresh() is the hub: it sets the currency, box amount and period texts, lets
 * showOwedCash() word the debts and the encashment question, and ends in updateButtons(). A
 * cash-in is stored in one step, an encashment in two, askEncashment() and then
 * registerEncashment(). After storing, both refresh the form, emit balanceChanged() and read the
 * record back to build its print. The amounts and prints use m_currencyId, which only refresh()
 * sets.
 */
#include "cashboxoperations.h"

#include "cashdocuments.h"
#include "cashhandler.h"
#include "database_p.h"
#include "frontpanelstyle.h"
#include "reportsummary.h"

#include <common/openmatters.h>
#include <common/typedamount.h>
#include <common/utillity.h>
#include <forms/amountspinbox.h>
#include <forms/typedamountvalidator.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

QLineEdit *lineEdit(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton *actionButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CashBoxOperations::CashBoxOperations(QWidget *parent)
    : BaseWidget(parent)
{
    setFixedWidth(760);
    auto *title = new QLabel(tr("Cash box"), this);
    title->setObjectName(QStringLiteral("tooltipTitle"));
    headerStartLayout()->addWidget(title, 1);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cashBoxContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_amount = new QLabel(content);
    m_amount->setObjectName(QStringLiteral("cashBoxAmount"));
    layout->addWidget(m_amount);
    m_owed = new QLabel(content);
    m_owed->setObjectName(QStringLiteral("cashBoxOwed"));
    // The text carries names taken from the pay-outs; as plain text they are shown letter for
    // letter and never read as markup.
    m_owed->setTextFormat(Qt::PlainText);
    m_owed->setWordWrap(true);
    m_owed->hide();
    layout->addWidget(m_owed);
    m_period = new QLabel(content);
    m_period->setObjectName(QStringLiteral("cashBoxPeriod"));
    layout->addWidget(m_period);
    m_periodFigures = new QLabel(content);
    m_periodFigures->setObjectName(QStringLiteral("cashBoxFigures"));
    m_periodFigures->setTextFormat(Qt::PlainText);
    layout->addWidget(m_periodFigures);

    // Cash-in.
    layout->addWidget(sectionTitle(tr("Cash-in"), content));
    auto *cashIn = new QWidget(content);
    auto *cashInLayout = new QHBoxLayout(cashIn);
    cashInLayout->setContentsMargins(0, 0, 0, 0);
    m_cashInAmount = new AmountSpinBox(cashIn);
    m_cashInAmount->setObjectName(QStringLiteral("cashInAmount"));
    // Zero is within the range, so the field accepts it; updateButtons() is what keeps a cash-in
    // of zero from being registered.
    m_cashInAmount->setRange(0, TypedAmount::largest());
    // The field starts empty instead of at 0, so the placeholder shows and the operator has
    // nothing to delete first.
    m_cashInAmount->showNothing();
    m_cashInAmount->setPlaceholderText(tr("Amount"));
    m_cashInAmount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cashInInspector = lineEdit(QStringLiteral("cashInInspector"), tr("Brought by (name)"), cashIn);
    m_cashInButton = actionButton(QStringLiteral("cashInButton"), tr("Register cash-in"), cashIn);
    cashInLayout->addWidget(m_cashInAmount);
    cashInLayout->addWidget(m_cashInInspector, 1);
    cashInLayout->addWidget(m_cashInButton);
    layout->addWidget(cashIn);
    m_cashInRefusal = new QLabel(content);
    m_cashInRefusal->setObjectName(QStringLiteral("cashInRefusal"));
    m_cashInRefusal->setTextFormat(Qt::PlainText);
    m_cashInRefusal->setWordWrap(true);
    m_cashInRefusal->hide();
    layout->addWidget(m_cashInRefusal);

    // Encashment, confirmed on a second row.
    layout->addWidget(sectionTitle(tr("Encashment"), content));
    auto *encashment = new QWidget(content);
    auto *encashmentLayout = new QHBoxLayout(encashment);
    encashmentLayout->setContentsMargins(0, 0, 0, 0);
    m_encashmentInspector = lineEdit(QStringLiteral("encashmentInspector"), tr("Taken by (name)"), encashment);
    m_encashmentButton = actionButton(QStringLiteral("encashmentButton"), tr("Encashment"), encashment);
    encashmentLayout->addWidget(m_encashmentInspector, 1);
    encashmentLayout->addWidget(m_encashmentButton);
    layout->addWidget(encashment);

    // This row stays hidden until askEncashment() shows it. Its visibility is also the form's only
    // record that a confirmation is pending: updateButtons() reads it to lock the first encashment
    // button.
    m_encashmentConfirm = new QWidget(content);
    m_encashmentConfirm->setObjectName(QStringLiteral("encashmentConfirm"));
    auto *confirmLayout = new QHBoxLayout(m_encashmentConfirm);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    m_encashmentQuestion = new QLabel(m_encashmentConfirm);
    m_encashmentQuestion->setObjectName(QStringLiteral("encashmentQuestion"));
    m_encashmentQuestion->setWordWrap(true);
    m_confirmEncashment =
        actionButton(QStringLiteral("confirmEncashmentButton"), tr("Confirm encashment"), m_encashmentConfirm);
    auto *cancel = actionButton(QStringLiteral("cancelEncashmentButton"), tr("Cancel"), m_encashmentConfirm);
    confirmLayout->addWidget(m_encashmentQuestion, 1);
    confirmLayout->addWidget(cancel);
    confirmLayout->addWidget(m_confirmEncashment);
    m_encashmentConfirm->hide();
    layout->addWidget(m_encashmentConfirm);

    m_message = new QLabel(content);
    m_message->setObjectName(QStringLiteral("cashBoxMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    setContentWidget(content, false);

    // The form uses two of the base widget's buttons: the main one prints the period report, the
    // left one only passes on the wish for the cash flow report as a signal.
    setRightButtonVisible(false);
    setLeftButtonText(tr("Cash flow report"));
    setButtonText(tr("Print period report"));

    // Each edit of a field decides the buttons anew, which is also what unlocks the cash-in button
    // after a cash-in that could not be stored.
    connect(m_cashInAmount, &AmountSpinBox::inputChanged, this, &CashBoxOperations::updateButtons);
    connect(m_cashInInspector, &QLineEdit::textChanged, this, &CashBoxOperations::updateButtons);
    connect(m_encashmentInspector, &QLineEdit::textChanged, this, &CashBoxOperations::updateButtons);
    connect(m_cashInButton, &QPushButton::clicked, this, &CashBoxOperations::registerCashIn);
    connect(m_encashmentButton, &QPushButton::clicked, this, &CashBoxOperations::askEncashment);
    connect(m_confirmEncashment, &QPushButton::clicked, this, &CashBoxOperations::registerEncashment);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Hidden first, because updateButtons() looks at this row to decide whether the encashment
        // button may be pressed again.
        m_encashmentConfirm->hide();
        updateButtons();
    });
    connect(this, &BaseWidget::buttonClicked, this, &CashBoxOperations::printPeriodReport);
    connect(this, &BaseWidget::leftButtonClicked, this, &CashBoxOperations::showCashReport);
    connect(this, &BaseWidget::closeButtonClicked, this, &CashBoxOperations::hideForm);

    FrontPanelStyle::apply(this);
    // Comes last: it fills the labels and ends in updateButtons(), which touches the fields and
    // buttons created above. It also replaces the initial currency of -1.
    refresh();
}

CashBoxOperations::~CashBoxOperations() = default;

void CashBoxOperations::refresh()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // Read before any amount is formatted, since the money() calls below and in showOwedCash() use
    // it.
    m_currencyId = frontPanelCurrency(db);
    Encashment period;
    // Without a database the read is skipped and counts as failed. The box and the period are read
    // apart, so one can fail while the other is still shown.
    const bool periodRead = db && db->readEncashmentInfoForCurrentState(true, period);
    double inBox = 0;
    const bool inBoxRead = db && db->readAmountInCashBox(inBox);
    m_amount->setText(inBoxRead ? tr("In the cash box: %1").arg(FrontPanelStyle::money(m_currencyId, inBox))
                                : tr("In the cash box: could not be read from the database"));
    FrontPanelStyle::markUnread(m_amount, !inBoxRead);
    // Called before the early return below, so the debts and the encashment question are up to
    // date even when the period could not be read. inBox is still 0 after a failed read, which is
    // why the flag goes along with it.
    showOwedCash(OpenMatters::readPayOuts(db.data()), inBoxRead, inBox);

    const int lastEncashment = CashHandler::instance()->lastEncashmentId();
    m_period->setText(periodRead && period.startDate.isValid()
                          ? tr("Open period since %1").arg(period.startDate.toString(QStringLiteral("dd.MM.yyyy HH:mm")))
                          : tr("Open period"));
    if (lastEncashment > 0)
        m_period->setText(m_period->text() + tr(" (after encashment No. %1)").arg(lastEncashment));

    // The old figures are replaced by the failure text, so that figures of an earlier refresh are
    // not taken for the present ones. The buttons still have to be updated before leaving.
    if (!periodRead) {
        m_periodFigures->setText(tr("The cash movements of this period could not be read from the database"));
        updateButtons();
        return;
    }
    QStringList figures;
    // Only the movements of the period's own user are listed by kind; those of the others appear
    // below as one sum.
    const QList<StatisticItem> items = period.statistic.items(period.userId);
    for (const StatisticItem &item : items) {
        figures << tr("%1: %2 for %3")
                       .arg(ReportSummary::cashKindCaption(item.type))
                       .arg(item.count)
                       .arg(FrontPanelStyle::money(m_currencyId, item.amount));
    }
    if (figures.isEmpty())
        figures << tr("No cash movements of yours in this period");
    figures << tr("Commission: %1").arg(FrontPanelStyle::money(m_currencyId, period.commission));
    // The sum is a double, so it is compared with zero within a tiny tolerance: 0 or a rounding
    // remainder such as 1e-13 leaves the line out, while 0.01 shows it.
    if (!qFuzzyIsNull(period.otherUsersAmount))
        figures << tr("Other operators: %1").arg(FrontPanelStyle::money(m_currencyId, period.otherUsersAmount));
    m_periodFigures->setText(figures.join(QLatin1Char('\n')));
    updateButtons();
}

void CashBoxOperations::showOwedCash(const OpenMatters &matters, bool inBoxRead, double inBox)
{
    // The question is built in step with the label: it starts with the amount, or with the remark
    // that it is unknown, and gains the warning about owed cash below.
    QString question = inBoxRead ? tr("Take all the cash, %1, out of the box?")
                                       .arg(FrontPanelStyle::money(m_currencyId, inBox))
                                 : tr("Take all the cash out of the box? How much it holds could not be read from "
                                      "the database.");
    // When the pay-outs could not be read, the form says so instead of showing no debt. The same
    // sentence joins the question, so the operator sees it before confirming; the encashment
    // itself is not blocked.
    if (!matters.isCashRead()) {
        m_owed->setText(tr("Whether cash in the box is owed to pay-outs paid by the gateway could not be read from "
                           "the database."));
        m_owed->show();
        m_encashmentQuestion->setText(question + QLatin1Char(' ') + m_owed->text());
        return;
    }
    // The debts are summed in whole cents and turned back into a currency amount only for display.
    const auto money = [this](qint64 cents) { return FrontPanelStyle::money(m_currencyId, Utillity::fromCents(cents)); };
    QStringList owed;
    // Cash surely owed and cash perhaps owed get separate sentences, each with its sum and the
    // pay-outs it belongs to. Either can appear without the other.
    if (!matters.cashNotHandedOut.isEmpty())
        owed << tr("Owed to pay-outs paid by the gateway and not handed out yet: %1 (%2).")
                    .arg(money(matters.owedCents()), matters.names(matters.cashNotHandedOut));
    if (!matters.cashMayBeOwed.isEmpty())
        owed << tr("May be owed to pay-outs sent and not confirmed by the gateway yet: %1 (%2).")
                    .arg(money(matters.mayBeOwedCents()), matters.names(matters.cashMayBeOwed));
    // Compared in integer cents, free of floating-point remainders. With 50000 cents reserved and
    // 30000 in the box, 20000 are lacking and the line below appears; with 30000 reserved the
    // result is 0 and it does not. If the box was not read, inBox is no real figure, so the flag
    // is checked as well.
    const qint64 lacking = matters.reservedCents() - Utillity::toCents(inBox);
    if (!owed.isEmpty() && inBoxRead && lacking > 0)
        owed << tr("The box lacks %1 for them: cash in before handing them out.").arg(money(lacking));
    m_owed->setText(owed.join(QLatin1Char(' ')));
    // With no debts the label is emptied and hidden, which also clears what an earlier refresh had
    // shown.
    m_owed->setVisible(!owed.isEmpty());
    if (!owed.isEmpty())
        question += QLatin1Char(' ') + matters.owedCashText(m_currencyId) + QLatin1Char(' ')
                    + tr("After the encashment they can be handed out only once that cash has been brought in "
                         "again.");
    m_encashmentQuestion->setText(question);
}

void CashBoxOperations::updateButtons()
{
    // The refusal text is empty when there is nothing to object to, and then its line disappears.
    const QString refusal = TypedAmountValidator::refusal(m_cashInAmount->text());
    m_cashInRefusal->setText(refusal);
    m_cashInRefusal->setVisible(!refusal.isEmpty());
    // A cash-in needs an acceptable amount of at least one cent and a name that is more than
    // spaces. An entered 0 is acceptable to the field but gives 0 cents, so the button stays off.
    m_cashInButton->setEnabled(m_cashInAmount->hasAcceptableInput() && Utillity::toCents(enteredAmount()) > 0
                               && !m_cashInInspector->text().trimmed().isEmpty());
    // Asks whether the row would be visible once the form is, not whether it is on screen now. The
    // answer therefore stays right while the form itself is hidden, as it is during construction.
    m_encashmentButton->setEnabled(!m_encashmentInspector->text().trimmed().isEmpty()
                                   && !m_encashmentConfirm->isVisibleTo(this));
}

void CashBoxOperations::registerCashIn()
{
    // Locked until the amount is typed again: a double click stores once.
    m_cashInButton->setEnabled(false);
    CashHandler *cash = CashHandler::instance();
    const int id = cash->registerCashIn(enteredAmount(), m_cashInInspector->text());
    // An id of 0 or less means nothing was stored. Both fields keep their contents, so the
    // operator can correct them and try again.
    if (id <= 0) {
        showMessage(cash->lastError(), true);
        emit showError(cash->lastError());
        return;
    }
    // Emptied only after a successful store. The focus returns to the amount, ready for the next
    // cash-in.
    m_cashInAmount->showNothing();
    m_cashInInspector->clear();
    m_cashInAmount->setFocus(Qt::OtherFocusReason);
    showMessage(tr("Cash-in No. %1 stored").arg(id), false);
    // Refreshed before the signal, so this form already shows the new state when the owner reacts
    // to balanceChanged().
    refresh();
    emit balanceChanged();
    const QSharedPointer<AbstractDb> db = Registry::database();
    CashRefillInfo cashIn;
    // The slip is made from the stored record, not from the fields, which are empty by now. The id
    // is compared too, so that a read yielding some other record does not get printed.
    if (db && db->readCashRefillInfo(id, cashIn) && cashIn.id == id) {
        emit needPrint(CashDocuments::cashInSlip(cashIn, m_currencyId));
        return;
    }
    const QString notPrinted =
        tr("Cash-in No. %1 is stored, but its slip is not printed: the cash-in could not be read from the database.")
            .arg(id);
    // Replaces the success message set above. The text says first that the cash-in is stored, so
    // that the operator does not enter it a second time because the slip is missing.
    showMessage(notPrinted, true);
    emit showError(notPrinted);
}

void CashBoxOperations::askEncashment()
{
    // Asked on what the box holds and owes now.
    refresh();
    // The row is shown before the last updateButtons(), which then locks the encashment button;
    // the call inside refresh() ran before the row was shown. The confirm button has to be enabled
    // before it gets the focus, because a disabled widget cannot take it and registerEncashment()
    // leaves the button disabled.
    m_encashmentConfirm->show();
    m_confirmEncashment->setEnabled(true);
    m_confirmEncashment->setFocus(Qt::OtherFocusReason);
    updateButtons();
}

void CashBoxOperations::selectNext(bool onlyFocus)
{
    QWidget *focused = focusWidget();
    // A call that only sets the focus, or one made while no field has it, is left to the base
    // widget.
    if (onlyFocus || !focused) {
        BaseWidget::selectNext(onlyFocus);
        return;
    }
    if (focused == m_cashInAmount || focused == m_cashInInspector) {
        // The button's state stands for "this row is complete". If it is off, Enter moves to the
        // row's other field: with an amount but no name it goes to the name, and from the name it
        // goes back to the amount.
        if (m_cashInButton->isEnabled())
            registerCashIn();
        else if (focused == m_cashInAmount)
            m_cashInInspector->setFocus(Qt::OtherFocusReason);
        else
            m_cashInAmount->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (focused == m_encashmentInspector) {
        // Enter here only opens the question. With no name, or with the question already open, the
        // button is off and Enter does nothing.
        if (m_encashmentButton->isEnabled())
            askEncashment();
        return;
    }
    BaseWidget::selectNext(onlyFocus);
}

void CashBoxOperations::registerEncashment()
{
    // Locked and hidden before storing, so a second click cannot register another encashment. Only
    // askEncashment() enables the button again.
    m_confirmEncashment->setEnabled(false);
    m_encashmentConfirm->hide();
    CashHandler *cash = CashHandler::instance();
    const int id = cash->registerEncashment(m_encashmentInspector->text());
    if (id <= 0) {
        // The row is hidden now and the name is kept, so this makes the encashment button
        // available for another try.
        updateButtons();
        showMessage(cash->lastError(), true);
        emit showError(cash->lastError());
        return;
    }
    m_encashmentInspector->clear();
    showMessage(tr("Encashment No. %1 stored").arg(id), false);
    refresh();
    emit balanceChanged();
    const QSharedPointer<AbstractDb> db = Registry::database();
    Encashment encashment;
    // As with the cash-in, the report is built from the record read back under its number; if that
    // fails, the encashment remains stored and only the print is missing.
    if (db && db->readEncashmentInfo(id, true, encashment) && encashment.ecId == id) {
        emit needPrint(CashDocuments::encashmentReport(encashment, m_currencyId));
        return;
    }
    const QString notPrinted = tr("Encashment No. %1 is stored, but its report is not printed: the cash movements "
                                  "of its period could not be read from the database.")
                                   .arg(id);
    showMessage(notPrinted, true);
    emit showError(notPrinted);
}

void CashBoxOperations::printPeriodReport()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db) {
        emit showError(tr("The database is not available"));
        return;
    }
    // The report says what the box holds: never a figure nobody read.
    double inBox = 0;
    // The read serves as a check: the value itself is not passed on, and the report takes its sum
    // from the period's own amount.
    if (!db->readAmountInCashBox(inBox)) {
        emit showError(tr("The report is not printed: how much cash the box holds could not be read from the "
                          "database."));
        return;
    }
    Encashment period;
    if (!db->readEncashmentInfoForCurrentState(true, period)) {
        emit showError(tr("The report is not printed: the cash movements of this period could not be read from the "
                          "database."));
        return;
    }
    // A period without an encashment number is printed as a cash box report; CashDocuments chooses
    // the wording by that number.
    emit needPrint(CashDocuments::encashmentReport(period, m_currencyId));
}

void CashBoxOperations::showMessage(const QString &text, bool isError)
{
    m_message->setText(text);
    // Style rules that depend on a property are not applied again when it changes, so the label is
    // repolished after the property is set; otherwise it would keep the look of the previous
    // message.
    m_message->setProperty("error", isError);
    FrontPanelStyle::repolish(m_message);
    m_message->show();
}

double CashBoxOperations::enteredAmount() const
{
    // Both the check in updateButtons() and the sum given to CashHandler come from here, so the
    // amount checked is worked out the same way as the amount stored.
    return m_cashInAmount->typedAmount(nullptr);
}
