/*
 * Edits two linked amounts and shows their difference as the commission. An operator's edit
 * arrives through valueEdited() or textEdited(), is recorded by takeEdit() and goes out as
 * amountChanged() or toPayChanged(); setAmount() and setToPay() write figures with the editor's
 * signals blocked, so that these do not pass for edits. Each side remembers the text typed last,
 * whether it is blank and whether a report is due, and m_typed points to the side edited last.
 * While m_waitingFor holds a reason no amount is reported; when it is cleared, the side that kept
 * its text goes through follow().
 */
#include "commissioncalculatorview.h"

#include "amountspinbox.h"
#include "doublespinboxfieldsview.h"

#include <common/utillity.h>

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CommissionCalculatorView::CommissionCalculatorView(bool showCommission, QWidget* parent)
    : AbstractCommissionCalculatorView(parent)
{
    setObjectName(QStringLiteral("CommissionCalculatorView"));
    m_amount.view = new DoubleSpinBoxFieldsView(this);
    m_amount.view->setObjectName(QStringLiteral("amountView"));
    m_amount.view->setCaption(tr("Amount with commission"));
    m_toPay.view = new DoubleSpinBoxFieldsView(this);
    m_toPay.view->setObjectName(QStringLiteral("toPayView"));
    m_toPay.view->setCaption(tr("Amount to pay"));
    m_commissionLabel = new QLabel(this);
    m_commissionLabel->setObjectName(QStringLiteral("commissionLabel"));
    m_commissionLabel->setVisible(showCommission);

    auto* editors = new QHBoxLayout;
    editors->setSpacing(20);
    editors->addWidget(m_amount.view, 1, Qt::AlignTop);
    editors->addWidget(m_toPay.view, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(editors);
    layout->addWidget(m_commissionLabel);

    // The setters block the editors' signals: these are the operator's.
    for (Side* side : {&m_amount, &m_toPay}) {
        connect(side->editor(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, side](double value) { valueEdited(*side, value); });
        connect(side->view, &DoubleSpinBoxFieldsView::inputChanged, this, [this, side] {
            textEdited(*side);
            emit inputChanged();
        });
    }
    // No edit has come yet, so without this call the label would start empty.
    updateCommission();
}

CommissionCalculatorView::~CommissionCalculatorView() = default;

AmountSpinBox* CommissionCalculatorView::Side::editor() const
{
    // The cast is unchecked: it relies on the view's spin box being an AmountSpinBox.
    return static_cast<AmountSpinBox*>(view->doubleSpinBox());
}

bool CommissionCalculatorView::Side::showsTyped() const
{
    const QString shown = editor()->text();
    if (shown == typedText)
        return true;
    bool shownIsAmount = false;
    bool typedIsAmount = false;
    const double shownAmount = Utillity::readTypedAmount(shown, &shownIsAmount);
    const double typedAmount = Utillity::readTypedAmount(typedText, &typedIsAmount);
    // Texts that differ still match when both read as amounts of the same number of cents, so a
    // typed amount that was only reformatted counts as still shown.
    return shownIsAmount && typedIsAmount && Utillity::toCents(shownAmount) == Utillity::toCents(typedAmount);
}

CommissionCalculatorView::Side& CommissionCalculatorView::otherSide(const Side& side)
{
    // Compares addresses, so the argument must be one of the two members: for a copy of m_amount
    // this would return m_amount itself.
    return &side == &m_amount ? m_toPay : m_amount;
}

void CommissionCalculatorView::valueEdited(Side& side, double value)
{
    // The text change that follows tells the rest.
    if (isWaiting())
        return;
    // This editor is the one typed in before the scheme answers with the
    // other's range and counterpart.
    takeEdit(side);
    // Cleared here so that the text change that follows does not report the same amount again:
    // textEdited() calls follow() only while a report is due or the text is not acceptable.
    side.reportDue = false;
    updateCommission();
    if (&side == &m_amount)
        emit amountChanged(value);
    else
        emit toPayChanged(value);
}

void CommissionCalculatorView::takeEdit(Side& side)
{
    m_typed = &side;
    side.typedText = side.editor()->text();
    // Typing fills a blank side, so its range is withheld from here on only if the form is still
    // waiting.
    if (side.blank) {
        side.blank = false;
        side.view->setRangeWithheld(isWaiting());
    }
}

void CommissionCalculatorView::textEdited(Side& side)
{
    takeEdit(side);
    // An amount taken came with the value's change; a text taken before
    // with another value, or none, comes here.
    if (side.reportDue || !side.editor()->hasAcceptableInput())
        follow(side);
    updateCommission();
}

// Either reports the side's amount or, during a wait or with an unacceptable text, empties the
// other editor and leaves the report due.
void CommissionCalculatorView::follow(Side& side)
{
    if (isWaiting() || !side.editor()->hasAcceptableInput()) {
        // No amount the form would take: the other editor shows no
        // counterpart until there is one.
        side.reportDue = true;
        blank(otherSide(side));
        return;
    }
    report(side);
}

void CommissionCalculatorView::showFigure(Side& side, double amount)
{
    {
        const QSignalBlocker blocker(side.editor());
        side.editor()->showAmount(amount);
    }
    // A figure larger than any text holds is not shown either.
    const bool nothing = side.editor()->text().isEmpty();
    if (nothing != side.blank) {
        side.blank = nothing;
        // A side that turns blank gets a report due; one that is filled again keeps the flag it
        // had, since only valueEdited() and report() clear it.
        side.reportDue = side.reportDue || nothing;
        side.view->setRangeWithheld(nothing, m_waitingFor);
    }
    side.view->updateMessage();
    updateCommission();
    emit inputChanged();
}

void CommissionCalculatorView::blank(Side& side)
{
    {
        const QSignalBlocker blocker(side.editor());
        side.editor()->showNothing();
    }
    side.blank = true;
    // With the report due, the next acceptable text typed here is reported by textEdited() even if
    // the spin box signals no change of value.
    side.reportDue = true;
    side.view->setRangeWithheld(true, m_waitingFor);
}

void CommissionCalculatorView::report(Side& side)
{
    // Cleared before the signal, because a slot may call a setter that makes a report due again,
    // and clearing afterwards would lose that.
    side.reportDue = false;
    const double amount = side.editor()->value();
    if (&side == &m_amount)
        emit amountChanged(amount);
    else
        emit toPayChanged(amount);
}

void CommissionCalculatorView::setAmount(double amount)
{
    showFigure(m_amount, amount);
}

double CommissionCalculatorView::amount() const { return amountSpinBox()->value(); }

void CommissionCalculatorView::setAmountRange(double minimum, double maximum)
{
    bool typedTaken = false;
    {
        // The block keeps a value change caused by the new range from passing for an edit; the
        // outcome comes back as typedTaken and is handled in rangeChanged().
        const QSignalBlocker blocker(amountSpinBox());
        typedTaken = amountEditor()->setAmountRange(minimum, maximum);
    }
    rangeChanged(m_amount, typedTaken);
}

// Unless the editor took a typed text, only the side edited last can empty the other one: a figure
// written by a setter and refused by its new range leaves the counterpart alone.
void CommissionCalculatorView::rangeChanged(Side& side, bool typedTaken)
{
    side.view->updateMessage();
    // An amount typed out of the old range and in the new one is the amount
    // now: its counterpart follows; one the new range refuses has none.
    if (typedTaken || (&side == m_typed && !side.blank && !side.editor()->hasAcceptableInput()))
        follow(side);
    updateCommission();
    emit inputChanged();
}

void CommissionCalculatorView::setToPay(double toPay)
{
    showFigure(m_toPay, toPay);
}

double CommissionCalculatorView::toPay() const { return toPaySpinBox()->value(); }

void CommissionCalculatorView::setToPayRange(double minimum, double maximum)
{
    bool typedTaken = false;
    {
        const QSignalBlocker blocker(toPaySpinBox());
        typedTaken = toPayEditor()->setAmountRange(minimum, maximum);
    }
    rangeChanged(m_toPay, typedTaken);
}

double CommissionCalculatorView::totalAmount() const { return amount(); }

// An amount of 102.50 with 100.00 to pay gives 2.50. The editors' values are used as they are,
// also when blank or during a wait; only the label checks for that.
double CommissionCalculatorView::commission() const { return amount() - toPay(); }

void CommissionCalculatorView::finishSetup()
{
    amountSpinBox()->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the first digit typed replaces the amount shown.
    amountSpinBox()->selectAll();
}

void CommissionCalculatorView::setProviderAmountText(const QString& text)
{
    m_amount.view->setDescription(text, QString());
}

void CommissionCalculatorView::setProviderToPayText(const QString& text)
{
    m_toPay.view->setDescription(text, QString());
}

bool CommissionCalculatorView::hasAcceptableInput() const
{
    return m_amount.view->hasAcceptableInput() && m_toPay.view->hasAcceptableInput();
}

void CommissionCalculatorView::setWaitingFor(const QString& reason)
{
    const bool waited = isWaiting();
    m_waitingFor = reason;
    if (isWaiting()) {
        // The text typed last survives the start of a wait only if its editor is not blank and
        // still shows it. If a setter has put another figure there, kept is null and both editors
        // are emptied.
        Side* kept = m_typed && !m_typed->blank && m_typed->showsTyped() ? m_typed : nullptr;
        for (Side* side : {&m_amount, &m_toPay}) {
            if (side != kept)
                blank(*side);
        }
        if (kept) {
            // A due report sends a text change made during the wait to follow(). The blanked side
            // has one too, so typing there empties this editor and at most one keeps its text.
            kept->reportDue = true;
            kept->view->setRangeWithheld(true);
        }
    } else if (waited) {
        for (Side* side : {&m_amount, &m_toPay})
            side->view->setRangeWithheld(side->blank);
        // At most one editor kept its text while the figures waited.
        Side& kept = m_amount.blank ? m_toPay : m_amount;
        if (!kept.blank)
            follow(kept);
    }
    updateCommission();
    emit inputChanged();
}

bool CommissionCalculatorView::isWaiting() const
{
    return !m_waitingFor.isEmpty();
}

bool CommissionCalculatorView::showsNothing() const
{
    // One editor that kept its text through a wait is enough to make this false.
    return m_amount.blank && m_toPay.blank;
}

QDoubleSpinBox* CommissionCalculatorView::amountSpinBox() const { return m_amount.view->doubleSpinBox(); }
QDoubleSpinBox* CommissionCalculatorView::toPaySpinBox() const { return m_toPay.view->doubleSpinBox(); }
QString CommissionCalculatorView::commissionText() const { return m_commissionLabel->text(); }

AmountSpinBox* CommissionCalculatorView::amountEditor() const
{
    return m_amount.editor();
}

AmountSpinBox* CommissionCalculatorView::toPayEditor() const
{
    return m_toPay.editor();
}

// blank() does not call this itself, so the methods that lead to it do so afterwards.
void CommissionCalculatorView::updateCommission()
{
    // The figures as shown, only while both are amounts the form takes.
    m_commissionLabel->setText(hasAcceptableInput() && !isWaiting()
                                   ? tr("Commission: %1").arg(Utillity::toAmountText(amount() - toPay()))
                                   : tr("Commission: —"));
}
