#include "textpaymentfieldview.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

namespace {

// Which display positions of a Qt input mask take typed characters.
QList<bool> inputPositions(const QString& mask)
{
    static const QString inputChars = QStringLiteral("AaNnXx90DdHhBb#");
    QList<bool> positions;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            positions.append(false);
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) {
            continue;
        } else {
            positions.append(inputChars.contains(c));
        }
    }
    return positions;
}

// A line edit whose cursor never lands past what is still to be typed into
// its mask: Qt would drop every digit typed there.
class MaskedLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // A click places the cursor itself (mousePressEvent follows).
        if (event->reason() != Qt::MouseFocusReason && !hasSelectedText())
            moveCursorToFirstOpen(false);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        // A click into the typed part stays there, to correct a character.
        if (!hasSelectedText())
            moveCursorToFirstOpen(true);
    }

private:
    // Puts the cursor on the first position still to fill; with onlyBack,
    // only when the cursor stands after it.
    void moveCursorToFirstOpen(bool onlyBack)
    {
        const QString mask = inputMask();
        const int separator = mask.lastIndexOf(QLatin1Char(';'));
        if (separator <= 0)
            return;
        const QChar blank = mask.at(separator + 1 < mask.size() ? separator + 1 : separator);
        const QList<bool> positions = inputPositions(mask.left(separator));
        const QString shown = displayText();
        for (int i = 0; i < shown.size() && i < positions.size(); ++i) {
            if (positions.at(i) && shown.at(i) == blank) {
                if (!onlyBack || cursorPosition() > i)
                    setCursorPosition(i);
                return;
            }
        }
    }
};

} // namespace

TextPaymentFieldView::TextPaymentFieldView(QWidget* parent)
    : AbstractPaymentFieldView(parent)
    , m_lineEdit(new MaskedLineEdit(this))
{
    m_lineEdit->setMinimumHeight(40);
    setInputWidget(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TextPaymentFieldView::reportValueChanged);
}

TextPaymentFieldView::~TextPaymentFieldView() = default;

QLineEdit* TextPaymentFieldView::lineEdit() const { return m_lineEdit; }

void TextPaymentFieldView::applyField(const Field& field)
{
    const QStringList parts = field.format.split(QLatin1Char(';'));
    m_mask = parts.value(0);
    m_keepLiterals = parts.value(1) != QLatin1String("0");
    m_blank = parts.value(2).isEmpty() ? QLatin1Char(' ') : parts.value(2).at(0);

    m_lineEdit->setValidator(nullptr);
    if (!m_mask.isEmpty()) {
        m_lineEdit->setInputMask(m_mask + QLatin1Char(';') + m_blank);
        return;
    }
    m_lineEdit->setInputMask(QString());
    m_lineEdit->setMaxLength(field.maxLength > 0 ? field.maxLength : 32767);
    if (field.type.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0) {
        static const QRegularExpression number(QStringLiteral("[0-9]*([.,][0-9]*)?"));
        m_lineEdit->setValidator(new QRegularExpressionValidator(number, m_lineEdit));
    }
}

QString TextPaymentFieldView::editorValue() const
{
    if (m_mask.isEmpty())
        return m_lineEdit->text();

    const QString shown = m_lineEdit->displayText();
    const QList<bool> positions = inputPositions(m_mask);
    QString typed;
    QString withLiterals;
    for (int i = 0; i < shown.size() && i < positions.size(); ++i) {
        const QChar c = shown.at(i);
        if (!positions.at(i)) {
            withLiterals.append(c);
        } else if (c != m_blank) {
            typed.append(c);
            withLiterals.append(c);
        }
    }
    if (typed.isEmpty())
        return QString();
    return m_keepLiterals ? withLiterals : typed;
}

void TextPaymentFieldView::setEditorValue(const QString& value)
{
    if (value != editorValue())
        m_lineEdit->setText(value);
}

void TextPaymentFieldView::applyReadOnly(bool readOnly)
{
    m_lineEdit->setReadOnly(readOnly);
}
