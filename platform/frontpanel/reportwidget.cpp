/*
 * Shows one of two reports, payments or cash movements, for a chosen period as a table with a
 * column of totals beside it. The mode and the two date fields are the whole input: whatever
 * changes them calls reload, which reads the database again and fills both the table and the
 * totals. The rows read are kept in m_payments or m_operations, and a table row's number is its
 * position in that list, so a click or Enter can find the record behind it. The table must
 * therefore never be sorted or have rows moved on its own. Opening a record or closing the report
 * is only signalled; the receiver does it.
 */
#include "reportwidget.h"

#include "database_p.h"
#include "elidedlabel.h"
#include "frontpanelstyle.h"
#include "paymentstateview.h"
#include "reportsummary.h"
#include "rowheightsinview.h"

#include <common/clock.h>
#include <common/utillity.h>

#include <QButtonGroup>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Makes a cell that can be selected but not edited, since the editable flag is left out. The table
// owns the item once setItem has taken it.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(int(alignment));
    return item;
}

const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// Draws its column on one line whatever the table wraps, elided where it
// does not fit: an account number has no words to part at.
class OneLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the wrapping flag is taken off; everything else stays as the view and the base class
    // set it. The text then keeps to one line and the table's elide mode shortens it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::WrapText;
    }
};

// A text that may be elided in its column keeps its whole value at hand.
QTableWidgetItem *wholeInToolTip(QTableWidgetItem *item)
{
    // The tool tip is a copy of the text at this moment, so the text must be final when the item
    // is passed in.
    item->setToolTip(item->text());
    return item;
}

} // namespace

ReportWidget::ReportWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ReportWidget"));

    // Header: back, title, the two reports, the period.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("reportHeader"));
    m_back = new QPushButton(header);
    m_back->setObjectName(QStringLiteral("closeReportButton"));
    m_back->setCursor(Qt::PointingHandCursor);
    // The checked tab names the report too: in a narrow window the title
    // gives way, whole in its tool tip, and the buttons and the period keep
    // their words.
    m_title = new ElidedLabel(QString(), header);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_paymentsTab = new QPushButton(header);
    m_paymentsTab->setObjectName(QStringLiteral("paymentsTab"));
    m_cashTab = new QPushButton(header);
    m_cashTab->setObjectName(QStringLiteral("cashTab"));
    // A button group is exclusive by default: checking one tab unchecks the other, and a click on
    // the checked tab leaves it checked.
    auto *tabs = new QButtonGroup(this);
    for (QPushButton *tab : {m_paymentsTab, m_cashTab}) {
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addButton(tab);
    }
    m_from = new QDateEdit(header);
    m_from->setObjectName(QStringLiteral("periodFrom"));
    m_to = new QDateEdit(header);
    m_to->setObjectName(QStringLiteral("periodTo"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Both fields start at today, so the period is valid before prepareToShow or setPeriod is
        // called.
        edit->setDate(Clock::today());
    }
    m_show = new QPushButton(header);
    m_show->setObjectName(QStringLiteral("showReportButton"));
    m_show->setCursor(Qt::PointingHandCursor);
    m_fromLabel = new QLabel(header);
    m_toLabel = new QLabel(header);

    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 8, 10, 8);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(m_back);
    headerLayout->addWidget(m_title);
    headerLayout->addSpacing(16);
    headerLayout->addWidget(m_paymentsTab);
    headerLayout->addWidget(m_cashTab);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_fromLabel);
    headerLayout->addWidget(m_from);
    headerLayout->addWidget(m_toLabel);
    headerLayout->addWidget(m_to);
    headerLayout->addWidget(m_show);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setCursor(Qt::PointingHandCursor);
    // A state or a provider too long for its column goes on over more lines
    // of its row, each row as tall as it needs as it comes into view; an
    // account, which has no words to part at, is elided, whole in its tool
    // tip.
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(true);
    new RowHeightsInView(m_table);
    // The delegate is tied to the column number, not to the account: column 3 holds the amount in
    // the cash report and is kept to one line there too. The view does not take ownership of a
    // delegate, so the table is also its parent.
    m_table->setItemDelegateForColumn(3, new OneLineDelegate(m_table));

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("reportTotals"));
    // Provider names go into this text. As plain text, a name with angle brackets or an ampersand
    // is shown as written and not read as markup.
    m_totals->setTextFormat(Qt::PlainText);
    m_totals->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_totals->setFixedWidth(300);
    m_totals->setWordWrap(true);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 0, 10, 10);
    body->setSpacing(12);
    body->addWidget(m_table, 1);
    body->addWidget(m_totals);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(header);
    layout->addLayout(body, 1);

    connect(m_back, &QPushButton::clicked, this, &ReportWidget::closeReport);
    connect(m_show, &QPushButton::clicked, this, &ReportWidget::reload);
    // The mode is set first because reload chooses what to read by it. Until reload has run, the
    // table and the stored rows still belong to the other report, so the two calls must stay
    // together. Clicking the tab already checked simply reads the report again.
    connect(m_paymentsTab, &QPushButton::clicked, this, [this] {
        setMode(PaymentsReport);
        reload();
    });
    connect(m_cashTab, &QPushButton::clicked, this, [this] {
        setMode(CashReport);
        reload();
    });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { onRowClicked(row); });

    FrontPanelStyle::apply(this);
    // Gives the buttons, labels and title their first texts and checks the tab of the initial
    // mode. It does not read the database; the first rows come with prepareToShow or another call
    // that reloads.
    retranslate();
}

ReportWidget::~ReportWidget() = default;

// The mode goes first because setPeriod ends with a reload. In this order the database is read
// once, for the right report.
void ReportWidget::prepareToShow(ReportWidget::ReportMode mode)
{
    setMode(mode);
    setPeriod(Clock::today(), Clock::today());
}

ReportWidget::ReportMode ReportWidget::mode() const
{
    return m_mode;
}

// Accepts the dates in either order: the 10th and the 3rd give a period from the 3rd to the 10th.
// It always reloads, even when the dates are the same as before.
void ReportWidget::setPeriod(const QDate &from, const QDate &to)
{
    m_from->setDate(qMin(from, to));
    m_to->setDate(qMax(from, to));
    reload();
}

QDate ReportWidget::periodFrom() const
{
    return m_from->date();
}

QDate ReportWidget::periodTo() const
{
    return m_to->date();
}

// The rows as the table shows them, with card numbers already masked. The list is empty while the
// cash report is shown and after a failed read.
FindedPaymentList ReportWidget::payments() const
{
    return m_payments;
}

// Empty while the payments report is shown and after a failed read.
QList<CashOperation> ReportWidget::cashOperations() const
{
    return m_operations;
}

QTableWidget *ReportWidget::table() const
{
    return m_table;
}

void ReportWidget::reload()
{
    // The user can set the fields the wrong way round. They are swapped, not refused: from the
    // 20th to the 5th becomes from the 5th to the 20th, and the fields show the period really
    // read. The earlier date is saved first because the next line overwrites it.
    if (m_from->date() > m_to->date()) {
        const QDate from = m_to->date();
        m_to->setDate(m_from->date());
        m_from->setDate(from);
    }
    if (m_mode == PaymentsReport)
        loadPayments();
    else
        loadCash();
}

void ReportWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The fixed texts are renewed even when the report is hidden, but the rows are not read
        // again then: prepareToShow reloads them in the current language anyway.
        retranslate();
        // The list and its totals are written in words of the language too.
        if (isVisible())
            reload();
    }
    QFrame::changeEvent(event);
}

void ReportWidget::retranslate()
{
    m_back->setText(tr("\u2039 Back"));
    m_paymentsTab->setText(tr("Payments"));
    m_cashTab->setText(tr("Cash flow"));
    m_fromLabel->setText(tr("From"));
    m_toLabel->setText(tr("to"));
    m_show->setText(tr("Show"));
    // The title depends on the mode, so setting the same mode again is what translates it.
    setMode(m_mode);
}

// Changes the mode, the checked tab and the title, but neither the rows nor the table. A caller
// that switches reports must call reload afterwards.
void ReportWidget::setMode(ReportMode mode)
{
    m_mode = mode;
    // In an exclusive group the checked button cannot be unchecked directly. When switching to
    // cash the first call therefore does nothing, and it is the second, checking the cash tab,
    // that releases the payments tab.
    m_paymentsTab->setChecked(mode == PaymentsReport);
    m_cashTab->setChecked(mode == CashReport);
    m_title->setText(mode == PaymentsReport ? tr("Payments history") : tr("Cash flow"));
}

// Reads the payments of the period, masks them, fills the table and then writes the totals. The
// totals are computed from the same rows the table shows.
void ReportWidget::loadPayments()
{
    // Both lists are emptied, so that nothing of the other report or of the previous period can be
    // reached through the accessors or a click.
    m_payments.clear();
    m_operations.clear();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int currency = frontPanelCurrency(db);
    // Without a database, read is false and the call is skipped, so that case ends in the same
    // message as a failed read. The period takes in both end days: a single day runs from 00:00:00
    // to 23:59:59.
    const bool read = db
                      && db->readPaymentsByStatusAndDate(PaymentStateView::reportStates(),
                                                         QDateTime(m_from->date(), QTime(0, 0)),
                                                         QDateTime(m_to->date(), QTime(23, 59, 59)), false, -1, 0,
                                                         m_payments);
    if (read) {
        // The history shows stored payments: hide card numbers as everywhere.
        QHash<QString, QStringList> schemes;
        // The loop changes the stored payments themselves. It has to run before the cells are
        // made, since the account cell, its tool tip and payments() all take their value from
        // here.
        for (FindedPayment &payment : m_payments) {
            if (!schemes.contains(payment.providerId))
                schemes.insert(payment.providerId, db->getProviderPaymentSchemas(payment.providerId));
            Utillity::maskCardNumberForPayment(payment, schemes.value(payment.providerId));
        }
    } else {
        // A failed read may have left some rows behind; shown, they would pass for the whole
        // period.
        m_payments.clear();
    }

    m_table->clear();
    // clear() takes away the items and header texts but not the resize modes. The two reports
    // stretch different columns, so each fill first puts all of them back to Interactive and sets
    // its own stretch at the end.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setColumnCount(7);
    m_table->setHorizontalHeaderLabels(
        {tr("Date"), tr("No."), tr("Provider"), tr("Account"), tr("Amount"), tr("Commission"), tr("State")});
    m_table->setRowCount(m_payments.size());
    // Row and list position must stay equal, as onRowClicked uses one for the other. The column
    // numbers used here return in the two width lists below and in the one-line delegate, so
    // moving a column means changing those as well.
    for (int row = 0; row < m_payments.size(); ++row) {
        const FindedPayment &payment = m_payments.at(row);
        m_table->setItem(row, 0, cell(payment.postDate.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
        m_table->setItem(row, 1, cell(QString::number(payment.ptId), right));
        m_table->setItem(row, 2, wholeInToolTip(cell(frontPanelProviderName(payment))));
        m_table->setItem(row, 3, wholeInToolTip(cell(payment.getMainField().value)));
        m_table->setItem(row, 4, cell(PaymentStateView::amountText(payment), right));
        m_table->setItem(row, 5, cell(PaymentStateView::commissionText(payment), right));
        QTableWidgetItem *state = cell(PaymentStateView::text(payment));
        state->setForeground(FrontPanelStyle::stateColor(payment.stateId));
        m_table->setItem(row, 6, state);
    }
    // The date, the number and the amounts as wide as they are; the
    // provider, the account and the state share what those leave, so none
    // of them pushes a figure out of sight, and their words are not
    // measured for a width they do not get.
    for (int column : {0, 1, 4, 5})
        m_table->resizeColumnToContents(column);
    for (int column : {2, 3, 6})
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);

    // Leaves before the totals are worked out: over an empty list they would all be zero and look
    // like a period without payments. The table keeps its headers and has no rows.
    if (!read) {
        showTotals({tr("The payments of this period could not be read from the database")});
        return;
    }
    QStringList lines;
    // Builds one line such as "Paid: 12 for" and the money text. The count holds only payments
    // whose figures were read; the note about the others is added at the end and is empty when
    // there are none.
    const auto total = [this, currency](const QString &caption, int count, double amount, int unread) {
        return tr("%1: %2 for %3").arg(caption).arg(count).arg(FrontPanelStyle::money(currency, amount))
               + ReportSummary::unreadNote(unread);
    };
    const QList<ReportItem> totals = ReportSummary::paymentTotals(m_payments);
    // Each group gives two lines, total and commission, and is listed even with a count of 0, so
    // the four groups stand in the same place in each report.
    for (const ReportItem &item : totals) {
        lines << total(item.caption, item.count, item.amount, item.unread)
              << tr("    commission %1").arg(FrontPanelStyle::money(currency, item.commission));
    }
    const ReportItem paidOut = ReportSummary::payOutTotal(m_payments);
    // Pay-outs get a line only when there are some. The unread ones are part of the test: a single
    // pay-out that could not be read has count 0 but must still be mentioned.
    if (paidOut.count + paidOut.unread > 0)
        lines << total(paidOut.caption, paidOut.count, paidOut.amount, paidOut.unread);
    const ReportProviderItemList byProvider = ReportSummary::paidByProvider(m_payments);
    if (!byProvider.isEmpty()) {
        // The empty string becomes a blank line that sets the providers apart from the totals
        // above.
        lines << QString() << tr("Paid by provider:");
        for (const ReportProviderItem &item : byProvider)
            lines << total(item.providerName, item.count, item.amount, item.unread);
    }
    showTotals(lines);
}

// The cash counterpart of loadPayments, in the same steps. Unlike it, a failed read does not end
// the method, because the present content of the box is read separately and can still be shown.
void ReportWidget::loadCash()
{
    m_payments.clear();
    m_operations.clear();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int currency = frontPanelCurrency(db);
    const bool read = db && db->readCashOperations(QDateTime(m_from->date(), QTime(0, 0)),
                                                   QDateTime(m_to->date(), QTime(23, 59, 59)), m_operations);
    if (!read)
        m_operations.clear();

    m_table->clear();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({tr("Date"), tr("Operation"), tr("No."), tr("Amount"), tr("Cash after")});
    m_table->setRowCount(m_operations.size());
    for (int row = 0; row < m_operations.size(); ++row) {
        const CashOperation &operation = m_operations.at(row);
        // The number shown is that of the record a click opens: operationId for a cash-in (4),
        // encId for an encashment (5), ptId for other kinds. The choice must agree with the one in
        // onRowClicked.
        qint64 number = operation.ptId;
        if (operation.operationType == 4)
            number = operation.operationId;
        else if (operation.operationType == 5)
            number = operation.encId;
        // The sign comes from toBox, just as in ReportSummary::cashNet, so the column and the net
        // total agree on the direction of each movement.
        const QString amount = (operation.toBox ? QStringLiteral("+") : QStringLiteral("\u2212"))
                               + Utillity::toAmountText(operation.amount);
        m_table->setItem(row, 0, cell(operation.postDate.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
        m_table->setItem(row, 1, cell(ReportSummary::cashOperationName(operation.operationType)));
        // A number of 0 or less means there is no record to name, and the cell stays blank.
        m_table->setItem(row, 2, cell(number > 0 ? QString::number(number) : QString(), right));
        QTableWidgetItem *amountCell = cell(amount, right);
        amountCell->setForeground(operation.toBox ? FrontPanelStyle::stateColor(PaymentStateCode::PsComplete)
                                                  : FrontPanelStyle::stateColor(PaymentStateCode::PsError));
        m_table->setItem(row, 3, amountCell);
        m_table->setItem(row, 4, cell(Utillity::toAmountText(operation.balance), right));
    }
    // Columns are fitted to their contents first; then the operation name, the only free text
    // here, takes whatever width is left.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    QStringList lines;
    if (read) {
        const QList<ReportItem> totals = ReportSummary::cashByKind(m_operations);
        for (const ReportItem &item : totals) {
            lines << tr("%1: %2 for %3")
                         .arg(item.caption)
                         .arg(item.count)
                         .arg(FrontPanelStyle::money(currency, item.amount));
        }
        if (totals.isEmpty())
            lines << tr("No cash movements in this period");
        // Written for an empty period too, where it shows a net of zero below the note that there
        // were no movements.
        lines << QString()
              << tr("In minus out: %1").arg(FrontPanelStyle::money(currency, ReportSummary::cashNet(m_operations)));
    } else {
        lines << tr("The cash movements of this period could not be read from the database") << QString();
    }
    double inBox = 0;
    // The amount in the box is that of this moment, whatever period is chosen, so it need not
    // match the net above or the last "Cash after" in the table. The test of db comes first
    // because there may be no database.
    if (db && db->readAmountInCashBox(inBox))
        lines << tr("In the cash box now: %1").arg(FrontPanelStyle::money(currency, inBox));
    else
        lines << tr("In the cash box now: could not be read from the database");
    showTotals(lines);
}

// Replaces the whole text, so each load must pass all its lines in one call.
void ReportWidget::showTotals(const QStringList &lines)
{
    m_totals->setText(lines.join(QLatin1Char('\n')));
}

void ReportWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        emit closeReport();
        return;
    case Qt::Key_Return:
    // Enter opens a row only while the table has the focus and a current row; currentRow() is -1
    // when there is none. In other cases the key goes on to the base class.
    case Qt::Key_Enter:
        // The list passes Enter on: it opens the current row.
        if (m_table->hasFocus() && m_table->currentRow() >= 0) {
            event->accept();
            onRowClicked(m_table->currentRow());
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

// Finds the record behind a table row and signals which one to open. The mode decides which list
// the row belongs to, and a row outside that list is ignored.
void ReportWidget::onRowClicked(int row)
{
    if (m_mode == PaymentsReport) {
        if (row >= 0 && row < m_payments.size())
            emit showPaymentInfo(m_payments.at(row).ptId, m_payments.at(row).userId);
        return;
    }
    if (row < 0 || row >= m_operations.size())
        return;
    const CashOperation &operation = m_operations.at(row);
    // An id must be positive to be signalled, so a movement with no record behind it, whose number
    // cell is blank, does nothing when clicked. Kinds 4 and 5 are tested before ptId because they
    // have records of their own to open.
    if (operation.operationType == 5 && operation.encId > 0)
        emit showEncashmentInfo(operation.encId);
    else if (operation.operationType == 4 && operation.operationId > 0)
        emit showCashRefillInfo(operation.operationId);
    else if (operation.ptId > 0)
        emit showPaymentInfo(operation.ptId, operation.userId);
}
