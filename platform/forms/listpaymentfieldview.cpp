#include "listpaymentfieldview.h"

#include "customcombobox.h"

ListPaymentFieldView::ListPaymentFieldView(QWidget* parent)
    : AbstractPaymentFieldView(parent)
    , m_comboBox(new CustomComboBox(this))
{
    m_comboBox->setPlaceholder(tr("Select"));
    setInputWidget(m_comboBox);
    connect(m_comboBox, QOverload<int>::of(&CustomComboBox::currentIndexChanged), this,
            &ListPaymentFieldView::reportValueChanged);
}

ListPaymentFieldView::~ListPaymentFieldView() = default;

CustomComboBox* ListPaymentFieldView::comboBox() const { return m_comboBox; }

void ListPaymentFieldView::applyField(const Field& field)
{
    const QSignalBlocker blocker(m_comboBox);
    m_comboBox->clear();
    for (const Attribute& entry : field.variants)
        m_comboBox->addItem(entry.name.isEmpty() ? entry.value : entry.name, entry.value);
    m_comboBox->showPlaceholder();
}

QString ListPaymentFieldView::editorValue() const
{
    const int index = m_comboBox->currentIndex();
    return index < 0 ? QString() : m_comboBox->itemData(index).toString();
}

void ListPaymentFieldView::setEditorValue(const QString& value)
{
    // Entries are found by their value, then by their name.
    int index = m_comboBox->findData(value);
    if (index < 0 && !value.isEmpty())
        index = m_comboBox->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_comboBox->setCurrentIndex(index);
}

void ListPaymentFieldView::applyReadOnly(bool readOnly)
{
    m_comboBox->setEnabled(!readOnly);
}
