/*
 * Stacks field editors and other rows in one column and passes on their edits. Each field becomes
 * an editor in createFieldViewFromField and enters through addFieldView, which records it in
 * m_rows and, if it is a payment field editor, in m_editors too. Reading, checking and locking
 * walk the editors through fieldViews(), while the empty note and the minimum height go by the
 * rows. The outer layout holds the fields first, then the note, then any tail widgets.
 */
#include "paymentfieldlistview.h"

#include "abstractpaymentfieldview.h"
#include "imagepaymentfieldview.h"
#include "listpaymentfieldview.h"
#include "smartlayout.h"
#include "textpaymentfieldview.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PaymentFieldListView::PaymentFieldListView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentFieldListView"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(12);
    m_fieldsLayout = new SmartLayout(1);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_outer->addLayout(m_fieldsLayout);
    m_emptyNote = new QLabel(this);
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    m_emptyNote->setWordWrap(true);
    m_outer->addWidget(m_emptyNote);
    updateEmptyNote();
}

PaymentFieldListView::~PaymentFieldListView() = default;

void PaymentFieldListView::addPaymentFieldList(const FieldList& fields)
{
    for (const Field& field : fields)
        addPaymentField(field);
}

void PaymentFieldListView::addPaymentField(const Field& field)
{
    addFieldView(createFieldViewFromField(field));
}

void PaymentFieldListView::addFieldView(FieldView* view)
{
    if (!view)
        return;
    // The layout gives the row its parent; editors are created without one.
    m_fieldsLayout->addWidget(view);
    m_rows.append(view);
    updateEmptyNote();
    // Plain rows stop here: they are shown, but take no part in values, checks or the read-only
    // state.
    if (auto* editor = qobject_cast<AbstractPaymentFieldView*>(view)) {
        m_editors.append(editor);
        connect(editor, &AbstractPaymentFieldView::valueChanged, this,
                &PaymentFieldListView::paymentFieldChanged);
    }
    updateMinimumHeight();
}

AbstractPaymentFieldView* PaymentFieldListView::createFieldViewFromField(const Field& field)
{
    // The type's case does not matter: "LIST" gives a list editor. An unknown or empty type falls
    // to the text editor.
    const QString type = field.type.toLower();
    AbstractPaymentFieldView* view = nullptr;
    if (type == QLatin1String("list"))
        view = new ListPaymentFieldView;
    else if (type == QLatin1String("image"))
        view = new ImagePaymentFieldView;
    else
        view = new TextPaymentFieldView;
    view->setPaymentField(field);
    return view;
}

FieldList PaymentFieldListView::fields() const
{
    FieldList list;
    for (AbstractPaymentFieldView* editor : fieldViews())
        list.addField(editor->paymentField());
    return list;
}

QList<AbstractPaymentFieldView*> PaymentFieldListView::fieldViews() const
{
    QList<AbstractPaymentFieldView*> editors;
    // A QPointer turns null when its editor is deleted elsewhere. Skipping those here spares every
    // caller the check.
    for (const auto& editor : m_editors) {
        if (editor)
            editors.append(editor);
    }
    return editors;
}

AbstractPaymentFieldView* PaymentFieldListView::getPaymentFieldViewByName(const QString& name) const
{
    for (AbstractPaymentFieldView* editor : fieldViews()) {
        // If two fields share a name, the first one added is returned.
        if (editor->fieldName() == name)
            return editor;
    }
    return nullptr;
}

bool PaymentFieldListView::isValid() const
{
    // Asks the virtual invalidReason, so a subclass that adds a check there changes this answer as
    // well.
    return invalidReason().isEmpty();
}

QString PaymentFieldListView::invalidReason() const
{
    QString reason;
    for (AbstractPaymentFieldView* editor : fieldViews()) {
        if (!editor->isValid(&reason))
            return reason;
    }
    return QString();
}

void PaymentFieldListView::setReadOnly(bool readOnly)
{
    for (AbstractPaymentFieldView* editor : fieldViews())
        editor->setReadOnly(readOnly);
}

void PaymentFieldListView::setMinVisibleFields(int count)
{
    // A negative count is taken as 0, which means no minimum.
    m_minVisibleFields = qMax(0, count);
    updateMinimumHeight();
}

int PaymentFieldListView::minVisibleFields() const { return m_minVisibleFields; }

void PaymentFieldListView::setExternalLayout(SmartLayout* layout)
{
    if (!layout || layout == m_fieldsLayout)
        return;
    // removeItem only detaches the layout without deleting it, so the rows can be moved out before
    // it is deleted below.
    m_outer->removeItem(m_fieldsLayout);
    for (const auto& row : qAsConst(m_rows)) {
        if (row) {
            m_fieldsLayout->removeWidget(row);
            layout->addWidget(row);
        }
    }
    delete m_fieldsLayout;
    m_fieldsLayout = layout;
    // Index 0 keeps the fields above the note and the tail widgets. The outer layout now owns the
    // given one, so the caller must not delete it.
    m_outer->insertLayout(0, layout);
}

SmartLayout* PaymentFieldListView::fieldsLayout() const { return m_fieldsLayout; }

QString PaymentFieldListView::emptyNote() const
{
    // isVisibleTo tells whether the note itself is hidden, so the answer is right even before the
    // form is on the screen.
    return m_emptyNote->isVisibleTo(this) ? m_emptyNote->text() : QString();
}

void PaymentFieldListView::changeEvent(QEvent* event)
{
    // The note's text is set in code, so it has to be translated again here.
    if (event->type() == QEvent::LanguageChange)
        updateEmptyNote();
    QWidget::changeEvent(event);
}

void PaymentFieldListView::updateEmptyNote()
{
    m_emptyNote->setText(tr("No fields came for this form: there is nothing to fill in."));
    m_emptyNote->setVisible(m_rows.isEmpty());
}

void PaymentFieldListView::addTailWidget(QWidget* widget)
{
    if (widget)
        m_outer->addWidget(widget);
}

void PaymentFieldListView::updateMinimumHeight()
{
    if (m_minVisibleFields <= 0) {
        setMinimumHeight(0);
        return;
    }
    // Stands in for a row's height until there is a row to measure.
    int rowHeight = 72;
    for (const auto& row : qAsConst(m_rows)) {
        if (row) {
            // The first living row stands for all of them.
            rowHeight = row->sizeHint().height();
            break;
        }
    }
    const int spacing = m_fieldsLayout->verticalSpacing();
    const QMargins margins = m_fieldsLayout->contentsMargins();
    // There is one gap fewer than rows: 3 rows of 72 with a spacing of 12 need 216 + 24 = 240,
    // plus the margins.
    setMinimumHeight(m_minVisibleFields * rowHeight + (m_minVisibleFields - 1) * spacing
                     + margins.top() + margins.bottom());
}
