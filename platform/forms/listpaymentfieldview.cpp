/*
 * Offers a field's entries in a combo box. applyField fills the box, storing each entry's value as
 * the item's data and its name under KeyRole; editorValue and setEditorValue then translate
 * between the current index and that data.
 */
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

namespace {

// An entry's key (its name), beside its text (its value) as the item's data.
constexpr int KeyRole = Qt::UserRole + 1;

} // namespace

void ListPaymentFieldView::applyField(const Field& field)
{
    // Clearing and filling the box can move its current index, which must not be reported as an
    // edit.
    const QSignalBlocker blocker(m_comboBox);
    m_comboBox->clear();
    for (const Attribute& entry : field.variants) {
        // An entry without a value is shown by its name, but its data stays empty.
        m_comboBox->addItem(entry.value.isEmpty() ? entry.name : entry.value, entry.value);
        m_comboBox->setItemData(m_comboBox->count() - 1, entry.name, KeyRole);
    }
    m_comboBox->showPlaceholder();
}

QString ListPaymentFieldView::editorValue() const
{
    const int index = m_comboBox->currentIndex();
    return index < 0 ? QString() : m_comboBox->itemData(index).toString();
}

void ListPaymentFieldView::setEditorValue(const QString& value)
{
    // Entries are found by their value, then by their key.
    int index = m_comboBox->findData(value);
    // An empty value is not tried as a key. When nothing matches, the index is -1 and the choice
    // is cleared.
    if (index < 0 && !value.isEmpty())
        index = m_comboBox->findData(value, KeyRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_comboBox->setCurrentIndex(index);
}

void ListPaymentFieldView::applyReadOnly(bool readOnly)
{
    m_comboBox->setEnabled(!readOnly);
}
